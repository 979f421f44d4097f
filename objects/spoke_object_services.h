// Object, effect and treasure services the start-up and the spoke loader call whose full
// forms come with the world objects and effects. Least forms until then.
#pragma once

#include <cstdint>

#include "objects/bone_emitters.h"
#include "objects/creature_decals.h"
#include "objects/fire_swords.h"

struct GOBJ;

extern int32_t gSpellTarget;

void InitSPELL_EFXLIST();
void EffectsSky_Init();
void InitEffects();
void InitEmitterPresets();
void InitParticles();
void InitSPELL_PROPEFX();
void EFXCACHE_Flush();
void FreeObjectEmitters();
void DoneEFX();
void FreeEffects();
void ClearStormSpells();
void ClearMissiles();
// The world object at `index`, null when there is none.
GOBJ* WorldObject_Get(int index);
