// The engine library's own math: a 4 x 4 float matrix with table-driven rotations about
// its own axes, 3-float vectors, a cubic Hermite curve, a bounds accumulator, the scene
// node's world update and two animated axis objects. Angles are radians.
//
// Points are row vectors (v' = v x M): rows 0, 1, 2 are the x, y and z axes of a frame,
// row 3 its position, and A x B applies A first.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ge_object_library.h"
#include "engine/ge_string.h"

constexpr int kGeTrigSteps = 18000;  // table entries: one per 0.02 degrees
extern float g_GeCosTable[kGeTrigSteps];
extern float g_GeSinTable[kGeTrigSteps];
extern bool g_GeTrigTablesBuilt;

// Builds both tables once (the first matrix construction does it).
void GeBuildTrigTables();
// The table entry a rotation by `angle` uses.
int GeTrigIndex(float angle);

struct CGeVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    CGeVector3& Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }
    static void Add(CGeVector3* out, const CGeVector3& a, const CGeVector3& b);
    static void Subtract(CGeVector3* out, const CGeVector3& a, const CGeVector3& b);  // a - b
    static void Divide(CGeVector3* out, const CGeVector3& a, float s);
    static void ScaleTo(CGeVector3* out, const CGeVector3& a, float s);
    static void Cross(CGeVector3* out, const CGeVector3& a, const CGeVector3& b);
    void Scale(float s);
    // Divides by the length and returns it; a zero vector is the caller's concern.
    float Normalize();
    float LengthSquared() const { return x * x + y * y + z * z; }
};

class CGMatrix {
public:
    float m[4][4];

    explicit CGMatrix(bool identity = true);

    void SetIdentity();
    void Zero();
    // Replaces `other` with other x this; this matrix keeps its values.
    void Multiply(CGMatrix* other) const;
    // Gauss-Jordan with partial pivoting; a singular matrix becomes the identity.
    void Inverse();
    // Turn the frame about its own axes through the trig tables (0.02-degree steps).
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    // Turns rows 0 to 2 about `axis` with exact sine and cosine.
    void RotateAxis(const CGeVector3& axis, float angle);

    CGeVector3 Row(int r) const { return CGeVector3{m[r][0], m[r][1], m[r][2]}; }
    void SetRow(int r, const CGeVector3& v) {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }

private:
    void TableTurn(float angle, int turned, int toward, bool normalise, int rebuilt, int crossA, int crossB);
};

class CGeHermiteCurve {
public:
    CGeVector3 p0, p1;  // end points
    CGeVector3 t0, t1;  // end tangents
    int32_t interiorCount = 0;
    CGeArray<CGeVector3> points{2};

    // Rebuilds the list: the two end points with interiorCount points between them.
    void Build();
};

class CGeBounds {
public:
    float minimum[3] = {0, 0, 0};
    float maximum[3] = {0, 0, 0};
    uint8_t seen[3] = {0, 0, 0};
    float radius = 0.0f;
    float centre[3] = {0, 0, 0};

    void Reset();
    void AddPoint(float x, float y, float z);
};

// A scene node; counted, so that cameras and libraries can share it.
class CGxGNode : public CGeRefCounted {
public:
    CGeString name;
    CGxGNode* parent = nullptr;
    CGMatrix local;
    CGMatrix world;
    CGMatrix inverseWorld;
    CGMatrix offset;
    uint32_t flags = 0;                // bit 0: the world matrix is out of date (callers keep it)
    std::vector<float> boneThickness;  // one entry per bone of the node's skeleton

    // world = local x offset x the parent's world (recursively); refreshes the inverse.
    const CGMatrix& UpdateWorld();
    const char* LibraryName() const { return name.data; }
};

// The camera holder of the effect bridge: spins, a clamped x turn and a follow distance.
class CGfxAxis : public CGMatrix {
public:
    CGeVector3 basePosition;
    float spinX = 0, spinY = 0, spinZ = 0;  // radians per second
    float spinAccelX = 0;                   // radians per second squared
    float limitX = 0;
    float angleX = 0;
    uint8_t clampX = 0;
    float distanceSpeed = 0, minimumDistance = 0, maximumDistance = 1000.0f;
    uint32_t lastTick = 0;
    uint8_t follow = 0;
    float distance = 0;

    CGfxAxis() : CGMatrix(true) {}
    virtual ~CGfxAxis() = default;
    virtual void Tick(uint32_t now);
};

struct ViewStep {
    int32_t axis = 0;  // 0 turns about y, 1 about x, 2 about z, other values turn nothing
    float limit = 0;   // radians, 0 = no limit
    float speed = 0;   // radians per second
    float accumulated = 0;
    uint32_t wait = 0;  // ms to wait once finished
    uint8_t finished = 0;
};

// The free camera's view: scripted turn steps, spins and a follow distance.
class CViewVec : public CGMatrix {
public:
    CGeVector3 basePosition;
    float spin[3] = {0, 0, 0};  // about x, y, z
    float limit[3] = {1.5707964f, 1.5707964f, 1.5707964f};
    float angle[3] = {0, 0, 0};
    float distanceSpeed = 0, minimumDistance = 0, maximumDistance = 1000.0f;
    uint32_t lastTick = 0;
    uint32_t stepWait = 0;
    CGeArray<ViewStep> steps{2};
    int32_t stepIndex = 0;
    uint8_t loop = 0;
    uint8_t follow = 0;
    float distance = 0;

    CViewVec() : CGMatrix(true) {}
    virtual ~CViewVec() = default;
    virtual void Tick(uint32_t now);

private:
    bool ApplyStep(ViewStep* step, float seconds);
};
