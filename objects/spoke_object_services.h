// The object and effect services the start-up and the spoke loader call, in one include:
// the effect, emitter and missile tables, the world object lookup and the spell target.
#pragma once

#include <cstdint>

#include "objects/bone_emitters.h"
#include "objects/creature_decals.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "objects/efx_cache.h"
#include "objects/effects.h"

struct GOBJ;

extern int32_t gSpellTarget;

// The world object at `index`, null when there is none.
GOBJ* WorldObject_Get(int index);
