// The visuals an object may carry: its weapon trail and its object emitter.
#pragma once

#include <cstdint>

#include "objects/weapon_trails.h"

struct GOBJ;

// Shows or hides an object emitter, and runs a new one ahead (least forms until the object
// emitters land: the calls are noted).
void SetObjectEmitterHidden(int16_t handle, int shown);
void AdvanceObjectEmitter(int16_t handle, float seconds);
// Releases the object emitter with that handle; -1 is ignored.
void ReleaseObjectEmitter(int16_t handle);

struct CardView;

// 1 when the emitter slot is in use and not hidden.
int IsObjectEmitterVisible(int16_t handle);
// Advances one object emitter for this frame.
void UpdateObjectEmitter(int16_t handle);
void DrawObjectEmitter(GOBJ* obj, const CardView* view, int16_t handle);
// One random frame of an effect texture as a camera-facing quad.
void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha);
// Makes an object emitter: preset, place, direction, up to three textures (-1 none), scale and
// whether it emits at once. Returns its handle.
int16_t CreateObjectEmitter(int preset, const float* point, const float* direction, int texture1, int texture2,
                            int texture3, float scale, int emitting);
// Switches an object emitter on or off.
void SetObjectEmitterOn(int16_t handle, int on);
// Whether the object emitter emits and whether it is hidden (least form until the object
// emitters land: neither).
void GetObjectEmitterState(int16_t handle, int* emitting, int* hidden);
