// Bashing props, picking up, giving and stealing items, and a thief's flight.
#include "creatures/creature_actions.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_events.h"
#include "creatures/combat_sounds.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_names.h"
#include "creatures/creature_search.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "creatures/statuses.h"
#include "net/character_messages.h"
#include "net/combat_messages.h"
#include "net/effect_messages.h"
#include "net/order_messages.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_ext.h"
#include "objects/object_use.h"
#include "objects/particles.h"
#include "objects/player_object_services.h"
#include "render/string_files.h"
#include "script/npc_store.h"
#include "script/scene.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "shell/str_helpers.h"
#include "world/terr_objects.h"

namespace {

// Carries out bashes, pick-ups, gifts and thefts for one creature row. Bashing and stealing run in
// two steps: BashObject and StealFromMonster check the gates, set the action state and timer,
// start the animation and queue a timed event, while ResolveObjectBash and StealGold do the work
// when the event comes due and test the gates again, since the world may have changed in between.
// Pick-ups and gifts act at once through net messages. Rows below kPartyRows are heroes and index
// gPCData, so a row is compared with that limit before its record is read.
constexpr uint32_t kPropBreakable = 0x4000;    // prop record flag: a bash can break it open
constexpr uint32_t kObjectNoPickUp = 0x40000;  // object flag: the item cannot be taken
constexpr int kTheftSkill = 31;
constexpr int kStolenGoldText = 5192;
constexpr int kThiefSlots = 10;  // carried slots a thief may put its loot in

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// The world object of an index, or null.
GOBJ* WorldObject(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

// The WorldObject test comes first because it also bounds the index; gTerrObjRecNo would otherwise
// be read out of range.
bool Breakable(int index) { return WorldObject(index) && (PropRec_Flags(gTerrObjRecNo[index]) & kPropBreakable); }

void QueueSwingSound(int row, float delay) {
    const int sound = PickSwingSoundId(row);
    if (sound != -1) ZEMEvent_AddEvent(row, sound, ZEMEV_SOUND, 1, delay, 0, 0, 0);
}

// Sets the switch of a pick-up trigger (bit 15 set, low byte the trigger).
void RunPickUpTrigger(int trigger, int index) {
    if (!(trigger & 0x8000)) return;
    struct SwitchTrigger {
        int code, spoke, sw;
    };
    static constexpr SwitchTrigger kSwitches[] = {{3, 45, 130}, {4, 49, 65},  {6, 48, 23},
                                                  {7, 0, 37},   {8, 45, 136}, {9, 9, 23}};
    const int code = trigger & 0xFF;
    if (code == 2) {
        gRandomEncountersOff = 0;
        return;
    }
    // Code 3 counts only in spoke 45 and for the one object tagged 100139. The other table codes
    // set their switch wherever the hero is: trigger 0x8004 gives code 4 and sets
    // gSwitchState[49][65].
    if (code == 3 && (gSpokeNumber != 45 || WorldTagToIndex(100139) != index)) return;
    for (const SwitchTrigger& t : kSwitches)
        if (t.code == code) gSwitchState[t.spoke][t.sw] = 1;
}

void ExplodeOnTouch(int row, const GOBJ& o) {
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t words[9];
    // The message takes the matrix as 32-bit words, so the float bits are copied unchanged rather
    // than converted.
    std::memcpy(words, identity, sizeof words);
    NetMsg_EFX(102, o.base, words, o.base, 0, 0, -1, 0, -1);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    CreateEmitter(32, o.base, up, 98, -1, -1, 1.0f, 0);
    NetMsg_SFX(14, 4, -1, o.base);
    Monster[row].hitMask = 0;
    DamageMonstersInBlast(-1, row, o.base, 2556.0f, 1536.0f, 1, 6, 4, 0, 1, -1, 1, 95);
}

int GoldPileItem(int amount) {
    static constexpr int kPiles[][2] = {{10, 81},   {25, 110},  {50, 227},  {75, 724},  {100, 725},
                                        {150, 727}, {300, 726}, {400, 728}, {500, 729}, {1000, 720}};
    // Takes the first pile whose limit reaches the amount, so the limits must stay ascending: 60
    // passes 50, stops at 75 and gives item 724.
    for (const auto& pile : kPiles)
        if (amount <= pile[0]) return pile[1];
    return 731;
}

// A monster thief's haul from hero `victim`: up to the hero's gold.
int StolenAmount(int victim) {
    // A level 5 victim gives 50 plus a roll below 25, capped by the gold held. A hero without gold
    // yields 0, on which StealGold stops.
    int amount = 10 * GetMonsterLevel(victim);
    if (amount < 10) amount = 10;
    amount += static_cast<int>(Rand_Below(static_cast<uint32_t>(amount / 2)));
    const int gold = gPCData[victim].gold;
    return amount < gold ? amount : gold;
}

void TellVictim(int thief, int victim) {
    char name[64];
    std::snprintf(name, sizeof name, "%s", GetMonsterName(thief));
    char text[256];
    Character_FormatText(SysString(kStolenGoldText), 0, name, text, sizeof text);
    Str_ToUpper(text);
    NetMsg_STATMSG(victim, text);
}

}  // namespace

void BashObject(int row, int32_t object) {
    const int index = object & 0xFFFF;
    if (!Breakable(index) || !CanMonsterAct(row)) return;
    MonsterData& m = Monster[row];
    m.actionState = ACTION_BASHING;
    m.actionSubState = 0;
    m.actionTimer = 500;
    SetMonsterActionAnim(row, 10, 0, 1, 1.0f);
    // The bash falls due at 0.35 s, inside the 500 ms action.
    ZEMEvent_AddEvent(row, index, ZEMEV_BASH, 0, 0.35f, 0, 0, 0);
    ZEMEvent_AddEvent(row, PickSwingSoundId(row), ZEMEV_SOUND, 1, 0.25f, 0, 0, 0);
}

void ResolveObjectBash(int row, int32_t object) {
    const int index = object & 0xFFFF;
    if (!InUse(row) || !Breakable(index)) return;
    int roll = static_cast<int>(Rand_Below(100));
    // The bonus shifts the odds toward the later tables: a roll of 57 on record 33 becomes 62 and
    // picks 283 instead of 282.
    if (gTerrObjRecNo[index] == 33) roll += 5;
    int table = roll < 60 ? 282 : roll < 90 ? 283 : 284;
    switch (gSpokeNumber) {
        case 45:
        case 46:
        case 47:
        case 48:
        case 50:
            // In these spokes two rolls in three move on to the next table, so 285 can come up as
            // well.
            if (Rand_Below(3) != 0) ++table;
            break;
        default:
            break;
    }
    UseContainerObject(row, object, table);
}

void PickUpItemObject(int row, int object) {
    GOBJ* o = WorldObject(object);
    if (!CanMonsterAct(row) || !o) return;
    const int itemId = gTerrObjRecNo[object];
    if (!Item_IdInTable(itemId) || (o->flags & kObjectNoPickUp)) return;
    const ItemDef& d = Item_Def(itemId);
    if (d.flags & ITEM_MISSILE) return;
    MonsterData& m = Monster[row];
    m.actionState = 0;
    m.actionSubState = 0;
    m.actionTimer = 0;
    // Runs while the object still exists, because code 3 compares this index with the one its tag
    // resolves to.
    RunPickUpTrigger(d.pickupTrigger, object);
    // Frees each scene slot that still names this object, so none points at a deleted index.
    if (gSpokeNumber >= 0 && gSpokeNumber < kSceneSpokes)
        for (int32_t& slot : gOccupiedSlot[gSpokeNumber])
            if (slot == object) slot = -1;
    // A special item blows up instead of reaching the inventory, yet the object is deleted below
    // in both cases.
    if (d.flags & ITEM_SPECIAL_PICKUP) {
        ExplodeOnTouch(row, *o);
    } else {
        // The instance data sits in the object's extension, so the item is given before the object
        // is deleted.
        const ObjectExt* ext = gTerrObjExt[object];
        NetMsg_GIVEITPC(row, itemId, 0, ext && ext->kind == OBJEXT_ITEM ? &ext->item : nullptr);
    }
    if (gSpokeNumber >= 0 && gSpokeNumber <= 3) TerrQuad_RemoveListObject(2, object);
    const int mover = FindMoverCarrying(object);
    if (mover != -1) NetMsg_DELOEXT(mover, object);
    NetMsg_DELTERRO(object);
    if (d.documentNumber > 0) {
        gStayTextBoxText = d.documentNumber;
        gStayTextBoxRequest = 9;
    }
}

void GiveItemToMonster(int giver, int receiver, int slot) {
    if (!InUse(receiver) || !CanMonsterAct(giver) || Monster[receiver].lifeState != LIFE_ACTIVE || slot == -1) return;
    MonsterData& g = Monster[giver];
    // Only heroes can give. The item comes from the giver's actionSlot; the `slot` argument is
    // merely tested for -1.
    if (g.actionSlot == -1 || giver >= kPartyRows) return;
    const ItemInstance* item = PC_Slot(gPCData[giver], g.actionSlot);
    if (!item || item->itemId == 0) return;
    g.actionState = ACTION_GIVING;
    g.actionSubState = static_cast<int16_t>(g.actionSlot);
    g.actionTimer = GetActionRecovery(giver);
    if (receiver < kPartyRows) {
        // Copied first, since `item` points into the slot that the second message empties.
        const ItemInstance instance = *item;
        NetMsg_GIVEITPC(receiver, instance.itemId, 3, &instance);
        NetMsg_ZEROINVITEM(giver, g.actionSlot);
    } else if (Monster[receiver].npc) {
        NPC_SellItem(receiver, giver, g.actionSlot);
    }
}

void StealFromMonster(int thief, int target) {
    if (thief < 0 || !CanMonsterAct(thief) || IsChoking(thief) || (Monster[thief].flags & MONF_COMPANION)) return;
    MonsterData& m = Monster[thief];
    const bool hero = thief < kPartyRows;
    // A hero searches with a far larger limit than a monster and swings even when nobody is found;
    // a monster without a victim does nothing.
    const int victim = FindHitTarget(thief, target, hero ? 16384.0f : 1664.0f);
    if (!hero && victim == -1) return;
    int recovery = hero ? 2000 : m.actionDelay + 1000;
    const bool quick = m.modelKind == 22;
    const float theftDelay = quick ? 0.4f : 0.75f;
    const float soundDelay = quick ? 0.3f : 0.65f;
    // Keeps the action running at least 100 ms beyond the theft event: 850 ms for a delay of 0.75
    // s, 500 ms for the quick kind.
    const int least = static_cast<int>(theftDelay * 1000.0f) + 100;
    if (recovery < least) recovery = least;
    if (recovery < m.bodyTimer) recovery = m.bodyTimer;
    m.actionState = ACTION_BASHING;
    m.actionSubState = 0;
    m.actionTimer = recovery;
    SetMonsterActionAnim(thief, 166, 0, 1, 1.0f);
    ZEMEvent_AddEvent(thief, victim, ZEMEV_STEALGOLD, 0, theftDelay, 0, 0, 0);
    QueueSwingSound(thief, soundDelay);
}

void StealGold(int thief, int target) {
    if (thief < 0 || !InUse(thief)) return;
    // Searches afresh with the short limit for heroes too, so a theft begun from afar fails unless
    // the victim is near by now.
    const int victim = FindHitTarget(thief, target, 1664.0f);
    if (victim < 0 || (thief >= kPartyRows && victim >= kPartyRows)) return;
    if (Monster[victim].lifeState != LIFE_ACTIVE || IsProtectedNPC(victim)) return;
    MonsterData& m = Monster[thief];
    m.hurtCooldown = 0;
    m.holdMark = 0;
    const int victimLevel = GetMonsterLevel(victim);
    int chance;
    if (thief < kPartyRows) {
        // Skill 8 against level 10 gives (16 - 10) * 5 = 30. A negative chance can't succeed, as
        // the roll is never below 0.
        chance = (2 * gPCData[thief].skills[kTheftSkill].level - victimLevel) * 5;
        if (chance > 50) chance = 50;
    } else {
        chance = (GetMonsterLevel(thief) + 10) * 5 - victimLevel;
        if (chance > 90) chance = 90;
    }
    if (static_cast<int>(Rand_Below(100)) > chance) return;
    // A hero's success earns 1 to 5 points of practice and moves no gold.
    if (thief < kPartyRows) {
        PC_AddSkillPractice(thief, kTheftSkill, 1 + static_cast<int>(Rand_Below(5)), victimLevel + 2);
        return;
    }
    if (victim >= kPartyRows) return;
    const int amount = StolenAmount(victim);
    if (amount <= 0) return;
    NetMsg_PCGOLD(victim, -amount);
    TellVictim(thief, victim);
    // Searches from the last slot down. The gold has already left the victim, so a full thief
    // still costs the hero the amount.
    int freeSlot = -1;
    for (int s = kThiefSlots - 1; s >= 0 && freeSlot == -1; --s)
        if (m.items[s].itemId == 0) freeSlot = s;
    // Higher levels flee less often: level 10 has 55, and from level 28 on the floor of 20 holds.
    // A thief with no free slot flees without a roll.
    int flight = 75 - 2 * GetMonsterLevel(thief);
    if (flight < 20) flight = 20;
    if (freeSlot == -1 || static_cast<int>(Rand_Below(100)) < flight) StartFleeing(thief, victim, 60000);
    if (freeSlot != -1) Item_InitInstance(GoldPileItem(amount), &m.items[freeSlot]);
}

void StartFleeing(int row, int from, int time) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.fleeTime = time;
    m.flags |= MONF_FLEEING | MONF_NONCOMBAT;
    SetMoveAwayGoal(row, from, 480.0f, 0);
    // Drops whatever action was under way and zeroes its timers, so the row isn't held by them
    // when the flight begins.
    m.actionState = 0;
    m.actionSubState = 0;
    m.actionTimer = 0;
    m.bodyTimer = 0;
    m.blockingTime = 2000;
    m.holdStill = 0;
}
