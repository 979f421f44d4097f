// The visuals an object may carry: its weapon trail and its object emitter.
#pragma once

#include <cstdint>

struct GOBJ;

// Stops the weapon trail of an object that has one.
void StopWeaponTrail(GOBJ* obj);
// The object emitters props and items carry. Least forms until the object emitters land:
// creation is noted and hands out the next handle; the others note the call.
int16_t CreateObjectEmitter(int preset, const float* position, const float* direction, int tex0, int tex1, int tex2,
                            float scale, int emitting);
void SetObjectEmitterOn(int16_t handle, int on);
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
// Adds the weapon bone's position to the weapon's trail.
void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder);

// Starts a weapon trail on `weapon` as `wielder` swings it.
void StartWeaponTrail(GOBJ* weapon, GOBJ* wielder, int colour, int width);
// Whether the object emitter emits and whether it is hidden (least form until the object
// emitters land: neither).
void GetObjectEmitterState(int16_t handle, int* emitting, int* hidden);
