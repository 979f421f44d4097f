// Equipment slots, the weapon-slot table and the action bar.
#include "characters/pc_equipment.h"

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_regen.h"
#include "characters/pc_stats.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "net/character_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "objects/world_items.h"
#include "shell/audio.h"
#include "shell/random.h"

namespace {
constexpr int kSlotMainHand = 131;
constexpr int kSlotOffHand = 132;
constexpr int kSlotThird = 133;
constexpr int kSoundError = 22;
constexpr int kSoundDrop = 25;
constexpr int kSoundChargeUsed = 421;
constexpr int kSoundRepaired = 431;
constexpr int kSkillTwoHanded = 7;
constexpr int kSkillOffHandWeapon = 8;
constexpr int kSkillBow = 9;
constexpr int kSkillCrossbow = 10;
constexpr int kSkillShield = 16;
constexpr int kSkillRepair = 35;
constexpr int kSkillTwoHandedOffHand = 49;
constexpr int kSpellFightOnly = 145;  // a class-23 spell that cannot be cast in a fight
constexpr int kSpellCloseRange = 45;  // class-21 and class-22 spells cast only at close range
constexpr int kSpellCloseRangeB = 122;
constexpr int kSpellCloseRangeC = 115;
constexpr float kCloseRangeExtra = 512.0f;  // beyond melee reach
constexpr int kActionBarRowEntries = 12;    // the first row, the one the slot keys reach

// Copied entry by entry, so entry 6 is 17. The 24 entries use each number from 0 to 23 once; keep
// it that way when changing the order.
constexpr int16_t kClassOrder[kItemClassCount] = {0,  1,  2,  3,  4,  5, 17, 10, 7,  8,  13, 15,
                                                  11, 20, 21, 16, 19, 6, 23, 22, 18, 12, 14, 9};
// `count` tells how many leading entries of `rank` are meant; the rest are not copied.
struct SubtypeOrder {
    int itemClass;
    int count;
    int16_t rank[kSortedSubtypes];
};
constexpr SubtypeOrder kSubtypeOrder[] = {
    {ITEMCLASS_WEAPON, 4, {1, 3, 2, 0}},
    {ITEMCLASS_ARROW, 6, {5, 4, 3, 2, 0, 1}},
    {ITEMCLASS_ARMOUR, 12, {1, 5, 6, 7, 8, 0, 11, 2, 4, 3, 9, 10}},
    {ITEMCLASS_JEWEL, 5, {4, 3, 0, 2, 1}},
    {ITEMCLASS_COUNTED, 3, {0, 2, 1}},
};

// A skill number outside the table counts as not learned, so callers may pass a definition's
// requiredSkill unchecked.
bool HasSkill(const PCRecord& pc, int skill) { return skill >= 0 && skill < kPCSkills && pc.skills[skill].level > 0; }
bool SlotInRange(int slot) { return slot >= 0 && slot < kInventorySlots; }

// Sends the slot as it stands now, so call it after the inventory has been changed.
void SendSlot(int row, int slot) { NetMsg_PCITEM(gPCData[row].owner, row, slot, gPCData[row].inventory[slot]); }

// Moves the item of `from` to a free slot (its equipped bit cleared); false without one.
bool MoveOut(int row, int from) {
    PCRecord& pc = gPCData[row];
    int free = PCInv_FindFreeSlot(pc, pc.inventory[from].itemId);
    if (!SlotInRange(free)) return false;
    pc.inventory[free] = pc.inventory[from];
    // The item is no longer worn in its new place. Statistics are not recalculated here;
    // PC_EquipHands gets that from the PC_SwapEquip call that follows.
    pc.inventory[free].flags &= static_cast<uint16_t>(~INST_EQUIPPED);
    pc.inventory[from] = ItemInstance{};
    SendSlot(row, free);
    SendSlot(row, from);
    return true;
}
}  // namespace

int16_t gItemClassOrder[kItemClassCount];
int16_t gItemSubtypeOrder[kItemClassCount][kSortedSubtypes];

void Item_InitSortOrder() {
    for (int c = 0; c < kItemClassCount; ++c) {
        gItemClassOrder[c] = kClassOrder[c];
        // Classes without an entry in kSubtypeOrder keep 0 for all their subtypes.
        for (int16_t& rank : gItemSubtypeOrder[c]) rank = 0;
    }
    for (const SubtypeOrder& order : kSubtypeOrder)
        for (int t = 0; t < order.count; ++t) gItemSubtypeOrder[order.itemClass][t] = order.rank[t];
}

// Maps class and subtype to a slot, or -1 for items that are not worn. It ignores skills and sex,
// which PC_CanEquip checks. The preferred slot matters in two cases: off-hand weapons (132) and
// jewels of subtype 1 (130).
int Item_EquipSlotFor(int itemId, int preferredSlot) {
    const ItemDef& def = Item_Def(itemId);
    switch (def.itemClass) {
        case ITEMCLASS_WEAPON:
        case ITEMCLASS_WEAPON2:
            switch (def.subtype) {
                case 0:
                    // A weapon goes to 132 when it has the off-hand flag and the caller asks for
                    // that slot; any other preference gives 131.
                    return (def.flags & ITEM_OFF_HAND) && preferredSlot == 132 ? 132 : 131;
                case 1:
                case 2:
                    return 133;
                case 3:
                    // The flag moves a subtype 3 weapon from slot 133 to the main hand.
                    return (def.flags & ITEM_STAFF_MELEE) ? 131 : 133;
                default:
                    return -1;
            }
        case ITEMCLASS_ARROW:
            return 134;
        case ITEMCLASS_ARMOUR:
            switch (def.subtype) {
                case 0:
                case 2:
                    return 123;
                case 1:
                    return 125;
                case 3:
                    return 127;
                case 4:
                    return 126;
                case 5:
                    return 120;
                case 6:
                    return 135;
                case 7:
                case 8:
                case 9:
                    return 122;
                case 10:
                case 11:
                    return 136;
                default:
                    return -1;
            }
        case ITEMCLASS_SHIELD:
            return 132;
        case ITEMCLASS_JEWEL:
            switch (def.subtype) {
                case 1:
                    // Two slots take this subtype: 130 on request, otherwise 129.
                    return preferredSlot == 130 ? 130 : 129;
                case 2:
                    return 124;
                case 3:
                    return 121;
                case 4:
                    return 128;
                default:
                    return -1;
            }
        default:
            return -1;
    }
}

// Rebuilds the table from slots 131 to 133. A shield in 132 is not of the weapon class, so its
// entry becomes -1. An empty main hand gets kNoSlot, while the other entries use -1.
void PC_UpdateWeaponSlots(PCRecord* pc) {
    auto holdsWeapon = [&](int slot) {
        const ItemInstance& inst = pc->inventory[slot];
        return inst.itemId != 0 && Item_Def(inst.itemId).itemClass == ITEMCLASS_WEAPON;
    };
    pc->weaponSlots[0] = static_cast<int16_t>(holdsWeapon(131) ? 131 : kNoSlot);
    pc->weaponSlots[1] = static_cast<int16_t>(holdsWeapon(132) ? 132 : -1);
    pc->weaponSlots[2] = static_cast<int16_t>(holdsWeapon(133) ? 133 : -1);
    pc->weaponSlots[3] = -1;
}

void ActionBar_Clear(PCRecord* pc) {
    // Slot 0 is a real inventory slot, so an unbound entry needs -1.
    for (ActionBarEntry& entry : pc->actionBar) entry = ActionBarEntry{0, -1, 0};
}

void ActionBar_Set(PCRecord* pc, int entry, int slot) {
    if (entry < 0 || entry >= kActionBarEntries) return;
    const ItemInstance* inst = PC_Slot(pc, slot);
    // Records the item id beside the slot, so that ActionBar_DropSlot can later tell whether the
    // slot still holds the same item.
    pc->actionBar[entry] = ActionBarEntry{1, slot, inst ? inst->itemId : 0};
}

int Item_IsUsable(int itemId) {
    const ItemDef& def = Item_Def(itemId);
    switch (def.itemClass) {
        case ITEMCLASS_POTION:
        case ITEMCLASS_SCROLL:
        case ITEMCLASS_USABLE13:
        case ITEMCLASS_USABLE16:
            return Item_IdInTable(itemId) ? 1 : 0;
        default:
            // Items of other classes are usable when their definition has a positive use rule; a
            // bad id has rule 0 and is refused.
            return def.useRule > 0 ? 1 : 0;
    }
}

int PC_IsWearableClass(const PCRecord& pc, int slot) {
    const ItemInstance* inst = PC_Slot(pc, slot);
    if (!inst || inst->itemId == 0) return 0;
    const int c = Item_Def(inst->itemId).itemClass;
    // ITEMCLASS_WEAPON2 is not in this list, so PC_CanEquip refuses it although Item_EquipSlotFor
    // names a slot for it.
    return c == ITEMCLASS_WEAPON || c == ITEMCLASS_ARMOUR || c == ITEMCLASS_SHIELD || c == ITEMCLASS_JEWEL ? 1 : 0;
}

// Applies the rules of the hand slots first, then those for armour, jewels and sex. It does not
// check that other equipment slots suit the item, so pass a slot obtained from Item_EquipSlotFor.
int PC_CanEquip(const PCRecord& pc, int slot, int equipSlot) {
    if (!PC_IsWearableClass(pc, slot)) return 0;  // also refuses an empty or unknown item
    const ItemDef& def = Item_Def(PC_Slot(pc, slot)->itemId);
    const int c = def.itemClass;
    const bool namesSkill = def.requiredSkill > 0;
    if (equipSlot == kSlotMainHand) {
        if (c != ITEMCLASS_WEAPON) return 0;
        if (def.subtype == 0) {
            // A two-handed melee weapon can need two skills: the two-handed one and the one its
            // definition names.
            if ((def.flags & ITEM_TWO_HANDED) && !HasSkill(pc, kSkillTwoHanded)) return 0;
            if (namesSkill && !HasSkill(pc, def.requiredSkill)) return 0;
        }
    } else if (equipSlot == kSlotOffHand) {
        if (c == ITEMCLASS_WEAPON) {
            // Weapons here must be of subtype 0 and carry the off-hand flag. The off-hand skill is
            // always needed, and a two-handed weapon needs skill 49 too.
            if (def.subtype != 0 || !(def.flags & ITEM_OFF_HAND)) return 0;
            if ((def.flags & ITEM_TWO_HANDED) && !HasSkill(pc, kSkillTwoHandedOffHand)) return 0;
            if (!HasSkill(pc, kSkillOffHandWeapon)) return 0;
        } else if (c == ITEMCLASS_SHIELD) {
            if (!HasSkill(pc, kSkillShield)) return 0;
        } else {
            return 0;
        }
    } else if (equipSlot == kSlotThird) {
        if (c != ITEMCLASS_WEAPON) return 0;
        // Subtype 1 needs skill 9 and subtype 2 needs skill 10. The skill named by the definition
        // is not consulted for this slot.
        if (def.subtype == 1 && !HasSkill(pc, kSkillBow)) return 0;
        if (def.subtype == 2 && !HasSkill(pc, kSkillCrossbow)) return 0;
    }
    // Covers armour and jewels of subtypes 2 and 4, which go to slots 124 and 128. Other jewels
    // ignore requiredSkill.
    if ((c == ITEMCLASS_ARMOUR || (c == ITEMCLASS_JEWEL && (def.subtype == 2 || def.subtype == 4))) && namesSkill &&
        !HasSkill(pc, def.requiredSkill))
        return 0;
    if ((def.flags & ITEM_FEMALE_ONLY) && pc.sex != 1) return 0;
    return 1;
}

int PCInv_EquipTarget(const PCRecord& pc, int slot, int preferredSlot) {
    const ItemInstance* inst = PC_Slot(pc, slot);
    if (!inst || slot >= kInventorySlots) return -1;
    // An empty slot is its own target. Callers must tell this result apart from a real equipment
    // slot.
    if (inst->itemId == 0) return slot;
    int equipSlot = Item_EquipSlotFor(inst->itemId, preferredSlot);
    if (equipSlot < 0 || !PC_CanEquip(pc, slot, equipSlot)) return -1;
    return equipSlot;
}

// Both slots and the row must be in range, since nothing is checked here. If `slot` is empty, the
// swap takes the worn item off.
void PC_SwapEquip(int row, int equipSlot, int slot) {
    PCRecord& pc = gPCData[row];
    ItemInstance& worn = pc.inventory[equipSlot];
    // The bit is cleared before the copy, so the item leaving the equipment slot arrives in the
    // inventory unmarked.
    worn.flags &= static_cast<uint16_t>(~INST_EQUIPPED);
    ItemInstance held = pc.inventory[slot];
    pc.inventory[slot] = worn;
    worn = held;
    // An empty slot must not carry the equipped bit.
    if (worn.itemId != 0) worn.flags |= INST_EQUIPPED;
    SendSlot(row, equipSlot);
    SendSlot(row, slot);
    PC_RecalcEquipment(row, 1);
}

void PC_RecalcEquipment(int row, int sendFlag) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    // The inventory must already hold its final state, because the weapon table is rebuilt from
    // it.
    PC_UpdateWeaponSlots(&pc);
    PC_RecalcStats(&pc);
    SetPCEquipmentVisuals(row);
    LoadPCAttributes(row);
    // The update goes out only from the machine that owns the character, while the network runs
    // and the caller asks for it.
    if (gNetState.running && sendFlag && pc.owner == gNetState.localPlayerId)
        NetMsg_PCUPDATE(row, NetMsg_HostPlayerId());
}

// Makes room for two-handed items before the swap. At most one item is moved out, and without a
// free slot for it the result is -1 with the inventory unchanged.
int PC_EquipHands(int row, int equipSlot, int slot) {
    PCRecord& pc = gPCData[row];
    int id = pc.inventory[slot].itemId;
    if (id <= 0) return -1;
    auto twoHanded = [&](int s) {
        int held = pc.inventory[s].itemId;
        return held != 0 && (Item_Def(held).flags & ITEM_TWO_HANDED);
    };
    // The target slot is not looked at: a two-handed weapon bound for slot 133 empties the off
    // hand as well.
    if ((Item_Def(id).flags & ITEM_TWO_HANDED) && pc.inventory[kSlotOffHand].itemId != 0) {
        if (!MoveOut(row, kSlotOffHand)) return -1;
    } else if (equipSlot == kSlotOffHand && twoHanded(kSlotMainHand)) {
        if (!MoveOut(row, kSlotMainHand)) return -1;
    }
    PC_SwapEquip(row, equipSlot, slot);
    return 0;
}

// Checks ranges but not skills or item type; PCInv_EquipTarget applies those rules when choosing
// the slot.
void PCInv_EquipItem(int row, int equipSlot, int slot) {
    if (row < 0 || row >= kPartySize || !Monster[row].inUse || equipSlot == -1 || slot == -1) return;
    if (equipSlot < kFirstEquipSlot || equipSlot > kLastEquipSlot || !SlotInRange(slot)) return;
    const ItemInstance& inst = gPCData[row].inventory[slot];
    // An empty slot gets class -1 and so goes straight to the swap, which unequips what is worn.
    int itemClass = inst.itemId != 0 ? Item_Def(inst.itemId).itemClass : -1;
    if (itemClass == ITEMCLASS_WEAPON || itemClass == ITEMCLASS_SHIELD) {
        if (PC_EquipHands(row, equipSlot, slot) == -1) Sound_Play(kSoundError, 0);
        return;
    }
    PC_SwapEquip(row, equipSlot, slot);
}

void PCInv_SwapSlots(int row, int slotA, int slotB) {
    if (row < 0 || row >= kPartySize || !SlotInRange(slotA) || !SlotInRange(slotB)) return;
    PCRecord& pc = gPCData[row];
    // Exchanges the contents as they are. Unlike PC_SwapEquip, it changes no equipped bits and
    // recalculates nothing.
    ItemInstance held = pc.inventory[slotA];
    pc.inventory[slotA] = pc.inventory[slotB];
    pc.inventory[slotB] = held;
    SendSlot(row, slotA);
    SendSlot(row, slotB);
}

void PCInv_DropItem(int slot, int row) {
    if (row < 0 || row >= kPartySize || !SlotInRange(slot)) return;
    ItemInstance& inst = gPCData[row].inventory[slot];
    if (inst.itemId == 0) return;
    // Quest items, items marked as not droppable and worn items stay where they are; a worn item
    // has to be taken off first.
    if ((Item_Def(inst.itemId).flags & (ITEM_QUEST | ITEM_NO_DROP)) || (inst.flags & INST_EQUIPPED)) {
        Sound_Play(kSoundError, 0);
        return;
    }
    Sound_Play(kSoundDrop, 0);
    // `inst` refers to the slot itself, so the copy must be taken before NetMsg_ZEROINVITEM is
    // called for that slot.
    ItemInstance copy = inst;
    NetMsg_ZEROINVITEM(row, slot);
    copy.flags &= static_cast<uint16_t>(~(INST_EQUIPPED | INST_STORE_CLEARED));
    float point[3];
    Creature_ModelDropPoint(row, point);
    NetMsg_DROPITEM(copy.itemId, point, &copy);
}

int PCInv_RepairItem(int row, int target, int kit) {
    if (row < 0 || row >= kPartySize || !SlotInRange(target) || !SlotInRange(kit)) return -1;
    PCRecord& pc = gPCData[row];
    ItemInstance& item = pc.inventory[target];
    ItemInstance& tool = pc.inventory[kit];
    if (item.itemId == 0 || tool.itemId == 0) return -1;
    const ItemDef& toolDef = Item_Def(tool.itemId);
    if (toolDef.itemClass != ITEMCLASS_TOOL || toolDef.subtype != 1) return -1;
    // Tool level 2 and skill level 4 give (2 * 5 + 4) * 5 = 70 points.
    int power = (toolDef.toolLevel * 5 + pc.skills[kSkillRepair].level) * 5;
    int room = Item_Def(item.itemId).conditionMax - item.condition;
    int repaired = power < room ? power : room;
    item.condition += repaired;
    int result = 0;
    // The chance of using a charge is the share of the power spent: 30 points repaired out of 70
    // cost one in 30 of 70 cases. Spending the full power always costs one, and an undamaged item
    // costs none. The test for power above 0 keeps a zero bound away from Rand_Below.
    bool chargeUsed = power > 0 && static_cast<int>(Rand_Below(static_cast<uint32_t>(power))) < repaired;
    if (chargeUsed) {
        // The last charge takes the kit with it, and the result 1 tells the caller so. A repair
        // that leaves the kit returns 0; a refused one returns -1.
        if (tool.count >= 2) {
            --tool.count;
            NetMsg_ITEMUP(pc.owner, row, kit, ITEMUP_COUNT, tool.count);
        } else {
            NetMsg_ZEROINVITEM(row, kit);
            result = 1;
        }
    }
    Sound_Play(chargeUsed ? kSoundChargeUsed : kSoundRepaired, 0);
    PC_RecalcStats(&pc);
    NetMsg_ITEMUP(pc.owner, row, target, ITEMUP_CONDITION, item.condition);
    return result;
}

// The rule is chosen by `item`, while the flag is written to the instance in `slot`; the two are
// not compared, so the caller must pass matching values.
void PCInv_UpdateUsableFlag(int row, int slot, int item) {
    if (row < 0 || row >= kPartySize || !SlotInRange(slot)) return;
    ItemInstance& inst = gPCData[row].inventory[slot];
    // Starts from usable, so the mark disappears as soon as its condition no longer holds.
    inst.flags &= static_cast<uint16_t>(~INST_UNUSABLE);
    const ItemDef& def = Item_Def(item);
    bool unusable = false;
    if (def.itemClass == ITEMCLASS_SPELL4 && def.spellId == kSpellFightOnly) {
        unusable = gPCCombatTimer[row] != 0;
    } else if ((def.itemClass == ITEMCLASS_SPELL2 && def.spellId == kSpellCloseRange) ||
               (def.itemClass == ITEMCLASS_SPELL3 &&
                (def.spellId == kSpellCloseRangeB || def.spellId == kSpellCloseRangeC))) {
        const int target = Monster[row].targetRow;
        // Without a valid target the item stays usable; the distance matters only once a target
        // row exists.
        unusable = Monster_RowInTable(target) && !InMeleeReachPlus(row, target, kCloseRangeExtra);
    }
    if (unusable) inst.flags |= INST_UNUSABLE;
}

void ActionBar_DropSlot(int row, int slot) {
    if (slot == -1 || row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    // A slot outside the inventory is treated as empty, so entries bound to it are released.
    const int item = SlotInRange(slot) ? pc.inventory[slot].itemId : 0;
    for (int e = 0; e < kActionBarRowEntries; ++e) {
        ActionBarEntry& entry = pc.actionBar[e];
        // An entry survives while its slot still holds the item it was bound with. If the slot is
        // now empty or holds another item, the entry is unbound; entries past the first 12 are not
        // examined.
        if (entry.slot != slot || (item != 0 && item == entry.itemId)) continue;
        entry.kind = 0;
        entry.slot = -1;
    }
}
