// Object services the event code uses: the attach point names, the prop record's sound, the
// item id of a world item, and the ignore tag of an object.
#pragma once

#include <cstdint>

#include "objects/object_use.h"    // OpenPropModel
#include "objects/world_items.h"  // PUTITEM, CreateWorldItem, DestroyTerrObject
#include "render/light_grid.h"    // AddColorLight

struct GOBJ;
struct ItemInstance;

constexpr int kAttachPointNames = 28;
// Bone names of the attach points, by attach code.
extern const char* const gAttachPointNames[kAttachPointNames];

// The sound of a prop record (0 for none, or for a record not loaded).
int PropRec_GetSound(int propRecord);
// The object ignores collisions with the object of `tag` (0 clears): the tag is kept as the
// object's owner, which the entity sweep skips.
void GOBJ_SetIgnoreTag(GOBJ* obj, int32_t tag);
// Changes the item id kept in the item-instance extension of world object `index`, if any.
void ObjectExt_SetItemId(int index, int itemId);
