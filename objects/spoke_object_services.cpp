/*
 * Holds the shared spell target and a bounds-checked world object lookup.
 */
#include "objects/spoke_object_services.h"

#include "objects/gobj.h"

int32_t gSpellTarget = 0;

GOBJ* WorldObject_Get(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }
