#include "objects/spoke_object_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

int32_t gSpellTarget = 0;

void InitDecals() {}
void InitBoneEmitters() {}
void InitFireSwords() {}
void FreeDecals() {}
void FreeBoneEmitters() {}
void FreeFireSwords() {}
void ClearStormSpells() {}
GOBJ* WorldObject_Get(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }
