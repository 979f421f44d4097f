// Least forms of the creature lifecycle services (see creature_lifecycle.h); the creature
// lifecycle and equipment visuals replace them.
#include "creatures/creature_lifecycle.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/creature_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/service_calls.h"

int32_t gReviveItemRule;

namespace {
constexpr int kAppearanceRecordOffset = 320;

void FreeBody(MonsterData& m) {
    if (!m.obj) return;
    OLIST_Unlink(m.obj);
    GOBJ_Free(m.obj);
    m.obj = nullptr;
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

int GetMonRecKind(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].rec) return 0;
    return Monster[row].rec->data.modelKind;
}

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
}

void InitMonsterFromMonRec(int row, const float* position, const float* angles, int monster, int variant) {
    ServiceCall_Note("InitMonsterFromMonRec(%d, %g, %g, %g, %d, %d)", row, position[0], position[1], position[2],
                     monster, variant);
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.rec = FindMonRec(monster);
    m.npcNumber = m.rec ? m.rec->data.npcNumber : 0;
    m.monsterNumber = static_cast<int16_t>(monster);
    m.variant = static_cast<int16_t>(variant);
    std::memcpy(m.position, position, sizeof m.position);
    std::memcpy(m.angles, angles, sizeof m.angles);
    UpdateMonsterMatrix(row);
}

void RemoveMonster(int row) {
    ServiceCall_Note("RemoveMonster(%d)", row);
    if (!Monster_RowInTable(row)) return;
    FreeBody(Monster[row]);
    Monster[row] = MonsterData{};
    NetMsg_MONCLEAR(row);
}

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

void StorePCAttributes(int row) { ServiceCall_Note("StorePCAttributes(%d)", row); }
void LoadPCAttributes(int row) { ServiceCall_Note("LoadPCAttributes(%d)", row); }
