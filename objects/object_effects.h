// The visuals an object may carry: its weapon trail and its object emitter.
#pragma once

#include <cstdint>

struct GOBJ;

// Stops the weapon trail of an object that has one.
void StopWeaponTrail(GOBJ* obj);
// Releases the object emitter with that handle; -1 is ignored.
void ReleaseObjectEmitter(int16_t handle);
