// Internal state and helpers of the model runtime.
#pragma once

#include <cstdio>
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

// Row-vector 4 x 4 helpers.
void Mat4_Identity(float* m);
void Mat4_Multiply(const float* a, const float* b, float* out);  // out = a x b; out may alias neither
void Mat4_FromTransform(const BoneTransform& t, float* m);
// Inverse of an affine matrix (last column 0, 0, 0, 1); false when singular.
bool Mat4_InverseAffine(const float* m, float* out);
void Mat4_TransformPoint(const float* m, const float* p, float* out);

bool NamesEqualNoCase(const std::string& a, const char* b);

}  // namespace plat
