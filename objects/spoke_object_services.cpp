#include "objects/spoke_object_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"
#include "world/sky.h"
#include "world/stars.h"

int32_t gSpellTarget = 0;

void InitDecals() {}
void InitBoneEmitters() {}
void InitFireSwords() {}
void FreeDecals() {}
void FreeBoneEmitters() {}
void FreeFireSwords() {}
void InitSPELL_EFXLIST() {}
void EffectsSky_Init() {
    ClearSkyGlobals();
    Sky_RandomDelay();
    Stars_Init();
}
void InitEffects() {}
void InitEmitterPresets() {}
void InitParticles() {}
void InitSPELL_PROPEFX() {}
void EFXCACHE_Flush() {}
void FreeObjectEmitters() {}
void DoneEFX() {}
void FreeEffects() {}
void ClearStormSpells() {}
GOBJ* WorldObject_Get(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }
