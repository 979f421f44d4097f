/*
 * Small lookups and setters on props, attach points and world objects; an index out of range or an
 * empty table slot gives 0 or leaves everything as it was.
 */
#include "objects/script_object_services.h"

#include "characters/item_instance.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_ext.h"

// An entry's place is its attach code, so order and repeats matter: HelmBase stands at both 10 and
// 23.
const char* const gAttachPointNames[kAttachPointNames] = {
    "HandRBase",        "HandLBase",  "ShieldBase02", "ShieldBase01",   "SheathBase01",   "HolsterBase",
    "RifleBase01",      "EmitBase",   "NostrilBaseA", "NostrilBaseB",   "HelmBase",       "ShoulderRightBase",
    "ShoulderLeftBase", "BreathBase", "ShieldRBase",  "ShieldLBase",    "ShoulderRBase",  "ShoulderLBase",
    "UARBase",          "UALBase",    "GemBase",      "Bip01 R Hand01", "Bip01 R Hand02", "HelmBase",
    "Bip01 Spine2",     "Head2",      "Bip01 R Hand", "EyeBaseA"};

int PropRec_GetSound(int propRecord) {
    if (propRecord >= 0 && propRecord < MAX_PROPS && gPropRec[propRecord]) return gPropRec[propRecord]->sound;
    return 0;
}

void GOBJ_SetIgnoreTag(GOBJ* obj, int32_t tag) { obj->owner = tag; }

void ObjectExt_SetItemId(int index, int itemId) {
    if (index < 0 || index >= MAX_WORLDOBJECTS) return;
    ObjectExt* ext = gTerrObjExt[index];
    // Stored in 16 bits, so 70000 would be kept as 4464.
    if (ext && ext->kind == OBJEXT_ITEM) ext->item.itemId = static_cast<int16_t>(itemId);
}
