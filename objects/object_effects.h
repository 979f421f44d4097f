// The visuals an object may carry: its weapon trail and effect sprites.
#pragma once

#include <cstdint>

#include "objects/weapon_trails.h"

struct GOBJ;
struct CardView;

// One random frame of an effect texture as a camera-facing quad.
void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha);
