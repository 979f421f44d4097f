// Object, effect and treasure services the start-up and the spoke loader call whose full
// forms come with the world objects and effects. Least forms until then.
#pragma once

#include <cstdint>

#include "objects/bone_emitters.h"
#include "objects/creature_decals.h"
#include "objects/fire_swords.h"
#include "objects/efx_cache.h"
#include "objects/effects.h"

struct GOBJ;

extern int32_t gSpellTarget;

void ClearMissiles();
// The world object at `index`, null when there is none.
GOBJ* WorldObject_Get(int index);
