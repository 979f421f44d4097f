// Least form until weapon trails and object emitters exist: emitters are always visible,
// handles are only numbered, and the starts and draws are noted.
#include "objects/object_effects.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void ReleaseObjectEmitter(int16_t handle) {}

int IsObjectEmitterVisible(int16_t handle) { return handle >= 0 ? 1 : 0; }
void UpdateObjectEmitter(int16_t handle) { ServiceCall_Note("UpdateObjectEmitter(%d)", handle); }
void DrawObjectEmitter(GOBJ* obj, const CardView* view, int16_t handle) {
    ServiceCall_Note("DrawObjectEmitter(%d)", handle);
    (void)obj;
    (void)view;
}
void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha) {
    ServiceCall_Note("DrawEffectSprite(%d, %.0f, %d)", texture, width, alpha);
    (void)position;
    (void)view;
    (void)height;
}

namespace {
int16_t sNextEmitterHandle = 0;
}  // namespace


int16_t CreateObjectEmitter(int preset, const float* p, const float* direction, int tex0, int tex1, int tex2,
                            float scale, int emitting) {
    ServiceCall_Note("CreateObjectEmitter(%d, %g, %g, %g, %d, %d, %d, %g, %d)", preset, p[0], p[1], p[2], tex0, tex1,
                     tex2, scale, emitting);
    const int16_t handle = sNextEmitterHandle;
    sNextEmitterHandle = static_cast<int16_t>((sNextEmitterHandle + 1) & 0x7FFF);
    return handle;
}

void SetObjectEmitterOn(int16_t handle, int on) { ServiceCall_Note("SetObjectEmitterOn(%d, %d)", handle, on); }
void SetObjectEmitterHidden(int16_t handle, int shown) {
    ServiceCall_Note("SetObjectEmitterHidden(%d, %d)", handle, shown);
}
void AdvanceObjectEmitter(int16_t handle, float seconds) {
    ServiceCall_Note("AdvanceObjectEmitter(%d, %g)", handle, seconds);
}

void GetObjectEmitterState(int16_t handle, int* emitting, int* hidden) {
    *emitting = 0;
    *hidden = 0;
}
