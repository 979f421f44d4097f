// Instances, local and world poses, sampling and blending of controls, the runtime's log
// and its matrix helpers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "platform/model/model_local.h"

namespace plat {

// ---- Log -----------------------------------------------------------------------------------

namespace {
// One hook and one user pointer serve the whole runtime; while the hook is null, ModelLog drops
// its messages.
ModelLogFunction gLogFunction = nullptr;
void* gLogUser = nullptr;
}  // namespace

// All four parts must be equal, so a caller that differs only in build number is refused too.
bool ModelVersionsMatch(int major, int minor, int customization, int build) {
    return major == kModelRuntimeVersion[0] && minor == kModelRuntimeVersion[1] &&
           customization == kModelRuntimeVersion[2] && build == kModelRuntimeVersion[3];
}

void SetModelLogCallback(ModelLogFunction function, void* user) {
    gLogFunction = function;
    gLogUser = user;
}

// With no hook it returns before any formatting. Longer messages are cut to 1023 characters plus
// the terminator, and the text lives on this stack frame, so a hook that wants to keep it must
// copy it.
void ModelLog(int type, int origin, const char* format, ...) {
    if (!gLogFunction) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gLogFunction(type, origin, text, gLogUser);
}

// Lengths are compared first, so the loop can index both strings up to n. The casts to unsigned
// char matter because std::tolower is undefined for negative values other than EOF. b must not be
// null.
bool NamesEqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---- Matrices ------------------------------------------------------------------------------

void Mat4_Identity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

// Divides the adjugate of the upper 3 x 3 by its determinant, in double to limit cancellation. On
// false, out is untouched. The threshold is absolute, so a uniform scale of 1e-7 (determinant
// about 1e-21) counts as singular. out must not be m, whose translation is still read after the
// rows of out are written.
bool Mat4_InverseAffine(const float* m, float* out) {
    double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::fabs(det) < 1e-20) return false;
    double inv[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                     (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                     (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) out[r * 4 + k] = static_cast<float>(inv[r * 3 + k]);
        out[r * 4 + 3] = 0;
    }
    // The inverse translation is the old one, negated and taken through the inverted 3 x 3: a pure
    // move by 5 along x gives -5.
    for (int k = 0; k < 3; ++k)
        out[12 + k] = static_cast<float>(-(m[12] * inv[k] + m[13] * inv[3 + k] + m[14] * inv[6 + k]));
    out[15] = 1;
    return true;
}

void Mat4_TransformPoint(const float* m, const float* p, float* out) {
    // The point is copied first, so out may be the same array as p.
    float x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k) out[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
}

// ---- Instances -----------------------------------------------------------------------------

namespace {
ModelInstance* gInstances = nullptr;  // every live instance, for clock recentring
}

// The instance keeps a pointer to the model, not a copy, so the model must outlive it. New
// instances go in at the head of the list, which needs no search.
ModelInstance* InstantiateModel(const Model* model) {
    if (!model || !model->skeleton) {
        ModelLog(ModelLog_Warning, ModelOrigin_Model, "cannot instantiate a model without a skeleton");
        return nullptr;
    }
    auto* inst = new ModelInstance;
    inst->model = model;
    inst->next = gInstances;
    if (gInstances) gInstances->prev = inst;
    gInstances = inst;
    return inst;
}

void FreeModelInstance(ModelInstance* instance) {
    if (!instance) return;
    // An instance without a predecessor is the head, so the head pointer moves instead. Unlinking
    // must come before the delete, or RecenterAllControlClocks would walk into freed memory. The
    // controls go with the instance, which owns them.
    if (instance->prev)
        instance->prev->next = instance->next;
    else
        gInstances = instance->next;
    if (instance->next) instance->next->prev = instance->prev;
    delete instance;
}

const Model* GetSourceModel(const ModelInstance* instance) { return instance ? instance->model : nullptr; }

const ModelSkeleton* GetSourceSkeleton(const ModelInstance* instance) {
    return instance ? instance->model->skeleton : nullptr;
}

// Only the clocks change; start times and ease curves keep their values, so this is what moves the
// controls along in time.
void SetModelClock(ModelInstance* instance, float clock) {
    if (!instance) return;
    for (auto& c : instance->controls) c->clock = clock;
}

int GetModelControlCount(const ModelInstance* instance) {
    return instance ? static_cast<int>(instance->controls.size()) : 0;
}

// Shifts every absolute time of every control by the same amount, so differences between them stay
// as they were: clock 1000 and start 990 with delta -1000 become 0 and -10, still 10 apart. A new
// absolute time field in ModelControl must be shifted here as well. Small clock values keep float
// precision fine.
void RecenterAllControlClocks(float delta) {
    for (ModelInstance* inst = gInstances; inst; inst = inst->next)
        for (auto& c : inst->controls) {
            c->clock += delta;
            c->startTime += delta;
            c->easeInCurve.start += delta;
            c->easeInCurve.end += delta;
            c->easeOutCurve.start += delta;
            c->easeOutCurve.end += delta;
            c->completeTime += delta;
        }
}

// ---- Poses ---------------------------------------------------------------------------------

LocalPose* NewLocalPose(int boneCount) {
    auto* pose = new LocalPose;
    pose->bones.resize(boneCount > 0 ? boneCount : 0);
    return pose;
}

void FreeLocalPose(LocalPose* pose) { delete pose; }

int GetLocalPoseBoneCount(const LocalPose* pose) { return pose ? static_cast<int>(pose->bones.size()) : 0; }

// The pointer leads into the pose's own storage, so writes through it change the pose, and it dies
// with the pose.
BoneTransform* GetLocalPoseTransform(LocalPose* pose, int bone) {
    if (!pose || bone < 0 || bone >= static_cast<int>(pose->bones.size())) return nullptr;
    return &pose->bones[bone];
}

WorldPose* NewWorldPose(int boneCount) {
    auto* pose = new WorldPose;
    size_t n = boneCount > 0 ? boneCount : 0;
    pose->world.assign(16 * n, 0.0f);
    pose->composite.assign(16 * n, 0.0f);
    // Bones that BuildWorldPose has not reached yet read as identity rather than as all-zero
    // matrices, which would collapse vertices to a point.
    for (size_t b = 0; b < n; ++b) {
        Mat4_Identity(&pose->world[16 * b]);
        Mat4_Identity(&pose->composite[16 * b]);
    }
    return pose;
}

void FreeWorldPose(WorldPose* pose) { delete pose; }

int GetWorldPoseBoneCount(const WorldPose* pose) { return pose ? static_cast<int>(pose->world.size() / 16) : 0; }

const float* GetWorldPose4x4(const WorldPose* pose, int bone) {
    if (!pose || bone < 0 || bone >= GetWorldPoseBoneCount(pose)) return nullptr;
    return &pose->world[16 * bone];
}

// The matrices lie back to back, 16 floats a bone, which is the layout DeformVertices indexes with
// its bone indices.
const float* GetWorldPoseComposite4x4Array(const WorldPose* pose) {
    return pose && !pose->composite.empty() ? pose->composite.data() : nullptr;
}

VX_MODEL_SIMD_CLONES void BuildWorldPose(const ModelSkeleton* skeleton, int firstBone, int boneCount,
                                         const LocalPose* local, const float* offset4x4, WorldPose* world) {
    if (!skeleton || !local || !world) return;
    int end = firstBone + boneCount;
    // The range is cut to what the skeleton and both poses hold, so poses of different sizes are
    // accepted and bones past the shortest are left unchanged.
    end = std::min(
        {end, static_cast<int>(skeleton->bones.size()), GetLocalPoseBoneCount(local), GetWorldPoseBoneCount(world)});
    const ModelBone* bones = skeleton->bones.data();
    const BoneTransform* locals = local->bones.data();
    float* __restrict worlds = world->world.data();
    float* __restrict composites = world->composite.data();
    for (int b = std::max(firstBone, 0); b < end; ++b) {
        const ModelBone& bone = bones[b];
        float* w = worlds + 16 * b;
        // A parent must come before its child, since its world matrix is read as already built.
        // For a range starting past bone 0, parents below firstBone are taken from what the world
        // pose already holds. A bone without an earlier parent hangs from the offset, or stands by
        // itself when that is null.
        const float* above = bone.parent >= 0 && bone.parent < b ? worlds + 16 * bone.parent : offset4x4;
        if (above) {
            // The local matrix goes to a temporary because the product's output may alias neither
            // input. Its last column is 0, 0, 0, 1, as Mat4_MultiplyAffine requires.
            float m[16];
            Mat4_FromTransform(locals[b], m);
            Mat4_MultiplyAffine(m, above, w);
        } else {
            Mat4_FromTransform(locals[b], w);
        }
        // In row-vector order the vertex first goes through inverseWorld, then through the bone's
        // current world matrix.
        Mat4_Multiply(bone.inverseWorld, w, composites + 16 * b);
    }
}

// ---- Sampling ------------------------------------------------------------------------------

namespace {

// Index of the key at or before t (keys sorted); the fraction towards the next one.
size_t FindKey(const std::vector<float>& times, float t, float* fraction) {
    *fraction = 0;
    size_t n = times.size();
    // Times outside the keys clamp to the first or last key with fraction 0, so callers never
    // blend past the end.
    if (n <= 1 || t <= times[0]) return 0;
    if (t >= times[n - 1]) return n - 1;
    // upper_bound finds the first key later than t, and the one before it is wanted. With keys 0,
    // 1, 2 and t = 1.25 it finds index 2, so k is 1 and the fraction 0.25. Among keys of equal
    // time the last one wins.
    size_t k = std::upper_bound(times.begin(), times.end(), t) - times.begin() - 1;
    float span = times[k + 1] - times[k];
    *fraction = span > 0 ? (t - times[k]) / span : 0;
    return k;
}

void SampleVec3(const std::vector<float>& times, const std::vector<float>& values, bool step, float t,
                const float* rest, float* out) {
    // A channel without keys takes the rest value handed in.
    if (times.empty()) {
        std::memcpy(out, rest, 3 * sizeof(float));
        return;
    }
    float f;
    size_t k = FindKey(times, t, &f);
    const float* a = &values[3 * k];
    // This also covers the last key, whose fraction is 0, so the read of the following key below
    // stays inside the array.
    if (f <= 0 || step) {
        std::memcpy(out, a, 3 * sizeof(float));
        return;
    }
    const float* b = a + 3;
    for (int c = 0; c < 3; ++c) out[c] = a[c] + (b[c] - a[c]) * f;
}

void SampleQuat(const std::vector<float>& times, const std::vector<float>& values, bool step, float t,
                const float* rest, float* out) {
    if (times.empty()) {
        std::memcpy(out, rest, 4 * sizeof(float));
        return;
    }
    float f;
    size_t k = FindKey(times, t, &f);
    const float* a = &values[4 * k];
    if (f <= 0 || step) {
        std::memcpy(out, a, 4 * sizeof(float));
        return;
    }
    const float* b = a + 4;
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation; flipping the second key when the dot product is negative
    // blends along the shorter arc. The linear blend is then shorter than unit length, hence the
    // division by len.
    float sign = dot < 0 ? -1.0f : 1.0f;
    float len = 0;
    for (int c = 0; c < 4; ++c) {
        out[c] = a[c] * (1 - f) + sign * b[c] * f;
        len += out[c] * out[c];
    }
    len = std::sqrt(len);
    if (len > 0)
        for (int c = 0; c < 4; ++c) out[c] /= len;
}

// Running weighted sums for one bone. Nothing is normalized here: SampleModelAnimations divides
// position and scale by the total weight and orientation by its own length.
struct Accumulator {
    float weight = 0;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 0};
    float scale[3] = {0, 0, 0};
    bool haveQuat = false;
    float firstQuat[4] = {0, 0, 0, 1};

    void add(const BoneTransform& t, float w) {
        weight += w;
        for (int c = 0; c < 3; ++c) {
            position[c] += t.position[c] * w;
            scale[c] += t.scale[c] * w;
        }
        if (!haveQuat) {
            haveQuat = true;
            std::memcpy(firstQuat, t.orientation, sizeof firstQuat);
        }
        float dot = 0;
        for (int c = 0; c < 4; ++c) dot += firstQuat[c] * t.orientation[c];
        // Each orientation is brought to the same side as the first one added, by negating its
        // weight, so that equal rotations of opposite sign do not cancel out.
        float s = dot < 0 ? -w : w;
        for (int c = 0; c < 4; ++c) orientation[c] += t.orientation[c] * s;
    }
};

}  // namespace

// Gathers the controls that have weight once, then for each bone sums their samples, tops up with
// the rest pose and normalizes. Bones outside the range keep what the pose held.
void SampleModelAnimations(ModelInstance* instance, int firstBone, int boneCount, LocalPose* pose) {
    if (!instance || !pose) return;
    const ModelSkeleton* skel = instance->model->skeleton;
    int end = std::min({firstBone + boneCount, static_cast<int>(skel->bones.size()), GetLocalPoseBoneCount(pose)});
    int begin = std::max(firstBone, 0);
    if (begin >= end) return;

    // Active controls with their weights and local times.
    struct Active {
        const ModelControl* control;
        float weight;
        float time;
    };
    // The first 32 active controls stay on the stack, so usual frames need no allocation here;
    // further ones spill into the vector and are added after them, in control order.
    Active active[32];
    std::vector<Active> more;
    int activeCount = 0;
    for (auto& c : instance->controls) {
        float w = ControlEffectiveWeight(*c);
        // Written this way round, the test also skips a NaN weight.
        if (!(w > 0)) continue;
        // Track maps are bound on first use. The size must match the skeleton before the bone loop
        // indexes trackOfBone.
        if (c->trackOfBone.size() != skel->bones.size()) ControlBindTracks(*c);
        Active a{c.get(), w, ControlLocalTime(*c)};
        if (activeCount < 32)
            active[activeCount++] = a;
        else
            more.push_back(a);
    }

    for (int b = begin; b < end; ++b) {
        const BoneTransform& rest = skel->bones[b].local;
        Accumulator acc;
        auto addControl = [&](const Active& a) {
            int ti = a.control->trackOfBone[b];
            // A control that does not animate this bone adds no weight, so the other controls or
            // the rest pose fill its share.
            if (ti < 0) return;
            const AnimationTrack& tr = a.control->animation->tracks[ti];
            BoneTransform s;
            SampleVec3(tr.positionTimes, tr.positions, tr.positionStep, a.time, tr.rest.position, s.position);
            SampleQuat(tr.orientationTimes, tr.orientations, tr.orientationStep, a.time, tr.rest.orientation,
                       s.orientation);
            SampleVec3(tr.scaleTimes, tr.scales, tr.scaleStep, a.time, tr.rest.scale, s.scale);
            acc.add(s, a.weight);
        };
        for (int i = 0; i < activeCount; ++i) addControl(active[i]);
        for (const Active& a : more) addControl(a);

        BoneTransform& out = pose->bones[b];
        if (acc.weight <= 0) {
            out = rest;
            continue;
        }
        // Weight short of 1 is filled from the skeleton's rest pose: one control of weight 0.25 at
        // x = 8 over a rest x of 0 gives 2. Totals above 1 are averaged instead, so weights 1 and
        // 3 count as a quarter and three quarters.
        if (acc.weight < 1) acc.add(rest, 1 - acc.weight);
        float inv = 1 / acc.weight;
        float len = 0;
        for (int c = 0; c < 4; ++c) len += acc.orientation[c] * acc.orientation[c];
        len = std::sqrt(len);
        for (int c = 0; c < 3; ++c) {
            out.position[c] = acc.position[c] * inv;
            out.scale[c] = acc.scale[c] * inv;
        }
        // A sum of zero length has no direction to normalize, so the rest orientation stands in.
        if (len > 0)
            for (int c = 0; c < 4; ++c) out.orientation[c] = acc.orientation[c] / len;
        else
            std::memcpy(out.orientation, rest.orientation, sizeof out.orientation);
    }
}

}  // namespace plat
