/*
 * Hands out a pointer into a world object's extension, or null for a bad index, an empty entry or
 * a non-item kind.
 */
#include "objects/label_object_services.h"

#include "objects/gobj.h"
#include "objects/object_ext.h"

const ItemInstance* ObjectExt_ItemInstance(int index) {
    if (index < 0 || index >= MAX_WORLDOBJECTS) return nullptr;
    const ObjectExt* ext = gTerrObjExt[index];
    return ext && ext->kind == OBJEXT_ITEM ? &ext->item : nullptr;
}
