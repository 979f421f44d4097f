// Least forms of services the creature lifecycle and the creature messages call whose full
// forms come with the creature appearance, the equipment visuals and the mount work: a body
// is a game object with the kind's model (a hero's from its race and sex), and rebuilding
// the visuals only notes its call.
#include "creatures/creature_lifecycle.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/creature_messages.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "render/card_device.h"
#include "render/model_manager.h"
#include "shell/service_calls.h"

int32_t gReviveItemRule;
ZEMModel* gPCModels[kPartyRows][2];
int32_t gPCModelKind[kPartyRows];
int32_t gBannerHolder[8];
int32_t gBannerOwner[8];

namespace {
constexpr int kAppearanceRecordOffset = 320;

void FreeBody(MonsterData& m) {
    if (!m.obj) return;
    OLIST_Unlink(m.obj);
    GOBJ_Free(m.obj);
    m.obj = nullptr;
}

constexpr float kPCRadius = 128.0f;
constexpr float kPCHalfHeight = 384.0f;

// The player body of a race and sex: model file, idle animation and scale.
struct PCBody {
    const char* file;
    const char* idle;
    float scale;
};
PCBody BodyFor(int race, int sex) {
    static const PCBody kMale[8] = {{"PCHM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCUM_basemodel_pants.gr2", "PCUM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCDM_basemodel_pants.gr2", "PCDM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCWM_basemodel_pants.gr2", "PCWM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCEM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCDT_basemodel_pants.gr2", "PCDT_Idle_DEFAULT.gr2", 5.0f},
                                    {"PCZM_basemodel_pants.gr2", "PCZM_Idle_DEFAULT.gr2", 6.9f},
                                    {"PCHM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f}};
    if (race < 0 || race >= 8) race = 0;
    if (sex == 1 && race == 0) return {"PCHF_basemodel.gr2", "PCHF_Idle_DEFAULT.gr2", 7.2f};
    if (sex == 1 && race == 4) return {"PCEF_basemodel.gr2", "PCHF_Idle_DEFAULT.gr2", 7.2f};
    return kMale[race];
}

// Heroes are drawn only with a card; their body is chosen by race and sex.
void LoadPCBody(int row, GOBJ* obj) {
    obj->radius = kPCRadius;
    obj->halfHeight = kPCHalfHeight;
    GOBJ_CalcBoundRadius(obj);
    if (!Card_Device()) return;
    const PCBody body = BodyFor(gPCData[row].race, gPCData[row].sex);
    const int index = kModelInfoPCFirst + 2 * row;
    if (!ModelInfoTable[index].file) {
        ModelInfo_SetModel(index, body.file, body.scale);
        SetZEMModelAnimInfo(&ModelInfoTable[index], 0, body.idle);
    }
    obj->model = LoadGrannyModel(index, obj->tag, 0);
    gModelInfoDefined[index] = 1;
    gPCModels[row][0] = obj->model;
}

// A monster's body takes its size from the record and the kind's model.
void LoadMonsterBody(const MonsterData& m, int row, int kind, GOBJ* obj) {
    if (m.rec) {
        const MonRecData& r = m.rec->data;
        if (r.collisionRadius != 0) obj->radius = r.collisionRadius < 0 ? 0.0f : static_cast<float>(r.collisionRadius);
        if (r.height > 0) obj->halfHeight = static_cast<float>(r.height / 2);
        if (r.recordFlags & MONREC_HIDDEN) obj->visible = 0;
        if (r.recordFlags & MONREC_OBJ_FLAG20) obj->flags |= GOBJF_NOPICK;
        GOBJ_CalcBoundRadius(obj);
    }
    if (!Card_Device()) return;
    obj->model = LoadMonsterModel(CreatureModelIndex(kind), kind, OBJTAG_MONSTER + row, 0);
}

void MarkEquipped(int row, int itemId, bool equipped) {
    if (!Monster_RowInTable(row)) return;
    for (ItemInstance& item : Monster[row].items) {
        if (item.itemId != itemId) continue;
        if (equipped)
            item.flags |= INST_EQUIPPED;
        else
            item.flags &= static_cast<uint16_t>(~INST_EQUIPPED);
        return;
    }
}
}  // namespace

uint8_t MonRec_AppearanceByte(const MonRec* rec) {
    if (!rec) return 0;
    return reinterpret_cast<const uint8_t*>(&rec->data)[kAppearanceRecordOffset];
}

void CreateMonsterModel(int row, int kind) {
    ServiceCall_Note("CreateMonsterModel(%d, %d)", row, kind);
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    FreeBody(m);
    m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER + row;
    m.obj->kindCode = 1;
    m.modelKind = static_cast<int16_t>(kind);
    m.inUse = 1;
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    if (row < kPartyRows) {
        gPCModelKind[row] = kind;
        LoadPCBody(row, m.obj);
    } else {
        LoadMonsterBody(m, row, kind, m.obj);
    }
}

void UnloadMonsterModel(int row) {
    if (!Monster_RowInTable(row)) return;
    GOBJ_Free(Monster[row].obj);
    Monster[row].obj = nullptr;
}

void DetachCreatureAttachments(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return;
    DetachAllItems(row);
    if (row < kPartyRows) UnloadPCAttachModels(row);
}

int GetShoulderAttachCode(int kind, int right) {
    const bool playerStyle = IsPlayerModelKind(kind);
    return playerStyle ? (right ? 16 : 17) : (right ? 11 : 12);
}

void AssignPCBanner(int row) { ServiceCall_Note("AssignPCBanner(%d)", row); }

void DeactivateMonster(int row) {
    ServiceCall_Note("DeactivateMonster(%d)", row);
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.flags |= MONF_INACTIVE;
    if (m.obj) OLIST_Unlink(m.obj);
    NetMsg_MONVANREM(row);
}

void EquipMonsterItem(int row, int itemId) {
    ServiceCall_Note("EquipMonsterItem(%d, %d)", row, itemId);
    MarkEquipped(row, itemId, true);
    NetMsg_MONEQUIP(row, static_cast<int16_t>(itemId), 1);
}

void UnequipMonsterItem(int row, int itemId) {
    ServiceCall_Note("UnequipMonsterItem(%d, %d)", row, itemId);
    MarkEquipped(row, itemId, false);
    NetMsg_MONEQUIP(row, static_cast<int16_t>(itemId), 0);
}

void SetMonsterEquipmentVisuals(int row) { ServiceCall_Note("SetMonsterEquipmentVisuals(%d)", row); }

void MoveMountRiders(int row, int mountIndex) { ServiceCall_Note("MoveMountRiders(%d, %d)", row, mountIndex); }
