// Internal state and helpers of the model runtime.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/model/model.h"

namespace plat {

struct ModelFile {
    ModelFileInfo info;
};

struct EaseCurve {
    float start = 0, end = 0;
    float values[4] = {0, 0, 1, 1};  // start value, start tangent, end tangent, end value
};

struct ModelControl {
    ModelInstance* instance = nullptr;
    const Animation* animation = nullptr;
    float clock = 0;
    float startTime = 0;
    float speed = 1;
    int loopCount = 1;
    float weight = 1;
    bool easeIn = false, easeOut = false;
    EaseCurve easeInCurve, easeOutCurve;
    bool hasCompleteTime = false;
    float completeTime = 0;
    std::vector<int> trackOfBone;  // per skeleton bone: the animation track, or -1
};

struct ModelInstance {
    const Model* model = nullptr;
    std::vector<std::unique_ptr<ModelControl>> controls;
    ModelInstance* prev = nullptr;  // list of live instances, for clock recentring
    ModelInstance* next = nullptr;
};

struct LocalPose {
    std::vector<BoneTransform> bones;
};

struct WorldPose {
    std::vector<float> world;      // 16 a bone
    std::vector<float> composite;  // 16 a bone
};

// Where in its animation a control is now, in seconds (looped and clamped).
float ControlLocalTime(const ModelControl& c);
// Control weight times its ease multiplier.
float ControlEffectiveWeight(const ModelControl& c);
// Maps the animation's tracks onto the instance's skeleton by bone name.
void ControlBindTracks(ModelControl& c);

// Logs through the installed hook.
void ModelLog(int type, int origin, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The per-frame loops of posing and skinning are built twice on x86-64, for the baseline and
// for AVX (broadcasts from memory take no shuffle), and the loader picks one for the CPU. The
// two give the same results: no fused multiply-add is allowed in either.
#if defined(__x86_64__) && defined(__GNUC__)
#define VX_MODEL_SIMD_CLONES __attribute__((target_clones("avx", "default")))
#else
#define VX_MODEL_SIMD_CLONES
#endif

// Four floats in one register (SSE on x86-64, NEON on arm64; plain code elsewhere). Loads and
// stores go through memcpy, so no alignment is assumed.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Float4_Load(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Float4_Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Row-vector 4 x 4 helpers.
void Mat4_Identity(float* m);

// out = a x b; out may alias neither. Per frame for every bone, so inline: each row of out is
// a's row times b's four rows, summed in the order a[r][0..3], which keeps the result the same
// to the bit as the plain element-by-element product.
inline void Mat4_Multiply(const float* __restrict a, const float* __restrict b, float* __restrict out) {
    const Float4 b0 = Float4_Load(b), b1 = Float4_Load(b + 4), b2 = Float4_Load(b + 8), b3 = Float4_Load(b + 12);
    for (int r = 0; r < 4; ++r) {
        const float* row = a + 4 * r;
        Float4_Store(out + 4 * r, row[0] * b0 + row[1] * b1 + row[2] * b2 + row[3] * b3);
    }
}

// out = a x b where a's last column is 0, 0, 0, 1 (a bone's own transform): the same sums in
// the same order as Mat4_Multiply, with a's zeros and one taken as known, so the result is
// the same to the bit for one product less per row.
inline void Mat4_MultiplyAffine(const float* __restrict a, const float* __restrict b, float* __restrict out) {
    const Float4 b0 = Float4_Load(b), b1 = Float4_Load(b + 4), b2 = Float4_Load(b + 8), b3 = Float4_Load(b + 12);
    const Float4 zero = 0.0f * b3;  // a[r][3] x b's last row for the rows whose a[r][3] is 0
    for (int r = 0; r < 3; ++r) {
        const float* row = a + 4 * r;
        Float4_Store(out + 4 * r, row[0] * b0 + row[1] * b1 + row[2] * b2 + zero);
    }
    Float4_Store(out + 12, a[12] * b0 + a[13] * b1 + a[14] * b2 + b3);
}

// The bone matrix of a position, orientation and per-axis scale: rows are the rotated axes
// (row-vector convention), each scaled; translation in the last row.
inline void Mat4_FromTransform(const BoneTransform& t, float* __restrict m) {
    const float x = t.orientation[0], y = t.orientation[1], z = t.orientation[2], w = t.orientation[3];
    const float sx = t.scale[0], sy = t.scale[1], sz = t.scale[2];
    m[0] = (1 - 2 * (y * y + z * z)) * sx;
    m[1] = (2 * (x * y + z * w)) * sx;
    m[2] = (2 * (x * z - y * w)) * sx;
    m[3] = 0;
    m[4] = (2 * (x * y - z * w)) * sy;
    m[5] = (1 - 2 * (x * x + z * z)) * sy;
    m[6] = (2 * (y * z + x * w)) * sy;
    m[7] = 0;
    m[8] = (2 * (x * z + y * w)) * sz;
    m[9] = (2 * (y * z - x * w)) * sz;
    m[10] = (1 - 2 * (x * x + y * y)) * sz;
    m[11] = 0;
    m[12] = t.position[0];
    m[13] = t.position[1];
    m[14] = t.position[2];
    m[15] = 1;
}

// Inverse of an affine matrix (last column 0, 0, 0, 1); false when singular.
bool Mat4_InverseAffine(const float* m, float* out);
void Mat4_TransformPoint(const float* m, const float* p, float* out);

bool NamesEqualNoCase(const std::string& a, const char* b);

}  // namespace plat
