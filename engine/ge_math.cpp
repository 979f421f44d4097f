/*
 * Turns and combines row-vector frames and moves two camera-like frames over time. Constructing a
 * matrix fills the shared sine and cosine tables, which the X, Y and Z rotations then read, so
 * those rotations need no setup call. The two Tick methods turn elapsed milliseconds into seconds,
 * rotate their own rows, step the follow distance and only then place row 3 along the new z axis.
 * Scene nodes chain their matrices up to the root with Multiply and keep an inverse beside the
 * result.
 */
#include "engine/ge_math.h"

#include <cmath>
#include <cstdlib>

float g_GeCosTable[kGeTrigSteps];
float g_GeSinTable[kGeTrigSteps];
bool g_GeTrigTablesBuilt = false;

namespace {

constexpr double kPi = 3.14159265358979323846;

void RotateAbout(CGMatrix* matrix, int axis, float angle) {
    switch (axis) {
        case 0: matrix->RotateY(angle); break;
        case 1: matrix->RotateX(angle); break;
        case 2: matrix->RotateZ(angle); break;
        default: break;
    }
}

// a is cut so that accumulated + a does not pass the limit (a limit of 0 means none).
float CutToLimit(float a, float accumulated, float limit) {
    // With 1.5 accumulated, a step of 0.2 and a limit of 1.5707964, only 0.0707964 is returned.
    // Once the total equals the limit the result is 0, which callers read as nothing left to turn.
    if (limit != 0.0f && std::fabs(a + accumulated) > std::fabs(limit)) return limit - accumulated;
    return a;
}

void StepDistance(float seconds, float speed, float minimum, float maximum, float* distance) {
    // A zero speed also skips the clamping, so a distance set from outside is kept as it is.
    if (speed == 0.0f) return;
    *distance += seconds * speed;
    if (*distance < minimum) *distance = minimum;
    if (*distance > maximum) *distance = maximum;
}

}  // namespace

void GeBuildTrigTables() {
    if (g_GeTrigTablesBuilt) return;
    for (int i = 0; i < kGeTrigSteps; ++i) {
        // 9000 steps make half a turn. Angles are folded into the first quadrant and the signs put
        // back: entry 12000 is 240 degrees, folded to 60, which gives cosine -0.5 and sine about
        // -0.866.
        double angle = i * kPi / 9000.0;
        double folded = angle;
        double cosSign = 1.0, sinSign = 1.0;
        if (angle <= kPi / 2) {
        } else if (angle <= kPi) {
            folded = kPi - angle;
            cosSign = -1.0;
        } else if (angle <= 3 * kPi / 2) {
            folded = angle - kPi;
            cosSign = -1.0;
            sinSign = -1.0;
        } else {
            folded = 2 * kPi - angle;
            sinSign = -1.0;
        }
        g_GeCosTable[i] = static_cast<float>(cosSign * std::cos(folded));
        g_GeSinTable[i] = static_cast<float>(sinSign * std::cos(kPi / 2 - folded));
    }
    g_GeTrigTablesBuilt = true;
}

int GeTrigIndex(float angle) {
    // 0.31830987 is 1/pi, and the fraction is dropped: 1.0 radian gives 2864.79 steps, so entry
    // 2864, and 7.0 gives 20053, which wraps to 2053. The sign is lost here, and TableTurn
    // restores it on the sine.
    double steps = static_cast<double>(std::fabs(angle)) * 9000.0 * 0.31830987;
    if (!(steps < 2147483647.0)) return 0;  // NaN or absurd angles turn by nothing
    return static_cast<int>(static_cast<int64_t>(steps) % kGeTrigSteps);
}

// ---- Vectors ----

void CGeVector3::Add(CGeVector3* out, const CGeVector3& a, const CGeVector3& b) {
    out->Set(a.x + b.x, a.y + b.y, a.z + b.z);
}
void CGeVector3::Subtract(CGeVector3* out, const CGeVector3& a, const CGeVector3& b) {
    out->Set(a.x - b.x, a.y - b.y, a.z - b.z);
}
void CGeVector3::Divide(CGeVector3* out, const CGeVector3& a, float s) { out->Set(a.x / s, a.y / s, a.z / s); }
void CGeVector3::ScaleTo(CGeVector3* out, const CGeVector3& a, float s) { out->Set(a.x * s, a.y * s, a.z * s); }
void CGeVector3::Cross(CGeVector3* out, const CGeVector3& a, const CGeVector3& b) {
    out->Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
void CGeVector3::Scale(float s) {
    x *= s;
    y *= s;
    z *= s;
}
float CGeVector3::Normalize() {
    float length = std::sqrt(LengthSquared());
    x /= length;
    y /= length;
    z /= length;
    return length;
}

// ---- Matrix ----

CGMatrix::CGMatrix(bool identity) {
    if (identity) SetIdentity();
    GeBuildTrigTables();
}

void CGMatrix::SetIdentity() {
    Zero();
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

void CGMatrix::Zero() {
    for (auto& row : m)
        for (float& v : row) v = 0.0f;
}

void CGMatrix::Multiply(CGMatrix* other) const {
    // Collected apart, because each row of `other` is read again for every column, and `other` may
    // be this matrix.
    float result[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += other->m[i][k] * m[k][j];
            result[i][j] = sum;
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) other->m[i][j] = result[i][j];
}

void CGMatrix::Inverse() {
    float a[4][4];
    float inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m[i][j];
            inv[i][j] = i == j ? 1.0f : 0.0f;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The pivot is the largest value left in the column, so an exact 0 means the column has
        // none and no inverse exists.
        if (a[pivot][col] == 0.0f) {
            SetIdentity();
            return;
        }
        if (pivot != col)
            for (int j = 0; j < 4; ++j) {
                std::swap(a[pivot][j], a[col][j]);
                std::swap(inv[pivot][j], inv[col][j]);
            }
        // Copied first, since the loop overwrites a[col][col] while it is still dividing by it; f
        // below is copied for the same reason.
        float p = a[col][col];
        for (int j = 0; j < 4; ++j) {
            a[col][j] /= p;
            inv[col][j] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            float f = a[r][col];
            if (f == 0.0f) continue;
            for (int j = 0; j < 4; ++j) {
                a[r][j] -= f * a[col][j];
                inv[r][j] -= f * inv[col][j];
            }
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = inv[i][j];
}

// Row `turned` becomes c x itself + s x row `toward` (normalised when asked), then row
// `rebuilt` = row crossA x row crossB, with c and s from the tables.
void CGMatrix::TableTurn(float angle, int turned, int toward, bool normalise, int rebuilt, int crossA, int crossB) {
    int i = GeTrigIndex(angle);
    float c = g_GeCosTable[i];
    float s = angle < 0 ? -g_GeSinTable[i] : g_GeSinTable[i];
    CGeVector3 t = Row(turned), w = Row(toward), n;
    n.Set(c * t.x + s * w.x, c * t.y + s * w.y, c * t.z + s * w.z);
    if (normalise) n.Normalize();
    SetRow(turned, n);
    CGeVector3 r;
    // Uses the row just stored, so SetRow must come first. The frame's rows should be
    // perpendicular: the rebuilt row's old contents, any scale included, are discarded. Row 3 is
    // not touched.
    CGeVector3::Cross(&r, Row(crossA), Row(crossB));
    SetRow(rebuilt, r);
}

// A quarter turn takes y to about z, and z, rebuilt as x cross y, to about -y.
void CGMatrix::RotateX(float angle) { TableTurn(angle, 1, 2, true, 2, 0, 1); }
void CGMatrix::RotateY(float angle) { TableTurn(angle, 2, 0, true, 0, 1, 2); }
// A positive angle moves y toward x, so a quarter turn takes x to about -y.
void CGMatrix::RotateZ(float angle) { TableTurn(angle, 1, 0, false, 0, 1, 2); }

void CGMatrix::RotateAxis(const CGeVector3& axis, float angle) {
    // The axis must have unit length and is given in the space the rows are expressed in, not in
    // the frame's own axes. A quarter turn about (0, 0, 1) takes a row (1, 0, 0) to (0, 1, 0).
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    float r[3][3] = {{c + x * x * t, x * y * t - z * s, x * z * t + y * s},
                     {x * y * t + z * s, c + y * y * t, y * z * t - x * s},
                     {x * z * t - y * s, y * z * t + x * s, c + z * z * t}};
    for (int row = 0; row < 3; ++row) {
        CGeVector3 v = Row(row), out;
        out.Set(r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z);
        // A zero row stays zero instead of being divided by its length.
        if (out.LengthSquared() > 0.0f) out.Normalize();
        SetRow(row, out);
    }
}

// ---- Curve, bounds, node ----

void CGeHermiteCurve::Build() {
    points.Empty();
    int32_t n = interiorCount < 0 ? 0 : interiorCount;
    points.Append(1, &p0);
    CGeVector3 a, b;
    // Coefficients of a t^3 + b t^2 + t0 t + p0, which meets p1 with tangent t1 at t = 1. From x =
    // 0 to 1 with zero tangents, a is -2 and b is 3, so t = 0.25 gives 0.15625.
    a.Set(2 * p0.x - 2 * p1.x + t0.x + t1.x, 2 * p0.y - 2 * p1.y + t0.y + t1.y, 2 * p0.z - 2 * p1.z + t0.z + t1.z);
    b.Set(3 * p1.x - 3 * p0.x - 2 * t0.x - t1.x, 3 * p1.y - 3 * p0.y - 2 * t0.y - t1.y,
          3 * p1.z - 3 * p0.z - 2 * t0.z - t1.z);
    for (int32_t i = 1; i <= n; ++i) {
        // Three interior points fall at 0.25, 0.5 and 0.75; the ends are appended as stored.
        float t = static_cast<float>(i) / static_cast<float>(n + 1);
        float t2 = t * t, t3 = t2 * t;
        CGeVector3 p;
        p.Set(a.x * t3 + b.x * t2 + t0.x * t + p0.x, a.y * t3 + b.y * t2 + t0.y * t + p0.y,
              a.z * t3 + b.z * t2 + t0.z * t + p0.z);
        points.Append(1, &p);
    }
    points.Append(1, &p1);
}

void CGeBounds::Reset() { *this = CGeBounds(); }

void CGeBounds::AddPoint(float x, float y, float z) {
    float v[3] = {x, y, z};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (!seen[i]) {
            minimum[i] = maximum[i] = v[i];
            seen[i] = 1;
            changed = true;
        } else if (v[i] > maximum[i]) {
            maximum[i] = v[i];
            changed = true;
        } else if (v[i] < minimum[i]) {
            minimum[i] = v[i];
            changed = true;
        }
    }
    if (!changed) return;
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The sphere goes through the box corners: (0, 0, 0) and (2, 4, 4) give centre (1, 2, 2)
        // and radius 3.
        centre[i] = (minimum[i] + maximum[i]) / 2;
        d2 += (centre[i] - minimum[i]) * (centre[i] - minimum[i]);
    }
    radius = std::sqrt(d2);
}

const CGMatrix& CGxGNode::UpdateWorld() {
    world = local;
    offset.Multiply(&world);
    // Recomputes the whole parent chain on each call, so the chain must not contain a loop.
    // `flags` is neither read nor cleared.
    if (parent) parent->UpdateWorld().Multiply(&world);
    inverseWorld = world;
    inverseWorld.Inverse();
    return world;
}

// ---- Animated axes ----

void CGfxAxis::Tick(uint32_t now) {
    // A lastTick of 0 means no earlier tick, so the first call only records the time. The unsigned
    // difference stays right when the tick counter wraps.
    uint32_t elapsed = lastTick ? now - lastTick : 0;
    lastTick = now;
    if (elapsed == 0) return;
    float f = static_cast<float>(elapsed) * 0.001f;

    float e = f * spinX;
    // limitX is the upper bound for positive spin and the lower bound otherwise. From 1.5 with
    // limit 1.6, spin 2 over 100 ms is cut from 0.2 to 0.1. The new speed counts from the next
    // tick, since e is already computed.
    if (clampX) {
        if (spinX > 0) {
            spinX += f * spinAccelX;
            if (angleX >= limitX) e = 0;
            else if (angleX + e > limitX) e = limitX - angleX;
        } else {
            spinX -= f * spinAccelX;
            if (!(angleX > limitX)) e = 0;
            else if (angleX + e < limitX) e = limitX - angleX;
        }
    }
    if (e != 0) {
        RotateX(e);
        angleX += e;
    }
    if (spinY != 0) RotateY(f * spinY);
    if (spinZ != 0) RotateZ(f * spinZ);
    StepDistance(f, distanceSpeed, minimumDistance, maximumDistance, &distance);
    if (follow) {
        CGeVector3 z = Row(2);
        SetRow(3, CGeVector3{basePosition.x + distance * z.x, basePosition.y + distance * z.y,
                             basePosition.z + distance * z.z});
    }
}

bool CViewVec::ApplyStep(ViewStep* step, float seconds) {
    if (step->speed == 0) return true;  // reports completion without finishing
    float a = CutToLimit(seconds * step->speed, step->accumulated, step->limit);
    // The finish is noticed on the tick after the last turn, when nothing is left to add.
    if (a == 0) {
        step->finished = 1;
        return true;
    }
    RotateAbout(this, step->axis, a);
    step->accumulated += a;
    return false;
}

void CViewVec::Tick(uint32_t now) {
    uint32_t elapsed = lastTick ? now - lastTick : 0;
    lastTick = now;
    if (elapsed == 0) return;
    float f = static_cast<float>(elapsed) * 0.001f;

    if (stepIndex >= 0 && static_cast<uint32_t>(stepIndex) < steps.count) {
        ViewStep* step = &steps[static_cast<uint32_t>(stepIndex)];
        if (step->finished && step->wait) {
            stepWait += elapsed;
        } else if (ApplyStep(step, f)) {
            stepWait = 0;
        }
        // A step without a wait ends on the tick that finishes it. With a wait of 500 and 200 ms
        // ticks, the third tick after the finish moves on. Clearing the step's state lets a loop
        // play it again.
        if (step->finished && stepWait >= step->wait) {
            step->accumulated = 0;
            step->finished = 0;
            ++stepIndex;
        }
        // A negative index becomes huge in the cast, so looping restarts it at 0 too.
        if (loop && static_cast<uint32_t>(stepIndex) >= steps.count) stepIndex = 0;
    }
    static const int kSpinAxes[3] = {1, 0, 2};  // x, y, z in the order of RotateAbout's selector
    for (int i = 0; i < 3; ++i) {
        // These totals are separate from the scripted steps, whose turns do not count against
        // `limit`.
        float a = CutToLimit(f * spin[i], angle[i], limit[i]);
        if (a != 0) {
            RotateAbout(this, kSpinAxes[i], a);
            angle[i] += a;
        }
    }
    StepDistance(f, distanceSpeed, minimumDistance, maximumDistance, &distance);
    if (follow) {
        CGeVector3 z = Row(2);
        SetRow(3, CGeVector3{basePosition.x - distance * z.x, basePosition.y - distance * z.y,
                             basePosition.z - distance * z.z});
    }
}
