/*
 * Works out headings, pitches and points from angles counted in 1024ths of a turn, and supplies
 * the vector and matrix arithmetic they share. Float angles are folded into one turn by WrapUnits
 * before they are compared or used for a sine. Functions that fill an array write into the
 * caller's storage, and the vector and matrix ones also return that pointer so calls can be
 * nested. Rotations are built as row-major matrices and combined through Mat3_Multiply.
 * DropPointToFloor alone needs the world, since it moves a point by collision.
 */
#include "shell/game_math.h"

#include <cmath>

#include "world/world_collision.h"

float gSinTable[kAngleUnits];
float gCosTable[kAngleUnits];

namespace {
constexpr double kTableStep = 0.0061328125;                 // 6.28 / 1024
constexpr double kRadiansPerUnit = 0.0061359231515425786;   // 2 pi / 1024
constexpr double kUnitsPerRadian = 1024.0 / 6.283185307179586;
constexpr double kTurn65536PerRadian = 10430.37835047045;   // 65536 / (2 pi)
constexpr double kAtanUnits = 162.97466969379386;           // 1024ths per radian for atan
constexpr float kEqualEpsilon = 0.001f;
constexpr float kFloorProbeY = -327670.0f;
constexpr int kFloorProbeSize = 768;

// Angles come from files and peers: one that is not finite turns nothing, and a huge one
// wraps in one step.
float WrapUnits(double a) {
    // The result lies from 0 up to, but not including, 1024: 1300 gives 276 and -256 gives 768.
    if (!std::isfinite(a)) return 0.0f;
    a = std::fmod(a, 1024.0);
    if (a < 0.0) a += 1024.0;
    const float units = static_cast<float>(a);
    return units >= 1024.0f ? 0.0f : units;  // a tiny negative rounds up to a whole turn
}

// Puts the new rotation in front of those already in `m`. As vectors are rows, the rotation added
// last is the first one a vector goes through.
float* Rotate(float* m, const float r[9]) { return Mat3_Multiply(m, r); }
}  // namespace

// The Mat3_Rotate functions and PointAtHeading do not read these tables, but compute sines from
// kRadiansPerUnit.
void TrigTables() {
    for (int i = 0; i < kAngleUnits; ++i) {
        long double a = static_cast<long double>(i) * 0.0061328125L;
        gSinTable[i] = static_cast<float>(sinl(a));
        gCosTable[i] = static_cast<float>(cosl(a));
    }
}

int AngleDiff(int a, int b) {
    // Takes the short way round, from -512 to 512. For 10 and 1000 the raw difference is -990,
    // which becomes 34. An exact half turn keeps its sign, so both 512 and -512 can come back.
    int d = (a & 1023) - (b & 1023);
    if (d > 512) d -= 1024;
    else if (d < -512) d += 1024;
    return d;
}

int AngleFromDelta(int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    // Widened before subtracting, since the difference of two int32 coordinates may not fit in an
    // int32.
    double dx = static_cast<double>(x2) - x1;
    double dz = static_cast<double>(z2) - z1;
    if (dx == 0 && dz == 0) return 0;
    // Single precision, as the unit steps were tuned for: the quarter turns land exactly.
    float radians = static_cast<float>(std::atan2(dz, dx));
    // Goes through 65536ths of a turn, of which 64 make one unit. Towards +x the angle is 0 and
    // the result 256; towards +z it is -16384, so q is -256 and the result 0.
    int32_t t = static_cast<int32_t>(-radians * static_cast<float>(kTurn65536PerRadian));
    int32_t q = t / 64;
    return (256 + q) & 1023;
}

float AngleNormalize(float a) { return WrapUnits(a); }

int CellIndex(float v, float size) {
    const float cell = v / size;
    // The range is tested before the cast, because converting a float that does not fit an int is
    // undefined. A NaN fails both comparisons and gives -1. Values just below zero still land in
    // cell 0: -100 with a size of 512 is about -0.2.
    return cell > -1.0f && cell < 65536.0f ? static_cast<int>(cell) : -1;
}

float AngleDifference(float a, float b) {
    float d = AngleNormalize(a) - AngleNormalize(b);
    if (d > 512.0f) d -= 1024.0f;
    else if (d < -512.0f) d += 1024.0f;
    return d;
}

float HeadingTo(const float* from, const float* to) {
    double dx = to[0] - from[0], dz = to[2] - from[2];
    if (dx == 0 && dz == 0) return 0.0f;
    // atan2 counts from +x towards +z, while headings count from +z towards +x, hence the
    // subtraction. 1280 is a quarter turn plus a whole one: +x gives 1280, wrapped to 256, and +z
    // gives 1280 - 256 = 1024, wrapped to 0.
    return WrapUnits(1280.0 - std::atan2(dz, dx) * kUnitsPerRadian);
}

float PitchTo(const float* from, const float* to) {
    double dx = to[0] - from[0], dz = to[2] - from[2];
    double h = std::sqrt(dx * dx + dz * dz);
    double dy = to[1] - from[1];
    if (h == 0) return dy > 0 ? -256.0f : 256.0f;
    return WrapUnits(1280.0 - std::atan2(h, dy) * kUnitsPerRadian);
}

float HeadingOfVector(const float* v) {
    double x = v[0], z = v[2];
    if (x == 0 && z == 0) return 0.0f;
    double len = std::sqrt(x * x + z * z);
    x /= len;
    z /= len;
    double ax = std::fabs(x), az = std::fabs(z);
    double h;
    // Each branch covers one quarter turn and divides by the component its own test proves
    // nonzero, so no axis divides by zero. The vector (1, -1) takes the second branch: 256 + 128 =
    // 384.
    if (z > 0 && x >= 0) h = std::atan(ax / az) * kAtanUnits;
    else if (x > 0 && z <= 0) h = 256.0 + std::atan(az / ax) * kAtanUnits;
    else if (z < 0 && x <= 0) h = 512.0 + std::atan(ax / az) * kAtanUnits;
    else h = 768.0 + std::atan(az / ax) * kAtanUnits;
    return WrapUnits(h);
}

float PitchOfVector(const float* v) {
    double len = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                           static_cast<double>(v[2]) * v[2]);
    if (len == 0) return 0.0f;
    return WrapUnits(std::atan(-v[1] / len) * kAtanUnits);
}

void AnglesTo(const float* from, const float* to, float* out) {
    float d[3];
    Vec3_SubOut(to, from, d);
    out[1] = HeadingOfVector(d);
    float p = PitchOfVector(d);
    // PitchOfVector returns upward pitches wrapped, -100 as 924 for instance. The sign is restored
    // here so that the limits below work on both sides of level.
    if (p > 512.0f) p -= 1024.0f;
    if (p < -248.0f) p = -248.0f;
    if (p > 248.0f) p = 248.0f;
    // The order is pitch, heading, roll, the same one Mat3_FromAngles reads.
    out[0] = p;
    out[2] = 0.0f;
}

namespace {
void UnitFromTo(const float* a, const float* b, float* d) {
    Vec3_SubOut(b, a, d);
    Vec3_NormalizeSafe(d);
}
}  // namespace

void PointTowards(const float* a, const float* b, float* out, float distance) {
    float d[3];
    UnitFromTo(a, b, d);
    // Measured back from `b`: with a at 0, b at 100 on x and a distance of 30, the point is at 70.
    // If both points coincide the direction is zero and the result is b.
    for (int i = 0; i < 3; ++i) out[i] = b[i] - d[i] * distance;
}

void PointAwayFrom(const float* a, const float* b, float* out, float distance) {
    float d[3];
    UnitFromTo(a, b, d);
    // The same offset taken from `a` lands behind it, seen from b: the numbers above give -30.
    for (int i = 0; i < 3; ++i) out[i] = a[i] - d[i] * distance;
}

void PointAtHeading(const float* origin, float* out, float heading, float distance, float turn) {
    double a = AngleNormalize(heading + turn) * kRadiansPerUnit;
    float y = origin[1];
    out[0] = origin[0] + static_cast<float>(std::sin(a) * distance);
    out[2] = origin[2] + static_cast<float>(std::cos(a) * distance);
    out[1] = y;
}

// Finds the point 1024 units to one side of `a`, at a's height, square to the level direction
// towards `b`. With b along +z, a nonzero `left` gives a point along +x and zero gives one along
// -x.
void PointBeside(const float* a, const float* b, float* out, int left) {
    float d[3];
    Vec3_SubOut(b, a, d);
    PointAtHeading(a, out, HeadingOfVector(d), 1024.0f, left ? 256.0f : -256.0f);
}

float* Vec3_Add(float* a, const float* b) { a[0] += b[0]; a[1] += b[1]; a[2] += b[2]; return a; }
float* Vec3_AddOut(const float* a, const float* b, float* out) {
    out[0] = a[0] + b[0]; out[1] = a[1] + b[1]; out[2] = a[2] + b[2]; return out;
}
float* Vec3_Sub(float* a, const float* b) { a[0] -= b[0]; a[1] -= b[1]; a[2] -= b[2]; return a; }
float* Vec3_SubOut(const float* a, const float* b, float* out) {
    out[0] = a[0] - b[0]; out[1] = a[1] - b[1]; out[2] = a[2] - b[2]; return out;
}
float* Vec3_SubLength(float* out4, const float* a, const float* b) {
    Vec3_SubOut(b, a, out4);
    out4[3] = Vec3_Length(out4);
    return out4;
}
float* Vec3_Scale(float* a, float s) { a[0] *= s; a[1] *= s; a[2] *= s; return a; }
float* Vec3_ScaleOut(const float* v, float* out, float s) {
    out[0] = v[0] * s; out[1] = v[1] * s; out[2] = v[2] * s; return out;
}
float* Vec3_Negate(float* v) { v[0] = -v[0]; v[1] = -v[1]; v[2] = -v[2]; return v; }
float* Vec3_NegateOut(const float* v, float* out) { out[0] = -v[0]; out[1] = -v[1]; out[2] = -v[2]; return out; }
float Vec3_Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Vec3_Length(const float* v) { return std::sqrt(Vec3_Dot(v, v)); }
float* Vec3_Cross(const float* a, const float* b, float* out) {
    // Worked out in locals first, so `out` may be one of the inputs.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x; out[1] = y; out[2] = z;
    return out;
}
float* Vec3_Normalize(float* v) { return Vec3_Scale(v, 1.0f / Vec3_Length(v)); }
float* Vec3_NormalizeSafe(float* v) {
    float len = Vec3_Length(v);
    return len == 0.0f ? v : Vec3_Scale(v, 1.0f / len);
}
bool Vec3_Equal(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > kEqualEpsilon) return false;
    return true;
}
float* Vec3_TransformOut(const float* v, const float* m, float* out) {
    // The locals let Vec3_Transform pass the same vector as input and output.
    float x = m[0] * v[0] + m[3] * v[1] + m[6] * v[2];
    float y = m[1] * v[0] + m[4] * v[1] + m[7] * v[2];
    float z = m[2] * v[0] + m[5] * v[1] + m[8] * v[2];
    out[0] = x; out[1] = y; out[2] = z;
    return out;
}
float* Vec3_Transform(float* v, const float* m) { return Vec3_TransformOut(v, m, v); }

float* Mat3_Identity(float* m) {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    return m;
}
float* Mat3_Copy(float* dst, const float* src) {
    for (int i = 0; i < 9; ++i) dst[i] = src[i];
    return dst;
}
float* Mat3_Transpose(const float* src, float* dst) {
    float t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t[c * 3 + r] = src[r * 3 + c];
    // Copied from a temporary, so a matrix can be transposed in place.
    return Mat3_Copy(dst, t);
}
float* Mat3_Multiply(float* m, const float* r) {
    // `m` is both a factor and the result, so the product is gathered apart until all nine sums
    // are done.
    float t[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t[row * 3 + col] = r[row * 3 + 0] * m[0 * 3 + col] + r[row * 3 + 1] * m[1 * 3 + col] +
                               r[row * 3 + 2] * m[2 * 3 + col];
    return Mat3_Copy(m, t);
}
float* Mat3_RotateX(float* m, float angle) {
    double a = WrapUnits(angle) * kRadiansPerUnit;
    float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    return Rotate(m, r);
}
float* Mat3_RotateY(float* m, float angle) {
    double a = WrapUnits(angle) * kRadiansPerUnit;
    float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    // Turns +z towards +x, in line with headings: at 256 the row (0, 0, 1) becomes (1, 0, 0).
    const float r[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    return Rotate(m, r);
}
float* Mat3_RotateZ(float* m, float angle) {
    double a = WrapUnits(angle) * kRadiansPerUnit;
    float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    return Rotate(m, r);
}
// Because each new rotation goes in front, a vector is turned by pitch first, then roll, then
// heading. Changing the order of these calls changes the resulting orientation.
float* Mat3_FromAngles(float* m, const float* angles) {
    Mat3_Identity(m);
    Mat3_RotateY(m, angles[1]);
    Mat3_RotateZ(m, angles[2]);
    Mat3_RotateX(m, angles[0]);
    return m;
}
float* Mat3_LookAt(const float* eye, const float* target, float* out) {
    float f[3];
    Vec3_SubOut(target, eye, f);
    Vec3_NormalizeSafe(f);
    float s[3] = {-f[2], 0.0f, f[0]};
    float u[3];
    Vec3_Cross(f, s, u);
    Vec3_NormalizeSafe(u);
    // The rows are side, up and forward. For a target straight along +z they are (-1, 0, 0), (0,
    // -1, 0) and (0, 0, 1), which is not the identity that Mat3_FromAngles gives for zero angles.
    out[0] = s[0]; out[1] = s[1]; out[2] = s[2];
    out[3] = u[0]; out[4] = u[1]; out[5] = u[2];
    out[6] = f[0]; out[7] = f[1]; out[8] = f[2];
    return out;
}

int DropPointToFloor(WorldGrid* world, float* point, float offset) {
    // The start is copied because `point` itself is overwritten with the far end of the probe.
    float start[3] = {point[0], point[1], point[2]};
    point[1] = kFloorProbeY;
    int hit = MoveWithCollision(world, start, point, 0, 1, kFloorProbeSize);
    // The offset is added whatever the hit flags say, so a caller that needs a real floor has to
    // check the result.
    point[1] += offset;
    return hit;
}
