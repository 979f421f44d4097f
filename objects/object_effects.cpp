// Least form until weapon trails and object emitters exist: emitters are always visible
// and the draws are noted.
#include "objects/object_effects.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void StopWeaponTrail(GOBJ* obj) { obj->trail = nullptr; }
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
void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder) {
    ServiceCall_Note("AddWeaponTrailPoint()");
    (void)weapon;
    (void)wielder;
}
