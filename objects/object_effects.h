// The visuals an object may carry: its weapon trail and effect sprites.
#pragma once

#include <cstdint>

struct GOBJ;

// Stops the weapon trail of an object that has one.
void StopWeaponTrail(GOBJ* obj);

struct CardView;

// One random frame of an effect texture as a camera-facing quad.
void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha);
// Adds the weapon bone's position to the weapon's trail.
void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder);

// Starts a weapon trail on `weapon` as `wielder` swings it.
void StartWeaponTrail(GOBJ* weapon, GOBJ* wielder, int colour, int width);
