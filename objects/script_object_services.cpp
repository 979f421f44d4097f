#include "objects/script_object_services.h"

#include <map>

#include "characters/item_instance.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_ext.h"
#include "shell/service_calls.h"

const char* const gAttachPointNames[kAttachPointNames] = {
    "HandRBase",        "HandLBase",  "ShieldBase02", "ShieldBase01",   "SheathBase01",   "HolsterBase",
    "RifleBase01",      "EmitBase",   "NostrilBaseA", "NostrilBaseB",   "HelmBase",       "ShoulderRightBase",
    "ShoulderLeftBase", "BreathBase", "ShieldRBase",  "ShieldLBase",    "ShoulderRBase",  "ShoulderLBase",
    "UARBase",          "UALBase",    "GemBase",      "Bip01 R Hand01", "Bip01 R Hand02", "HelmBase",
    "Bip01 Spine2",     "Head2",      "Bip01 R Hand", "EyeBaseA"};

namespace {
std::map<int, int>& PropSounds() {
    static std::map<int, int> sounds;
    return sounds;
}

int MakeItemObject(int itemRec, const float* point, const float* angles) {
    if (gNetState.running && !gNetState.isHost) return -1;
    for (int i = gFirstTerrObject < 0 ? 0 : gFirstTerrObject; i < MAX_WORLDOBJECTS - 1; ++i) {
        if (gTerrObj[i]) continue;
        GOBJ* obj = GOBJ_New();
        obj->kindCode = 4;
        obj->tag = OBJTAG_ITEM + i;
        for (int k = 0; k < 3; ++k) {
            obj->base[k] = point[k];
            obj->angles[k] = angles ? angles[k] : 0.0f;
        }
        GOBJ_SetPosition(obj, obj->base);
        gTerrObj[i] = obj;
        gTerrObjRecNo[i] = itemRec;
        if (i >= gTerrObjCount) gTerrObjCount = i + 1;
        return i;
    }
    return -1;
}
}  // namespace

int PUTITEM(int itemRec, const float* p, float lift, int spread, int flags, const ItemInstance* instance) {
    ServiceCall_Note("PUTITEM(%d, %g, %g, %g, %g, %d, %d)", itemRec, p[0], p[1], p[2], lift, spread, flags);
    float at[3] = {p[0], p[1] + lift, p[2]};
    return MakeItemObject(itemRec, at, nullptr);
}

int CreateWorldItem(int itemRec, const float* p, const float* a, int mark) {
    ServiceCall_Note("CreateWorldItem(%d, %g, %g, %g, %g, %g, %g, %d)", itemRec, p[0], p[1], p[2], a[0], a[1], a[2],
                     mark);
    int index = MakeItemObject(itemRec, p, a);
    if (index >= 0 && mark) gTerrObj[index]->flags |= GOBJF_MARKED;
    return index;
}

void SetPropAnim(int index, int code, int broadcast, float speed) {
    ServiceCall_Note("SetPropAnim(%d, %d, %d, %g)", index, code, broadcast, speed);
}

void OpenPropModel(int index, int announce) { ServiceCall_Note("OpenPropModel(%d, %d)", index, announce); }

void GetObjectEmitterPos(int handle, float* out) { out[0] = out[1] = out[2] = 0.0f; }

void MoveObjectEmitter(int handle, const float* p) {
    ServiceCall_Note("MoveObjectEmitter(%d, %g, %g, %g)", handle, p[0], p[1], p[2]);
}

int PropRec_GetSound(int propRecord) {
    if (propRecord >= 0 && propRecord < MAX_PROPS && gPropRec[propRecord]) return gPropRec[propRecord]->sound;
    auto it = PropSounds().find(propRecord);
    return it == PropSounds().end() ? 0 : it->second;
}

void PropRec_SetSoundForTest(int propRecord, int sound) { PropSounds()[propRecord] = sound; }

void GOBJ_SetIgnoreTag(GOBJ* obj, int32_t tag) { ServiceCall_Note("GOBJ_SetIgnoreTag(%d, %d)", obj->tag, tag); }

void DestroyTerrObject(int index) {
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return;
    GOBJ_Free(gTerrObj[index]);
    gTerrObj[index] = nullptr;
    gTerrObjRecNo[index] = 0;
    FreeIfSet(gTerrObjExt[index]);
    gTerrObjExt[index] = nullptr;
}

void ObjectExt_SetItemId(int index, int itemId) {
    if (index < 0 || index >= MAX_WORLDOBJECTS) return;
    ObjectExt* ext = gTerrObjExt[index];
    if (ext && ext->kind == OBJEXT_ITEM) ext->item.itemId = static_cast<int16_t>(itemId);
}
