// Prop fades and placement holds.
#include "script/prop_fades.h"

#include <cmath>

#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"

PropFadeEntry gPropFade[kMaxPropFades];

namespace {

// 1000 ms / 64 steps = 15.625 ms a step. The two constants must change together: StepFade counts
// steps with one and takes their time off with the other.
constexpr double kStepsPerMs = 0.064;  // 64 steps a second
constexpr double kMsPerStep = 15.625;

GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

PropFadeEntry* FreeEntry() {
    for (PropFadeEntry& e : gPropFade)
        if (e.kind == PROPFADE_FREE) return &e;
    return nullptr;
}

// The object the entry was made for, or null when its slot is empty or holds another object.
GOBJ* EntryObject(const PropFadeEntry& e) {
    GOBJ* obj = ObjectAt(e.object);
    return obj && obj->tag == e.tag ? obj : nullptr;
}

void StepFade(PropFadeEntry& e, GOBJ* obj) {
    // The first update adds no time, so the start value stands for one frame before the fade
    // moves.
    if (e.firstFrame)
        e.firstFrame = 0;
    else
        e.time += gFrameMs;
    const int steps = static_cast<int>(std::floor(e.time * kStepsPerMs));
    // Only whole steps are taken off and the rest waits: 33 ms gives 2 steps, loses floor(31.25) =
    // 31 and leaves 2 ms. Rounding down keeps the remainder from falling below zero.
    if (steps >= 1) e.time -= static_cast<int32_t>(std::floor(steps * kMsPerStep));
    int alpha = e.alpha;
    ZEMModel* model = obj->model;
    if (e.direction > 0) {
        alpha += steps;
        if (alpha >= e.limit) alpha = e.limit, e.direction = 0;
        // A fade in only raises the model's value and a fade out only lowers it, so a model
        // already past this value keeps its own.
        if (model && model->fadeA < alpha) model->fadeA = static_cast<int16_t>(alpha);
    } else {
        alpha -= steps;
        if (alpha <= e.limit) alpha = e.limit, e.direction = 0;
        if (model && model->fadeA > alpha) model->fadeA = static_cast<int16_t>(alpha);
    }
    e.alpha = static_cast<uint8_t>(alpha);
}

void StepHold(PropFadeEntry& e, GOBJ* obj) {
    // Placed before the countdown, so the frame on which the hold expires is still covered. A time
    // of 0 or less enters neither branch and never runs out.
    PlaceObjectModel(obj);
    if (e.time > gFrameMs) {
        e.time -= gFrameMs;
    } else if (e.time > 0) {
        e.time = 0;
        e.kind = PROPFADE_FREE;
    }
}

uint8_t Alpha(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

void PropFade_Start(int objectIndex, int direction, int start, int limit) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj || !obj->model) return;
    PropFadeEntry* e = FreeEntry();
    if (!e) return;
    const int8_t sign = static_cast<int8_t>(direction > 0 ? 1 : direction < 0 ? -1 : 0);
    *e = PropFadeEntry{PROPFADE_ALPHA, objectIndex, obj->tag, Alpha(start), sign, Alpha(limit), 1, 0};
    obj->model->fadeA = e->alpha;
}

void PropAnim_SetValue(int objectIndex, int ms) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj || !obj->model) return;
    for (PropFadeEntry& e : gPropFade)
        if (e.kind == PROPFADE_HOLD && e.object == objectIndex && e.tag == obj->tag) {
            e.time = ms;
            return;
        }
    if (PropFadeEntry* e = FreeEntry()) *e = PropFadeEntry{PROPFADE_HOLD, objectIndex, obj->tag, 0, 0, 0, 0, ms};
}

void PropFades_Update() {
    for (PropFadeEntry& e : gPropFade) {
        if (e.kind == PROPFADE_ALPHA) {
            GOBJ* obj = EntryObject(e);
            // StepFade clears the direction at the limit, so a finished fade keeps its entry until
            // the next update.
            if (e.direction == 0 || !obj)
                e.kind = PROPFADE_FREE;
            else
                StepFade(e, obj);
        } else if (e.kind == PROPFADE_HOLD) {
            if (GOBJ* obj = EntryObject(e))
                StepHold(e, obj);
            else
                e.kind = PROPFADE_FREE;
        }
    }
}

void PropFades_Reset() {
    for (PropFadeEntry& e : gPropFade) e = PropFadeEntry{};
}
