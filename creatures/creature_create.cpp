// Monster and NPC rows made from their monster record: creation, re-creation in place, the
// rolled values scaled by the difficulty, and the carried items and loot.
#include <cstring>
#include <initializer_list>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_breath.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_lifecycle_local.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/treasure.h"
#include "render/model_manager.h"
#include "script/active_npcs.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"

namespace {

// Hit points end up in an int16_t, whose top is 32767. A replaced roll is at most 32000 + 499 =
// 32499, which stays under this limit.
constexpr int kMaxHitPoints = 32500;  // a roll at or above it becomes 32000 + a value below 500
constexpr int kMaxSlotType = 15;      // equipment slot types 1..15
constexpr int kLastCarriedSlot = kCarriedRolled - 1;
constexpr uint16_t kInstFromEquipment = 0x1;
constexpr uint16_t kInstFromSecondTable = 0x40;
constexpr int kPosingKind = 35;  // the kind that poses by its creation variant
constexpr float kAlertRadiusTerrain = 8192.0f;
constexpr float kAlertRadiusIndoors = 4096.0f;
constexpr int kFirstIndoorSpoke = 4;
constexpr float kSunkBelow = 512.0f;  // a dormant-on-request body waits this far under the ground

int WholePart(double v) { return static_cast<int>(v); }

// Puts one item into the carried slots: a quest item takes slot 9 when the slots are full,
// anything else is dropped there. Returns the next slot.
int PutCarried(MonsterData& m, int slot, int itemId, uint16_t instanceFlags) {
    if (slot > kLastCarriedSlot) {
        // With the slots full, an ordinary item leaves `slot` unchanged. A quest item overwrites
        // the last slot and returns the same full value, so a second quest item would replace the
        // first.
        if (!(Item_Def(itemId).flags & ITEM_QUEST)) return slot;
        slot = kLastCarriedSlot;
    }
    Item_InitInstance(itemId, &m.items[slot]);
    // Added to the flags Item_InitInstance left, not written over them.
    m.items[slot].flags |= instanceFlags;
    return slot + 1;
}

void ClearState(MonsterData& m) {
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
}

// The difficulty's effect on a record's values (records of ambient creatures keep theirs).
void ScaleByDifficulty(MonsterData& m, const MonRecData& r) {
    const double scale = gDifficultyScale;
    if (r.recordFlags & MONREC_AMBIENT) return;
    // A scale of 1.5 gives 5.5, cut to a gain of 5; a scale of 0.75 gives -2.0, so the values drop
    // by 2.
    const int gain = WholePart((scale - 1.0) * 10.0 + 0.5);
    // The fourth combat value is not a record value (it starts at 0) and is left out.
    for (int i = 0; i < 3; ++i) m.combatValues[i] = static_cast<int16_t>(m.combatValues[i] + gain);
    const double delay = m.actionDelay;
    // Half of the difference in scale reaches the delay: at 1.5 a delay of 1000 loses 250 and
    // becomes 750, and at 0.5 it gains 250 and becomes 1250.
    if (scale > 1.0) m.actionDelay -= WholePart((scale - 1.0) * delay * 0.5 + 0.5);
    if (scale < 1.0) m.actionDelay += WholePart((1.0 - scale) * delay * 0.5 + 0.5);
    if (scale > 1.0) {
        // A quarter of the difference goes into experience, so 200 points at scale 1.5 become 225.
        // Easier scales lower neither experience nor speed.
        m.experienceValue += WholePart((scale - 1.0) * m.experienceValue * 0.25 + 0.5);
        // Without this test the added 0.5 would give a creature with walk speed 0 some speed.
        if (m.walkSpeed > 0.0f)
            m.walkSpeed = static_cast<float>(m.walkSpeed + (scale - 1.0) * m.walkSpeed * 0.25 + 0.5);
    }
}

// Starts from zero and leaves the row alone; the caller adds the result after the row's flags were
// cleared. The rules add up: an ambient record of type 12 comes out ambient, peaceful and
// invulnerable.
uint32_t FlagsFromRecord(const MonRecData& r) {
    uint32_t flags = 0;
    if (r.recordFlags & MONREC_FLAG_400000) flags |= MONF_RECORD_400000;
    if (r.recordFlags & MONREC_AMBIENT) flags |= MONF_AMBIENT | MONF_PEACEFUL;
    if (r.creatureType == 5) flags |= MONF_INVULNERABLE | MONF_PEACEFUL;
    if (r.creatureType == 12) flags |= MONF_INVULNERABLE;
    if (r.creatureType == 14) flags |= MONF_PEACEFUL;
    if (r.recordFlags & MONREC_CAN_FLY) flags |= MONF_CAN_FLY;
    if (r.recordFlags & MONREC_KEEPS_HEIGHT) flags |= MONF_KEEPS_HEIGHT;
    return flags;
}

// Links the body at the row's position, dropped to the floor unless `keepHeight`.
void PlaceBody(MonsterData& m, bool keepHeight) {
    // The drop changes the row's own position, so row and body share the same floor point. Without
    // a world grid the given height stands.
    if (!keepHeight && gWorldGrid) DropPointToFloor(gWorldGrid, m.position, 0.0f);
    GOBJ* obj = m.obj;
    if (!obj) return;
    // Listed first: a position outside the grid is fatal before the body claims it, so the
    // body never stands where no cell holds it.
    ADDOLIST(obj, m.position);
    std::memcpy(obj->base, m.position, sizeof obj->base);
    std::memcpy(obj->angles, m.angles, sizeof obj->angles);
    // The matrix is built from the object's angles, so they must be copied in first.
    GOBJ_SetMatrixFromAngles(obj);
    GOBJ_SetPosition(obj, m.position);
}

void RollCarriedItems(int row) {
    MonsterData& m = Monster[row];
    // Re-creation reuses the row and PutCarried fills from slot 0 upward, so old items would
    // otherwise remain behind a shorter new roll.
    std::memset(m.items, 0, sizeof(ItemInstance) * kCarriedRolled);
    int16_t ids[kMonEquipEntries];
    const int count = RollMonRecItems(m.rec, ids);
    // The inner call places the equipment first and returns the next slot, where the loot
    // continues: after three equipment items the loot starts at slot 3.
    RollMonsterLoot(row, PutItemsOnMonster(row, count, ids));
}

void MakeDormant(MonsterData& m) {
    m.bodyState = BODY_DORMANT;
    m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
}

// Whether a dormant-on-request creation is honoured for this record here.
bool DormantHonoured(const MonRecData& r, int flags) {
    if (!(flags & CREATE_DORMANT_REQUEST) || !(r.recordFlags & MONREC_DORMANT)) return false;
    // Without CREATE_DORMANT_ANYWHERE the request counts only in a spoke with terrain. When it is
    // refused, the creature starts awake unless CREATE_DORMANT itself was passed too.
    return (flags & CREATE_DORMANT_ANYWHERE) || gSpokeHasTerrain;
}

void ApplyCreationFlags(int row, const MonRecData& r, int flags) {
    MonsterData& m = Monster[row];
    if (DormantHonoured(r, flags)) {
        // Changes only the local copy, so the shared dormant step below handles the honoured
        // request as well.
        flags |= CREATE_DORMANT;
        const float half = m.obj ? m.obj->halfHeight : 0.0f;
        // A body with half height 40 gets -(80) - 512 = -592, which puts its top the full 512
        // under the ground. Without a body the offset is just -512.
        m.modelOffset[1] = -(2.0f * half) - kSunkBelow;
        m.flags |= MONF_SUNK;
        // The body stays inactive until something turns it on again, as RecreateMonster does.
        if (m.obj) m.obj->active = 0;
        // Only the machine with world authority registers the alert, so the others do not add one
        // of their own.
        if (!(flags & CREATE_NO_ALERT) && Net_HasWorldAuthority())
            AddMonsterAlert(row, gSpokeNumber < kFirstIndoorSpoke ? kAlertRadiusTerrain : kAlertRadiusIndoors);
    }
    if (flags & CREATE_DORMANT) MakeDormant(m);
    if (flags & CREATE_FADE_IN) SetMonsterTint(row, -1, 255, 0, 0);
    // Handled after dormancy, so a creation with both flags ends up dead, not dormant.
    if (flags & CREATE_DEAD) {
        m.bodyState = m.actionState = BODY_DEAD;
        m.moveState = m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
        m.hitPoints = 0;
        m.lifeState = LIFE_DEAD;
    }
}

void ActivateNPC(int row) {
    const int entry = gActiveNPCCount;
    // The check fires one entry early, so the last place of the table is never filled: a limit of
    // 10 would allow nine NPCs.
    if (entry + 1 >= kMaxActiveNPCs) FatalError("ZORN4: *ERROR* MAX_ACTIVENPC Exceeded!");
    gActiveNPCs[entry] = row;
    // The count is raised before NPC_Activate runs, so the new entry is already part of the list
    // by then.
    gActiveNPCCount = entry + 1;
    NPC_Activate(row, entry);
}

}  // namespace

// Leaves the record, body object, carried items and NPC pointer alone, which is what lets
// RecreateMonster reuse a row in place. It wipes all the flags, so flags from the record must be
// added afterwards.
void Lifecycle_ResetRowWords(MonsterData& m) {
    m.flags = 0;
    m.maneuverBits = 0;
    m.netHeading = 0;
    std::memset(m.modelOffset, 0, sizeof m.modelOffset);
    m.holdStill = m.maneuverCooldown = m.blockingTime = m.fleeTime = 0;
    m.knockBack = KnockBackState{};
    m.noRun = m.jumpCooldown = 0;
    m.fireSword = -1;
    m.comboCode = 0;
    m.comboDelay = m.comboWindow = m.finisherCode = m.finisherWindow = 0;
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    m.corpseTimer[0] = m.corpseTimer[1] = 0;
    m.tintLevel = 0;
    m.tintDirection = 0;
    m.tintLimit = 0;
    m.tintStart = 0;
    m.tintClock = 0;
    m.riddenMount = -1;
    m.mountIndex = -1;
    std::memset(m.conditions, 0, sizeof m.conditions);
    m.hurtCooldown = 0;
    m.spellRecovery = m.spellRecoveryLeft = 0;
    m.castHold = m.castHoldLeft = 0;
    m.contactTarget = -1;
    m.magicShield = 0;
    m.lootLeft = 0;
    std::memset(m.targetingMods, 0, sizeof m.targetingMods);
    m.conditionMask = 0;
}

// Reads the walk speed, the position and the body, so all three must be set before the call;
// InitMonsterFromMonRec therefore calls it near its end.
void Lifecycle_ResetMotionWords(MonsterData& m) {
    ClearState(m);
    // A walk speed of 10 gives a current speed of 320.
    m.currentSpeed = m.walkSpeed * 32.0f;
    m.actionAnimCode = m.stateAnimCode = -1;
    // No target is -1, because 0 is a party row.
    m.targetRow = -1;
    m.engaged = 0;
    m.actionValue = 0;
    m.blockingTag = m.blockedTime = 0;
    m.planTimer = 0;
    m.path = PathAIRecord{};
    // The destination starts at the creature's own place, raised to the middle of the body: at
    // height 100 with half height 40 it is 140.
    const float half = m.obj ? m.obj->halfHeight : 0.0f;
    m.destination[0] = m.position[0];
    m.destination[1] = m.position[1] + half;
    m.destination[2] = m.position[2];
}

void InitMonsterFromMonRec(int row, const float* position, const float* angles, int monster, int variant) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // CreateMonster has loaded the record by now, so this load serves only a row that arrives
    // without one.
    if (!m.rec) m.rec = LoadMonRec(monster);
    const MonRecData& r = m.rec->data;

    m.monsterNumber = static_cast<int16_t>(monster);
    m.variant = static_cast<int16_t>(variant);
    Lifecycle_ResetRowWords(m);
    // Taken from the body, which is why CreateMonster makes the model before calling this.
    m.height = m.obj ? 2.0f * m.obj->halfHeight : 0.0f;
    // A re-created row keeps its model instances, so a fade value from its earlier use has to be
    // cleared on each of them.
    if (m.obj)
        for (ZEMModel* instance : {m.obj->model, m.obj->closedModel, m.obj->openModel, m.obj->extraModel})
            if (instance) instance->fadeA = 0;

    m.walkSpeed = static_cast<float>(r.walkSpeed);
    for (int i = 0; i < 6; ++i) {
        // Level 20 gives 20 / 4 + 10 = 15 plus a roll of 0 to 2, so each attribute lands between
        // 15 and 17 on its own roll.
        m.attributes[i] = static_cast<int16_t>(r.level / 4 + 10 + static_cast<int>(Rand_Below(3)));
        m.resistances[i] = r.resistances[i];
    }

    int h = RollDice(r.level, r.hitDieSides, r.hitDieBonus);
    if (h >= kMaxHitPoints) h = 32000 + static_cast<int>(Rand_Below(500));
    if (gDifficultyScale > 1.0f && !(r.recordFlags & MONREC_AMBIENT)) {
        // At scale 1.5 a roll of 1000 gains 250 and becomes 1250. Scales of 1.0 and below leave
        // the roll alone, and the cap after it keeps the sum within int16_t.
        h += WholePart((gDifficultyScale - 1.0) * h * 0.5 + 0.5);
        if (h > kMaxHitPoints) h = kMaxHitPoints;
    }
    m.hitPoints = m.maxHitPoints = static_cast<int16_t>(h);

    m.mana = m.maxMana = static_cast<int16_t>(r.level * 100);
    m.manaRegen = 0.0f;
    m.ackWord = 0;
    m.combatValues[0] = r.combatValue1;
    m.combatValues[1] = r.combatValue2;
    m.combatValues[2] = r.baseArmour;
    m.combatValues[3] = 0;
    std::memset(m.bonusTotals, 0, sizeof m.bonusTotals);
    m.actionDelay = r.actionDelay;
    m.extraDelay = 0;
    m.experienceValue = r.experience;
    // Runs after the speed, combat values, delay and experience were copied from the record.
    // Because they are copied afresh each time, re-creating a row does not scale them twice.
    ScaleByDifficulty(m, r);

    m.maxAir = Creature_CalcMaxAir(row, 2 * r.breath);
    // Follows the new maximum, since the refill goes up to it.
    Creature_RefillAir(row);
    m.lifeState = LIFE_ACTIVE;

    m.flags |= FlagsFromRecord(r);
    std::memset(m.statuses, 0, sizeof m.statuses);
    m.npcNumber = r.npcNumber;
    m.npc = nullptr;
    std::memcpy(m.schoolPools, r.schoolPools, sizeof m.schoolPools);
    std::memcpy(m.position, position, sizeof m.position);
    std::memcpy(m.angles, angles, sizeof m.angles);
    UpdateMonsterMatrix(row);

    Lifecycle_ResetMotionWords(m);
    m.liquidFlags = (r.recordFlags & MONREC_STARTS_FLYING) ? LIQF_FLYING : 0;
}

void CreateMonster(int row, int number, const float* position, const float* angles, int flags, int variant) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // This also overwrites the body pointer, so an earlier body must be unloaded before the call;
    // CreateMonsterModel can no longer find it here.
    m = MonsterData{};
    m.rec = LoadMonRec(number);
    const MonRecData& r = m.rec->data;
    m.modelKind = r.modelKind;
    CreateMonsterModel(row, r.modelKind);
    // Only the heading is kept, so a tilt in the given angles does not reach the creature.
    const float heading[3] = {0.0f, angles[1], 0.0f};
    InitMonsterFromMonRec(row, position, heading, number, variant);

    PlaceBody(m, (flags & CREATE_NO_DROP) != 0);
    RollCarriedItems(row);
    SetMonsterEquipmentVisuals(row);

    if (r.modelKind == kPosingKind && variant == 99) SetMonsterStateAnim(row, 81, 0, 1.0f);
    if (r.modelKind == kPosingKind && variant == 98) SetMonsterStateAnim(row, 83, 0, 1.0f);
    // Comes after the body is placed, so that the dormant or dead states replace the cleared ones
    // set by InitMonsterFromMonRec.
    if (flags) ApplyCreationFlags(row, r, flags);
    if (m.npcNumber != 0) ActivateNPC(row);
}

void RecreateMonster(int row, int number, const float* position, const float* angles, int flags, int variant) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // InitMonsterFromMonRec clears the NPC pointer, so it is kept aside and put back. ActivateNPC
    // is not called here, which avoids a second entry in the active list.
    NPCDialogRec* npc = m.npc;
    const float heading[3] = {0.0f, angles[1], 0.0f};
    // PlaceBody links the body again at the new position, so it must leave its old list first.
    if (m.obj) OLIST_Unlink(m.obj);
    InitMonsterFromMonRec(row, position, heading, number, variant);
    m.npc = npc;
    // A creature that was created sunk had its body switched off.
    if (m.obj) m.obj->active = 1;
    PlaceBody(m, (flags & CREATE_NO_DROP) != 0);
    RollCarriedItems(row);
    SetMonsterEquipmentVisuals(row);
    // Of the state flags only these two count here; a dormant request or CREATE_DEAD has no effect
    // on re-creation.
    if (flags & CREATE_DORMANT) MakeDormant(m);
    if (flags & CREATE_FADE_IN) SetMonsterTint(row, -1, 255, 0, 0);
}

int RollMonRecItems(const MonRec* rec, int16_t ids[kMonEquipEntries]) {
    // Remembers which place in `ids` each slot type took, so a later entry of the same type
    // replaces the earlier one. If items 50 and 60 both have type 1 and both pass their roll,
    // ids[0] ends as 60 and the count is 1.
    int slotOfType[kMaxSlotType + 1];
    for (int& s : slotOfType) s = -1;
    for (int i = 0; i < kMonEquipEntries; ++i) ids[i] = -1;
    int count = 0;
    if (!rec) return 0;
    for (const MonEquipEntry& e : rec->data.equipment) {
        if (e.slotType == 0) continue;
        // The roll runs from 0 to 99, so a chance of 100 always passes and 0 never does.
        if (static_cast<int>(Rand_Below(100)) >= e.chance) continue;
        // A slot type past 15 comes from damaged data: such an entry gets a place of its own.
        const bool typed = e.slotType <= kMaxSlotType;
        if (typed && slotOfType[e.slotType] >= 0) {
            ids[slotOfType[e.slotType]] = e.itemId;
            continue;
        }
        if (typed) slotOfType[e.slotType] = count;
        ids[count++] = e.itemId;
    }
    return count;
}

int PutItemsOnMonster(int row, int count, const int16_t* ids) {
    if (!Monster_RowInTable(row)) return 0;
    MonsterData& m = Monster[row];
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        if (!Item_IdInTable(ids[i])) continue;  // an id outside the item table gives nothing
        slot = PutCarried(m, slot, ids[i], kInstFromEquipment);
    }
    // The next slot to fill, where RollMonsterLoot carries on.
    return slot;
}

int RollLootEntries(int row, const uint8_t* table, int slot, int mark) {
    if (!Monster_RowInTable(row) || !table) return slot;
    TreasureTable t;
    TreasureTable_Decode(table, &t);
    MonsterData& m = Monster[row];
    for (TreasureEntry& e : t.entry) {
        if (e.kind == TREASURE_NONE) continue;
        if (static_cast<int>(Rand_Below(100)) >= e.chance) continue;
        // An entry of any other kind goes into the table check below with id 0.
        int32_t item = 0;
        if (e.kind == TREASURE_DICE || e.kind == TREASURE_DICE2) {
            // The total of the dice is itself the item id, so the entry covers a run of
            // neighbouring ids.
            item = RollDice(e.a, e.b, e.c);
        } else if (e.kind == TREASURE_LISTS) {
            int32_t lists[3] = {e.a, e.b, e.c};
            item = RollTreasureList(lists, e.listA, e.listB);
        }
        if (!Item_IdInTable(item)) continue;
        slot = PutCarried(m, slot, item, mark ? kInstFromSecondTable : 0);
    }
    return slot;
}

int RollMonsterLoot(int row, int slot) {
    if (!Monster_RowInTable(row) || !Monster[row].rec) return slot;
    const MonRec* rec = Monster[row].rec;
    if (rec->treasure[0]) {
        slot = RollLootEntries(row, rec->treasure[0], slot, 0);
    } else {
        const int kind = rec->data.modelKind;
        int table = 0;
        // Picks one of the tables 168 to 175; kind 90 picks from 202 to 210 in the same way.
        if (kind >= 87 && kind <= 89) table = 168 + static_cast<int>(Rand_Below(8));
        if (kind == 90) table = 202 + static_cast<int>(Rand_Below(9));
        if (table) return RollLootEntries(row, Treasure_GetTable(table), slot, 0);
    }
    // Continues in the slot after the first table's items, and the 1 marks what it adds as coming
    // from the second table.
    if (rec->treasure[1]) slot = RollLootEntries(row, rec->treasure[1], slot, 1);
    return slot;
}

int GetMonRecKind(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].rec) return 0;
    return Monster[row].rec->data.modelKind;
}
