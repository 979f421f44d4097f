// Placing instances in the world (y up) from the model space (z up), bone positions in the
// world, and game angles from a rotation matrix.
#include <cmath>
#include <numbers>

#include "render/model_collision.h"
#include "render/model_local.h"
#include "shell/game_math.h"
#include "shell/status_message.h"

// Converts between the y up world and the z up model space in both directions. Placement stores
// position, angles and a scaled rotation in the instance, and the bone queries combine these with
// the world pose of part 0, so they report the pose last sampled. Mirroring comes from the global
// switch or the instance's own flag. The last two functions turn a rotation matrix back into game
// angles.
int32_t gModelMirror = 0;
float gBoneList[kBoneListSize][3];

namespace {

// World position of a bone from its world matrix, steps shared by the bone queries.
void BoneWorldPosition(const ZEMModel* inst, const float* w, bool mirrored, float* pos) {
    // The bone's translation is in elements 12 to 14. Model (x, y, z) becomes world (x, z, -y), so
    // (1, 2, 3) gives (1, 3, -2); mirroring negates x before the instance is rotated.
    pos[0] = mirrored ? -w[12] : w[12];
    pos[1] = w[14];
    pos[2] = -w[13];
    // The instance keeps its angles as first, third, second. They go back to world order here
    // because the point being rotated is already in world axes.
    const float angles[3] = {inst->angles[0], inst->angles[2], inst->angles[1]};
    float r[9];
    Mat3_FromAngles(r, angles);
    if (inst->scale != 1.0f)
        for (float& v : r) v *= inst->scale;
    Vec3_Transform(pos, r);
    pos[0] += inst->position[0];
    pos[1] += inst->position[2];
    pos[2] += -inst->position[1];
}

bool Mirrored(const ZEMModel* inst) { return (gModelMirror & 2) || (inst->flags & ZEMF_MIRRORED); }

const float* BoneMatrix(const ZEMModel* inst, int bone) {
    if (!inst || inst->partCount < 1 || !inst->parts[0].worldPose) return nullptr;
    return plat::GetWorldPose4x4(inst->parts[0].worldPose, bone);
}

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// Takes an arcsine s and an arccosine k and returns k or -k, whichever the three distances favour.
// With s = -0.5 and k = 0.5, d2 is 0 and the result is -0.5; with s = 0.64 and k = 2.5, d3 is
// about 0 and the result is 2.5.
float Pick(float s, float k) {
    float d1 = std::fabs(k - s), d2 = std::fabs(s + k), d3 = std::fabs(s + k - std::numbers::pi_v<float>);
    if (d1 < d3) return d1 < d2 ? k : -k;
    return d3 < d2 ? k : -k;
}

}  // namespace

void SetZEMModelPlacement(ZEMModel* inst, const float* p, const float* a) {
    if (!inst) return;
    inst->angles[0] = a[0];
    inst->angles[1] = a[2];
    inst->angles[2] = a[1];
    Mat3_FromAngles(inst->matrix, inst->angles);
    // Scale is folded into the matrix, so orientations later built from it carry the scale too.
    if (inst->scale != 1.0f)
        for (float& v : inst->matrix) v *= inst->scale;
    inst->position[0] = p[0];
    inst->position[1] = -p[2];
    inst->position[2] = p[1];
    ModelColl_ForgetInstance(inst);
}

// Stores the matrix as given: inst->scale is not multiplied in and inst->angles keeps its earlier
// values.
void SetZEMModelMatrix(ZEMModel* inst, const float* p, const float* m) {
    if (!inst) return;
    Mat3_Copy(inst->matrix, m);
    inst->position[0] = p[0];
    inst->position[1] = -p[2];
    inst->position[2] = p[1];
    ModelColl_ForgetInstance(inst);
}

// Returns -1 for a null instance, one without parts or an unknown name; bone 0 is a valid result,
// so callers must test for a negative value.
int FindZEMModelBone(const ZEMModel* inst, const char* boneName) {
    if (!inst || inst->partCount < 1) return -1;
    int bone;
    if (!plat::FindBoneByName(plat::GetSourceSkeleton(inst->parts[0].instance), boneName, &bone)) return -1;
    return bone;
}

// Returns 0 and leaves both outputs untouched when part 0 has no world pose. The matrix is
// optional and may be null.
int GetZEMModelBonePosition(const ZEMModel* inst, int bone, float* pos, float* mat) {
    const float* w = BoneMatrix(inst, bone);
    if (!w) return 0;
    bool mirrored = Mirrored(inst);
    BoneWorldPosition(inst, w, mirrored, pos);
    if (mat) {
        // Drops the fourth element of each row to keep the 3x3 part; mirroring then negates the
        // first column, the x output of each row.
        float m[9] = {w[0], w[1], w[2], w[4], w[5], w[6], w[8], w[9], w[10]};
        if (mirrored) m[0] = -m[0], m[3] = -m[3], m[6] = -m[6];
        // mat = M x the instance's matrix.
        Mat3_Copy(mat, inst->matrix);
        Mat3_Multiply(mat, m);
    }
    return 1;
}

int GetZEMModelBonePositionByName(const ZEMModel* inst, const char* boneName, float* pos, float* mat) {
    int bone = FindZEMModelBone(inst, boneName);
    if (bone < 0) return 0;
    return GetZEMModelBonePosition(inst, bone, pos, mat);
}

// Fills gBoneList from entry 0 and returns the count, at most 256. It stops at the first bone
// without a matrix, so entry n is always bone n. The next call overwrites the list.
int GETGRANNYBONELIST(const ZEMModel* inst) {
    if (!inst || inst->partCount < 1) return 0;
    const plat::ModelSkeleton* skel = plat::GetSourceSkeleton(inst->parts[0].instance);
    if (!skel) return 0;
    int count = static_cast<int>(skel->bones.size());
    bool mirrored = Mirrored(inst);
    int n = 0;
    for (int bone = 0; bone < count && n < kBoneListSize; ++bone) {
        const float* w = BoneMatrix(inst, bone);
        if (!w) {
            ZEMModel_Show("GETGRANNYBONELIST:: zemModelIndex:%d - BONEINDEX:%d Failure", inst->modelIndex, bone);
            break;
        }
        BoneWorldPosition(inst, w, mirrored, gBoneList[n++]);
    }
    return n;
}

// Angles are in radians. The second element gives b, and dividing by its cosine isolates the other
// two; r[2] needs r[0], so the order matters. The clamps keep rounding such as 1.0000001 from
// turning asin or acos into NaN.
void MatrixToAngles(const float* m, float* r) {
    float b = std::asin(Clamp1(m[1]));
    float c = std::cos(b);
    r[0] = Pick(std::asin(Clamp1(-m[7] / c)), std::acos(Clamp1(m[4] / c)));
    r[1] = Pick(std::asin(Clamp1(-m[2] / c)), std::acos(Clamp1(m[0] / c)));
    r[2] = Pick(b, std::acos(Clamp1(m[4] / std::cos(r[0]))));
}

void GetAnglesFromMatrix(float* a, const float* matrix) {
    float m[9];
    Mat3_Copy(m, matrix);
    // Normalising the rows removes any scale, which would otherwise distort the arcsines.
    Vec3_NormalizeSafe(m);
    Vec3_NormalizeSafe(m + 3);
    Vec3_NormalizeSafe(m + 6);
    float r[3];
    MatrixToAngles(m, r);
    constexpr float kUnitsPerRadian = 1024.0f / (2.0f * std::numbers::pi_v<float>);
    // A full turn is 1024 units, so pi / 2 becomes 256. The second and third angles swap places
    // here, and negative angles stay negative.
    a[0] = r[0] * kUnitsPerRadian;
    a[1] = r[2] * kUnitsPerRadian;
    a[2] = r[1] * kUnitsPerRadian;
}
