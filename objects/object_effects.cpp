// Least form until weapon trails and object emitters exist.
#include "objects/object_effects.h"

#include "objects/gobj.h"

void StopWeaponTrail(GOBJ* obj) { obj->trail = nullptr; }
void ReleaseObjectEmitter(int16_t handle) {}
