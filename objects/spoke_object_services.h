// Object, effect and treasure services the start-up and the spoke loader call whose full
// forms come with the world objects and effects. Least forms until then.
#pragma once

#include <cstdint>

struct GOBJ;

extern int32_t gSpellTarget;

void InitDecals();
void InitBoneEmitters();
void InitFireSwords();
void FreeDecals();
void FreeBoneEmitters();
void FreeFireSwords();
void InitSPELL_EFXLIST();
void EffectsSky_Init();
void InitEffects();
void EFXCACHE_Flush();
void DoneEFX();
void FreeEffects();
void ClearStormSpells();
void ClearMissiles();
// The world object at `index`, null when there is none.
GOBJ* WorldObject_Get(int index);
