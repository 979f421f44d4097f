// Animation controls: start, speed, loops, weight, ease curves, completion and clocks.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/model/model_local.h"

namespace plat {

namespace {

// Evaluates a cubic Bezier over the clock range from start to end, holding the first value before
// it and the last value after it. An empty range acts as a step at start, which also keeps the
// division below from dividing by zero. With values 0, 0, 1, 1, a quarter of the way along gives 3
// * 0.0625 * 0.75 + 0.0156 = 0.156.
float CurveValue(const EaseCurve& c, float t) {
    if (c.end <= c.start) return t < c.start ? c.values[0] : c.values[3];
    if (t <= c.start) return c.values[0];
    if (t >= c.end) return c.values[3];
    float s = (t - c.start) / (c.end - c.start);
    float u = 1 - s;
    return c.values[0] * u * u * u + 3 * c.values[1] * s * u * u + 3 * c.values[2] * s * s * u +
           c.values[3] * s * s * s;
}

// The two tangent arguments are stored as the curve's middle control values, not as slopes, so a
// tangent equal to its end value makes that end flat.
void SetCurve(EaseCurve& c, float start, float end, float v0, float t0, float t1, float v1) {
    c.start = start;
    c.end = end;
    c.values[0] = v0;
    c.values[1] = t0;
    c.values[2] = t1;
    c.values[3] = v1;
}

// Local time from the start, before looping; never negative.
float UnwrappedLocalTime(const ModelControl& c) {
    float t = (c.clock - c.startTime) * c.speed;
    return t > 0 ? t : 0;
}

}  // namespace

// Where in the animation the control is now (seconds).
float ControlLocalTime(const ModelControl& c) {
    float d = c.animation->duration;
    if (!(d > 0)) return 0;
    float t = UnwrappedLocalTime(c);
    // The end is tested before wrapping, because fmod would turn the last instant into 0. With a
    // duration of 2 and 3 loops, time 5 gives 1 and time 6 holds at 2.
    if (c.loopCount > 0 && t >= d * static_cast<float>(c.loopCount)) return d;
    return std::fmod(t, d);
}

float ControlEffectiveWeight(const ModelControl& c) { return c.weight * GetControlEaseCurveMultiplier(&c); }

void ControlBindTracks(ModelControl& c) {
    const ModelSkeleton* skel = c.instance->model->skeleton;
    // One entry for each bone of the skeleton, -1 where no track drives it. The instance must
    // already have a model with a skeleton.
    c.trackOfBone.assign(skel->bones.size(), -1);
    for (size_t t = 0; t < c.animation->tracks.size(); ++t) {
        // The bone of the same name, as FindBoneByName finds it: the name's length is taken
        // once, and a bone whose name differs in length is passed over at once.
        const char* name = c.animation->tracks[t].boneName.c_str();
        const std::string_view wanted(name);
        int bone = -1;
        for (size_t i = 0; i < skel->bones.size() && bone < 0; ++i)
            if (skel->bones[i].name == wanted) bone = static_cast<int>(i);
        // FindBoneByName runs only when no exact match was found, and adds its match that ignores
        // case. When two tracks reach the same bone, the first keeps it.
        if ((bone >= 0 || FindBoneByName(skel, name, &bone)) && c.trackOfBone[bone] < 0)
            c.trackOfBone[bone] = static_cast<int>(t);
    }
}

ModelControl* PlayControlledAnimation(float startTime, const Animation* animation, ModelInstance* instance) {
    if (!animation || !instance) {
        ModelLog(ModelLog_Warning, ModelOrigin_Control, "cannot play a missing animation");
        return nullptr;
    }
    auto control = std::make_unique<ModelControl>();
    control->instance = instance;
    control->animation = animation;
    control->clock = startTime;
    control->startTime = startTime;
    ControlBindTracks(*control);
    instance->controls.push_back(std::move(control));
    // The instance owns the control. The caller gets a borrowed pointer that dies when the control
    // is freed or swept up by FreeCompletedModelControls.
    return instance->controls.back().get();
}

void FreeControl(ModelControl* control) {
    if (!control) return;
    auto& list = control->instance->controls;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == control; });
    if (it != list.end()) list.erase(it);
}

void FreeCompletedModelControls(ModelInstance* instance) {
    if (!instance) return;
    auto& list = instance->controls;
    // remove_if keeps the remaining controls in order. Pointers to finished controls that callers
    // still hold become invalid here.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return ControlIsComplete(c.get()); }),
               list.end());
}

void SetControlSpeed(ModelControl* control, float speed) {
    if (control) control->speed = speed;
}

void SetControlLoopCount(ModelControl* control, int loopCount) {
    // Zero means looping without end, and negative counts are folded into it.
    if (control) control->loopCount = std::max(loopCount, 0);
}

void SetControlWeight(ModelControl* control, float weight) {
    if (control) control->weight = weight;
}

float GetControlWeight(const ModelControl* control) { return control ? control->weight : 0; }

float GetControlClock(const ModelControl* control) { return control ? control->clock : 0; }

void SetControlEaseIn(ModelControl* control, bool on) {
    if (control) control->easeIn = on;
}

void SetControlEaseOut(ModelControl* control, bool on) {
    if (control) control->easeOut = on;
}

void SetControlEaseInCurve(ModelControl* control, float start, float end, float startValue, float startTangent,
                           float endTangent, float endValue) {
    if (control) SetCurve(control->easeInCurve, start, end, startValue, startTangent, endTangent, endValue);
}

void SetControlEaseOutCurve(ModelControl* control, float start, float end, float startValue, float startTangent,
                            float endTangent, float endValue) {
    if (control) SetCurve(control->easeOutCurve, start, end, startValue, startTangent, endTangent, endValue);
}

float EaseControlIn(ModelControl* control, float seconds, bool fromCurrent) {
    if (!control) return 0;
    // The current multiplier must be read before SetCurve overwrites the curve it comes from.
    // Starting from 0.4, the multiplier passes 0.7 halfway and reaches 1 at the end; with zero
    // seconds it is 1 at once.
    float from = fromCurrent ? std::min(GetControlEaseCurveMultiplier(control), 1.0f) : 0.0f;
    float end = control->clock + std::max(seconds, 0.0f);
    SetCurve(control->easeInCurve, control->clock, end, from, from, 1, 1);
    control->easeIn = true;
    // An ease-out left on would go on multiplying into the weight.
    control->easeOut = false;
    return end;
}

float GetControlEaseCurveMultiplier(const ModelControl* control) {
    if (!control) return 0;
    float m = 1;
    if (control->easeIn) m *= CurveValue(control->easeInCurve, control->clock);
    if (control->easeOut) m *= CurveValue(control->easeOutCurve, control->clock);
    return m;
}

void CompleteControlAt(ModelControl* control, float time) {
    if (!control) return;
    control->hasCompleteTime = true;
    // Compared with the control's clock, not with its local time.
    control->completeTime = time;
}

bool ControlIsComplete(const ModelControl* control) {
    if (!control) return false;
    if (control->hasCompleteTime && control->clock >= control->completeTime) return true;
    // Without a loop count or a completion time a control never completes.
    if (control->loopCount > 0) {
        float d = control->animation->duration;
        return UnwrappedLocalTime(*control) >= d * static_cast<float>(control->loopCount) &&
               (control->speed != 0 || d <= 0);
    }
    return false;
}

float GetControlDurationLeft(const ModelControl* control) {
    if (!control || control->speed == 0) return 0;
    float d = control->animation->duration;
    if (!(d > 0)) return 0;
    float speed = std::fabs(control->speed);
    // Before the start the whole play is still ahead, plus the wait.
    float wait = control->startTime > control->clock ? control->startTime - control->clock : 0;
    float t = UnwrappedLocalTime(*control);
    // Left is in local seconds until the division by speed. With duration 2, 3 loops, speed 2 and
    // one clock second gone, t is 2, so 4 local seconds remain and the result is 2. An endless
    // control reports only the rest of its current pass.
    float left = control->loopCount > 0 ? d * static_cast<float>(control->loopCount) - t : d - std::fmod(t, d);
    return std::max(left, 0.0f) / speed + wait;
}

float GetControlRawLocalClock(const ModelControl* control) { return control ? ControlLocalTime(*control) : 0; }

}  // namespace plat
