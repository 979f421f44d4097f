// Angles in 1024ths of a turn, the trig tables, three-float vectors and row-major 3x3
// matrices. Heading 0 points along +z, 256 along +x; y is up. Vectors transform as rows.
#pragma once

#include <cstdint>

struct WorldGrid;

constexpr int kAngleUnits = 1024;  // one turn
extern float gSinTable[kAngleUnits];
extern float gCosTable[kAngleUnits];

// Fills the tables (entry i holds the sine and cosine of i x 6.28 / 1024 radians).
void TrigTables();

// The cell of `size` units holding coordinate `v`, truncated towards zero; -1 for a
// coordinate no grid holds (not finite, below -size, or past 65,536 cells).
int CellIndex(float v, float size);

// Integer angles.
int AngleDiff(int a, int b);
int AngleFromDelta(int32_t x1, int32_t z1, int32_t x2, int32_t z2);

// Float angles in 1024ths.
float AngleNormalize(float a);
float AngleDifference(float a, float b);
float HeadingTo(const float* from, const float* to);
float PitchTo(const float* from, const float* to);
float HeadingOfVector(const float* v);
float PitchOfVector(const float* v);
void AnglesTo(const float* from, const float* to, float* out);
void PointTowards(const float* a, const float* b, float* out, float distance);
void PointAwayFrom(const float* a, const float* b, float* out, float distance);
void PointAtHeading(const float* origin, float* out, float heading, float distance, float turn);
void PointBeside(const float* a, const float* b, float* out, int left);

// Vectors.
float* Vec3_Add(float* a, const float* b);
float* Vec3_AddOut(const float* a, const float* b, float* out);
float* Vec3_Sub(float* a, const float* b);
float* Vec3_SubOut(const float* a, const float* b, float* out);
float* Vec3_SubLength(float* out4, const float* a, const float* b);  // b - a, then its length
float* Vec3_Scale(float* a, float s);
float* Vec3_ScaleOut(const float* v, float* out, float s);
float* Vec3_Negate(float* v);
float* Vec3_NegateOut(const float* v, float* out);
float Vec3_Dot(const float* a, const float* b);
float Vec3_Length(const float* v);
float* Vec3_Cross(const float* a, const float* b, float* out);
float* Vec3_Normalize(float* v);       // the caller guarantees a nonzero vector
float* Vec3_NormalizeSafe(float* v);   // leaves the zero vector unchanged
bool Vec3_Equal(const float* a, const float* b);
float* Vec3_Transform(float* v, const float* m);
float* Vec3_TransformOut(const float* v, const float* m, float* out);

// Matrices.
float* Mat3_Identity(float* m);
float* Mat3_Copy(float* dst, const float* src);
float* Mat3_Transpose(const float* src, float* dst);
float* Mat3_Multiply(float* m, const float* r);  // m = r x m
float* Mat3_RotateX(float* m, float angle);
float* Mat3_RotateY(float* m, float angle);
float* Mat3_RotateZ(float* m, float angle);
float* Mat3_FromAngles(float* m, const float* angles);
float* Mat3_LookAt(const float* eye, const float* target, float* out);

// Drops `point` onto the floor below it (plus `offset`); returns the collision move's hit flags.
int DropPointToFloor(WorldGrid* world, float* point, float offset);
