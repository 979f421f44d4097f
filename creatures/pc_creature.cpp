// A hero's creature row: made from its hero record, and the values both keep copied between
// the two.
#include <cstring>

#include "characters/pc_breath.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_lifecycle_local.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/pc_body_textures.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/message_packs.h"

namespace {

constexpr float kPCHeight = 1556.0f;
// A hero's body has no monster record to size it: it keeps the collision size the movement,
// the follow camera and the placement are tuned for.
constexpr float kPCBodyRadius = 128.0f;
constexpr float kPCBodyHalfHeight = 384.0f;
constexpr int kMaxAirAttribute = 4;

bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }

// A row made anew has no fighting set loaded and no body part painted: its first equipment
// pass loads the one and paints the others. A model of an earlier stay was unloaded with all
// that was loaded and painted on it; one still loaded drops the set it holds (the row's body,
// with the controls that played it, is freed before this).
void ForgetPCLook(int row) {
    const int index = 2 * row + 1;
    if (gPCWeaponStyle[row] != -1 && gModelInfoDefined[index])
        ChangePCWeaponStyleAnims(index, gPCModelKind[row], gPCWeaponStyle[row], -1);
    gPCWeaponStyle[row] = -1;
    for (int32_t& set : gPCArmourTextureSet[row]) set = -1;
    for (int32_t& key : gPCHeadTextureKeys[row]) key = -1;
}

// The record's equipment totals 0..5 as the row keeps them: totals 2 and 3 change places.
constexpr int kBonusTotalOfRecord[6] = {0, 1, 3, 2, 4, 5};

}  // namespace

int GetPCModelKind(int row) { return PartyRow(row) ? gPCData[row].modelKind : 0; }

void LoadPCAttributes(int row) {
    if (!PartyRow(row)) return;
    MonsterData& m = Monster[row];
    const PCRecord& p = gPCData[row];
    m.hitPoints = p.hitPoints;
    m.maxHitPoints = p.maxHitPoints;
    m.mana = p.mana;
    m.maxMana = p.maxMana;
    m.ackWord = p.ackWord;
    m.combatValues[0] = p.derived1Copy;
    m.combatValues[1] = p.derived2Copy;
    m.combatValues[2] = p.armourTotal;
    m.combatValues[3] = p.shieldArmour;
    for (int i = 0; i < 6; ++i) m.bonusTotals[i] = p.bonusTotals[kBonusTotalOfRecord[i]];
    m.lifeState = p.lifeState;
    for (int i = 0; i < kMonsterStatuses; ++i) m.statuses[i].value = p.statuses[i];
    m.poisonTimer = p.poisonTimer;
    m.actionDelay = p.creationSpeed;
    for (int i = 0; i < 6; ++i) {
        m.attributes[i] = p.attributes[i][0];
        m.resistances[i] = p.resistances[i][1];
    }
    m.manaRegen = 0.0f;
}

void StorePCAttributes(int row) {
    if (!PartyRow(row)) return;
    const MonsterData& m = Monster[row];
    PCRecord& p = gPCData[row];
    p.hitPoints = m.hitPoints;
    p.maxHitPoints = m.maxHitPoints;
    p.mana = m.mana;
    p.maxMana = m.maxMana;
    p.ackWord = m.ackWord;
    p.derived1Copy = m.combatValues[0];
    p.derived2Copy = m.combatValues[1];
    p.armourTotal = m.combatValues[2];
    p.shieldArmour = m.combatValues[3];
    for (int i = 0; i < 6; ++i) p.bonusTotals[kBonusTotalOfRecord[i]] = m.bonusTotals[i];
    p.lifeState = m.lifeState;
    for (int i = 0; i < kMonsterStatuses; ++i) p.statuses[i] = m.statuses[i].value;
    p.poisonTimer = m.poisonTimer;
}

void InitPCMonster(int row) {
    if (!PartyRow(row)) return;
    MonsterData& m = Monster[row];
    const PCRecord& p = gPCData[row];
    Lifecycle_ResetRowWords(m);
    m.monsterNumber = 0;
    m.height = kPCHeight;
    m.walkSpeed = static_cast<float>(p.movementRate);
    LoadPCAttributes(row);
    m.experienceValue = 0;
    m.maxAir = Creature_CalcMaxAir(row, p.attributes[kMaxAirAttribute][0]);
    Creature_RefillAir(row);
    m.liquidFlags = 0;
    m.npcNumber = 0;
    m.npc = nullptr;
    std::memset(m.position, 0, sizeof m.position);
    std::memset(m.angles, 0, sizeof m.angles);
    UpdateMonsterMatrix(row);
    if (m.obj) {
        std::memcpy(m.obj->base, m.position, sizeof m.obj->base);
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    Lifecycle_ResetMotionWords(m);
    const bool dead = m.lifeState >= LIFE_DEAD;
    m.bodyState = dead ? BODY_DEAD : BODY_NORMAL;
    m.actionState = dead ? ACTION_DEAD : ACTION_FREE;
    PC_RecalcEquipment(row, 0);
    m.liquidFlags = 0;
}

void InitPCMonsterSlot(int row) {
    if (!PartyRow(row)) return;
    MonsterData& m = Monster[row];
    gPCUseTimer[row] = 0;
    // A body already there (a hero placed again, an earlier stay's) is freed with what hangs
    // on it, not forgotten.
    if (m.obj) Lifecycle_FreeBody(row);
    ForgetPCLook(row);
    m = MonsterData{};
    CreateMonsterModel(row, GetPCModelKind(row));
    if (m.obj) {
        m.obj->radius = kPCBodyRadius;
        m.obj->halfHeight = kPCBodyHalfHeight;
        GOBJ_CalcBoundRadius(m.obj);
    }
    InitPCMonster(row);
    AssignPCBanner(row);
    PCTalk_Load(row);
    m.inUse = 1;
}
