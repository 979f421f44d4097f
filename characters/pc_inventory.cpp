// The hero inventory.
#include "characters/pc_inventory.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "net/inventory_messages.h"
#include "objects/world_items.h"
#include "shell/random.h"

namespace {

constexpr int kTraitGoldFinder = 4;    // money pick-ups gain up to a quarter more
constexpr int kSchoolSkillFirst = 18;  // skills 18..21 are the spell schools 0..3

struct SlotRange {
    int first;
    int count;
    // When set, a full page may spill into the other carrying pages; when clear, a full page means
    // there is no slot at all.
    bool overflow;
};

// Slots 0..119 form six pages of 20, and the item class picks one. The pages from 140 up are
// reserved for certain classes and do not overflow. Slots 120..139 are left out because they are
// the equipment slots.
SlotRange RangeFor(const PCRecord& pc, const ItemDef& def) {
    switch (def.itemClass) {
        case 0:
        case 6:
        case 15:
            return {80, 20, true};
        case 1:
        case 2:
        case 3:
            return {0, 20, true};
        case 4:
        case 5:
            return {20, 20, true};
        case 17:
            // Subtype 2 shares the page of classes 4 and 5; the other subtypes of class 17 go to
            // 40..59.
            return def.subtype == 2 ? SlotRange{20, 20, true} : SlotRange{40, 20, true};
        case 8:
        case 9:
        case 13:
        case 16:
        case 20:
            return {60, 20, true};
        case 10:
            return {340, 50, false};
        case 11:
            return {390, 15, false};
        case 23:
            return {300, 40, false};
        case 7:
        case 12:
        case 21:
        case 22: {
            int school = def.itemClass == 7 ? 0 : def.itemClass == 12 ? 1 : def.itemClass == 21 ? 2 : 3;
            int row = Spell_GetIndex(def.spellId);
            // An item with no spell row gets a requirement of 1000, so a hero below that level
            // carries it on the general page 60..79. A known spell of school 2 would go to 140 +
            // 40 * 2 = 220, giving slots 220..259.
            int required = row >= 0 ? gSpellData[row].requiredLevel : 1000;
            // The four schools' skills are 18 to 21.
            if (pc.skills[kSchoolSkillFirst + school].level > 0 && pc.level >= required)
                return {140 + 40 * school, 40, false};
            return {60, 20, true};
        }
        default:
            return {100, 20, true};  // 14, 18, 19 and classes above 23
    }
}

int FirstEmpty(const PCRecord& pc, int first, int count) {
    for (int slot = first; slot < first + count; ++slot)
        if (pc.inventory[slot].itemId == 0) return slot;
    return -1;
}

// Covers the four school pages 140..299 and also the class 23 page 300..339.
bool InSpellRange(int slot) { return slot >= 140 && slot <= 339; }

bool IsPartyRow(int row) { return row >= 0 && row < kPartySize; }

// Sends the slot as it stands at the moment of the call, so the record must be written first. Rows
// outside the party send nothing.
void SendSlot(PCRecord* pc, int row, int slot) {
    if (IsPartyRow(row)) NetMsg_PCITEM(NetMsg_HostPlayerId(), row, slot, pc->inventory[slot]);
}

void DropAtRow(int row, int itemId, const ItemInstance* instance) {
    float pos[3];
    Creature_DropPoint(row, pos);
    NetMsg_DROPITEM(itemId, pos, instance);
}

}  // namespace

// Tries the item's own page, then the general page 100..119, then everything from 0 to 119.
// Equipment slots are never offered, and a class without overflow gets -1 as soon as its page is
// full.
int PCInv_FindFreeSlot(const PCRecord& pc, int itemId) {
    if (itemId <= 0) return -1;
    SlotRange range = RangeFor(pc, Item_Def(itemId));
    int slot = FirstEmpty(pc, range.first, range.count);
    if (slot >= 0 || !range.overflow) return slot;
    slot = FirstEmpty(pc, 100, 20);
    if (slot >= 0) return slot;
    return FirstEmpty(pc, 0, 120);
}

void PCInv_MarkChanged(PCRecord* pc) { pc->inventoryMark = 0.0f; }

// Leaves the change mark alone; PCInv_AddItem sets it after the call. The count is not limited
// here, and the slot goes out only after the new count is stored.
void PCInv_AddToStack(PCRecord* pc, int row, int slot, int amount) {
    ItemInstance* inst = PC_Slot(pc, slot);
    if (!inst) return;
    inst->count += amount;
    if (IsPartyRow(row) && slot < kInventorySlots) SendSlot(pc, row, slot);
}

// Handles money first, then merging into a carried stack, then a free slot, and last the drop on
// the ground. The order matters: money never takes a slot, and merging still works when the item's
// page is full.
int PCInv_AddItem(PCRecord* pc, int row, int itemId, int mode, ItemInstance* instance, int* gold) {
    if (gold) *gold = 0;
    if (!Item_IdInTable(itemId)) return -1;
    const ItemDef& def = Item_Def(itemId);
    int amount = Item_GetAmount(itemId, mode, instance);

    if (def.itemClass == ITEMCLASS_MONEY) {
        // Amounts below 4 have no whole quarter, so the test also keeps Rand_Below from being
        // asked for a range of 0.
        if (PCRec_HasTrait(*pc, kTraitGoldFinder) && amount / 4 > 0) amount += static_cast<int>(Rand_Below(amount / 4));
        if (amount < 1) amount = 1;
        // For a party row the gold travels in the message and the record is not touched here;
        // adding it here as well would be a second change.
        if (IsPartyRow(row))
            NetMsg_PCGOLD(row, amount);
        else
            PC_AddGold(pc, amount);
        if (gold) *gold = amount;
        // Slot 0 is also a valid result for an ordinary item. A caller tells money apart by *gold,
        // which is at least 1 here and 0 otherwise.
        return 0;
    }

    int slot = PCInv_FindFreeSlot(*pc, itemId);
    bool newSchoolSlot = false;
    if (InSpellRange(slot)) {
        newSchoolSlot = true;
        // Only the first copy of an item in the spell pages counts as new. It then takes its own
        // slot even if a stack of the same item lies on an ordinary page.
        for (int s = 140; s <= 339; ++s)
            if (pc->inventory[s].itemId == itemId) newSchoolSlot = false;
    }
    if (!newSchoolSlot && (def.flags & ITEM_STACKS)) {
        // The search includes equipment slots, so a stack that is being worn or wielded grows in
        // place. Spell slots are skipped and never gain count this way.
        for (int s = 0; s < kInventorySlots; ++s) {
            if (InSpellRange(s) || pc->inventory[s].itemId != itemId) continue;
            PCInv_AddToStack(pc, row, s, amount);
            PCInv_MarkChanged(pc);
            return s;
        }
    }
    if (slot < 0) {
        // With no party row there is no place to drop the item, so it is lost and the caller sees
        // only -1.
        if (!IsPartyRow(row)) return -1;
        if (mode == ITEMAMOUNT_INSTANCE && instance) {
            DropAtRow(row, itemId, instance);
        } else {
            ItemInstance fresh;
            // Instance mode without an instance falls back to a single item. The count is then
            // replaced by the amount worked out at the top, so the dropped pile matches what would
            // have been carried.
            Item_MakeInstance(&fresh, itemId, mode == ITEMAMOUNT_INSTANCE ? ITEMAMOUNT_ONE : mode);
            fresh.count = amount;
            DropAtRow(row, itemId, &fresh);
        }
        return -1;
    }
    if (mode == ITEMAMOUNT_INSTANCE && instance) {
        // Clears the marks in the caller's own instance before the copy, so an item that was
        // equipped elsewhere does not arrive marked as worn. The instance keeps its own count;
        // `amount` is not applied to it.
        instance->flags &= static_cast<uint16_t>(~(INST_EQUIPPED | INST_STORE_CLEARED));
        pc->inventory[slot] = *instance;
    } else {
        Item_MakeInstance(&pc->inventory[slot], itemId, mode == ITEMAMOUNT_INSTANCE ? ITEMAMOUNT_ONE : mode);
        pc->inventory[slot].count = amount;
    }
    PCInv_MarkChanged(pc);
    SendSlot(pc, row, slot);
    return slot;
}

// Unlike PCInv_AddItem this neither merges stacks nor sends the filled slot. The caller's instance
// loses its equipped mark on success, but is dropped unchanged when no slot is free.
int PCInv_PutInstance(PCRecord* pc, int row, int itemId, ItemInstance* instance) {
    int slot = PCInv_FindFreeSlot(*pc, itemId);
    if (slot < 0) {
        if (IsPartyRow(row)) DropAtRow(row, itemId, instance);
        PCInv_MarkChanged(pc);
        return -1;
    }
    instance->flags &= static_cast<uint16_t>(~(INST_EQUIPPED | INST_STORE_CLEARED));
    pc->inventory[slot] = *instance;
    PCInv_MarkChanged(pc);
    return slot;
}

// Returns the lowest matching slot, equipment and spell slots included. Item id 0 finds the first
// empty slot of the whole inventory.
int PCInv_FindItem(const PCRecord& pc, int itemId) {
    for (int slot = 0; slot < kInventorySlots; ++slot)
        if (pc.inventory[slot].itemId == itemId) return slot;
    return -1;
}

int PCInv_FindItemSlot(const PCRecord& pc, int itemId) { return PCInv_FindItem(pc, itemId); }

int PC_FindEquipped(const PCRecord& pc, int itemId) {
    for (int slot = kFirstEquipSlot; slot <= kLastEquipSlot; ++slot) {
        const ItemInstance& inst = pc.inventory[slot];
        // The slot range alone is not enough: the instance must also carry the equipped mark.
        if (inst.itemId == itemId && (inst.flags & INST_EQUIPPED)) return slot;
    }
    return -1;
}

// Empties the whole slot, whatever its count, and takes the lowest match even if that one is
// equipped. For a party row the clearing is left to the message.
int PCInv_RemoveItem(PCRecord* pc, int row, int itemId) {
    int slot = PCInv_FindItem(*pc, itemId);
    if (slot < 0) return -1;
    if (IsPartyRow(row))
        NetMsg_ZEROINVITEM(row, slot);
    else
        pc->inventory[slot].itemId = 0;
    PCInv_MarkChanged(pc);
    return slot;
}

// Items of magic tier 6 are never identified here. An item without a generic name has nothing to
// hide and is known at once; any other becomes known only if another copy in the inventory already
// is.
void PCInv_AutoIdentify(PCRecord* pc, int slot) {
    ItemInstance* inst = PC_Slot(pc, slot);
    if (!inst || inst->itemId == 0) return;
    const ItemDef& def = Item_Def(inst->itemId);
    if (def.magicTier == 6) return;
    if (def.genericNameIndex == 0) {
        inst->flags |= INST_KNOWN;
        return;
    }
    for (int s = 0; s < kInventorySlots; ++s) {
        if (s == slot) continue;
        const ItemInstance& other = pc->inventory[s];
        if (other.itemId == inst->itemId && (other.flags & INST_KNOWN)) {
            inst->flags |= INST_KNOWN;
            return;
        }
    }
}

void PCInv_IdentifyItem(PCRecord* pc, int itemId) {
    if (Item_Def(itemId).magicTier == 6) return;
    for (ItemInstance& inst : pc->inventory)
        if (inst.itemId == itemId) inst.flags |= INST_KNOWN;
}

// Every call restores full condition to the wearable classes below, so calling it on a hero in
// play would undo all wear.
void PCInv_UpgradeOld(PCRecord* pc) {
    for (ItemInstance& inst : pc->inventory) {
        if (inst.itemId == 0) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        if (def.genericNameIndex > 0) inst.flags |= INST_KNOWN;
        if (def.itemClass == ITEMCLASS_WEAPON || def.itemClass == ITEMCLASS_ARMOUR ||
            def.itemClass == ITEMCLASS_SHIELD || (def.itemClass == ITEMCLASS_JEWEL && def.subtype == 2))
            inst.condition = def.conditionMax;
    }
}

// Spending more than the hero owns leaves 0: with 50 gold, spending 80 takes 50 and reports
// nothing. The caller must check the price beforehand.
void PC_SpendGold(PCRecord* pc, int amount) {
    if (pc->gold >= amount)
        pc->gold -= amount;
    else
        pc->gold = 0;
}

void PC_AddGold(PCRecord* pc, int amount) { pc->gold += amount; }

int PCInv_PlaceNew(PCRecord* pc, int itemId) {
    if (Item_Def(itemId).itemClass == ITEMCLASS_NOKIT) return -1;
    int slot = PCInv_FindFreeSlot(*pc, itemId);
    if (slot >= 0) Item_InitInstance(itemId, &pc->inventory[slot]);
    return slot;
}

// A plain swap that applies neither the hero's requirements nor the hand rules, and does not
// rebuild the weapon-slot table. The caller does that afterwards, as PC_GiveStartingKit does.
bool PCInv_EquipFromSlot(PCRecord* pc, int slot, int preferredSlot) {
    ItemInstance* inst = PC_Slot(pc, slot);
    if (!inst || slot >= kInventorySlots) return false;
    int equipSlot = Item_EquipSlotFor(inst->itemId, preferredSlot);
    if (equipSlot < kFirstEquipSlot || equipSlot > kLastEquipSlot || equipSlot == slot) return false;
    // Copied first because the next line overwrites the equipment slot; after the swap `inst`
    // points at the item that came off.
    ItemInstance leaving = pc->inventory[equipSlot];
    pc->inventory[equipSlot] = *inst;
    pc->inventory[slot] = leaving;
    if (leaving.itemId != 0) pc->inventory[slot].flags &= static_cast<uint16_t>(~INST_EQUIPPED);
    pc->inventory[equipSlot].flags |= INST_EQUIPPED;
    return true;
}

// `place` depends on the item class: an equipment slot for wearables, an action-bar entry for the
// classes that go there, -1 for neither. After equipping, the returned slot holds whatever was
// taken off, not the new item.
int PCInv_GiveKitItem(PCRecord* pc, int itemId, int count, int place) {
    int slot = PCInv_PlaceNew(pc, itemId);
    if (slot < 0) return slot;
    ItemInstance& inst = pc->inventory[slot];
    inst.flags |= INST_KNOWN;
    if (inst.magicTier == 6) {
        if (inst.magicLevel <= 0) {
            inst.magicTier = 0;
            inst.magicLevel = 1;
        } else {
            // The tier must be read from the level before the level is replaced. Tier 6 with level
            // 5 becomes tier 5, level 2; with level 2 it becomes tier 2, level 1.
            inst.magicTier = inst.magicLevel;
            inst.magicLevel = inst.magicLevel >= 3 ? 2 : 1;
        }
    }
    // A count of 0 keeps the count the new instance was set up with.
    if (count != 0) inst.count = count;
    if (place == -1) return slot;
    const ItemDef& def = Item_Def(itemId);
    switch (def.itemClass) {
        case 1:
        case 4:
        case 5:
            PCInv_EquipFromSlot(pc, slot, place);
            break;
        case 17:
            if (def.subtype == 2) PCInv_EquipFromSlot(pc, slot, place);
            break;
        case 7:
        case 8:
        case 9:
        case 12:
        case 21:
        case 22:
        case 23:
            ActionBar_Set(pc, place, slot);
            break;
        default:
            break;
    }
    return slot;
}

namespace {

struct KitItem {
    int itemId;
    int count;
    int place;
};

// Items are given in table order, so a later item for the same equipment slot pushes out an
// earlier one. Items that find no slot are passed over.
void GiveKit(PCRecord* pc, const KitItem* items, int n) {
    for (int i = 0; i < n; ++i) PCInv_GiveKitItem(pc, items[i].itemId, items[i].count, items[i].place);
}

}  // namespace

void PC_GiveStartingKit(PCRecord* pc, int full) {
    if (!full) {
        static const KitItem kSmall[] = {{161, 0, 123}, {162, 0, 125}, {164, 0, 126},
                                         {165, 0, 124}, {60, 3, 10},   {237, 1, 11}};
        GiveKit(pc, kSmall, 6);
        return;
    }
    switch (pc->classBytes[0]) {
        case 1: {
            static const KitItem kFirst[] = {{145, 0, 131}, {360, 0, 132}, {193, 0, 120}};
            static const KitItem kRest[] = {{166, 0, 123}, {952, 1, 0}, {660, 1, -1}, {346, 1, 1}, {949, 1, -1}};
            GiveKit(pc, kFirst, 3);
            // The small kit asks for slot 123 for item 161, and item 166 below asks for the same
            // slot. The first 161 found loses its equipped mark before that swap.
            for (ItemInstance& inst : pc->inventory) {
                if (inst.itemId != 161) continue;
                inst.flags &= static_cast<uint16_t>(~INST_EQUIPPED);
                break;
            }
            GiveKit(pc, kRest, 5);
            break;
        }
        case 2: {
            static const KitItem kKit[] = {{301, 0, 131}, {953, 1, 0}, {74, 1, 1}, {357, 1, 2}, {69, 1, 9}};
            GiveKit(pc, kKit, 5);
            break;
        }
        case 3: {
            static const KitItem kKit[] = {{359, 0, 131}, {360, 0, 132}, {954, 1, 0},
                                           {236, 1, 1},   {677, 1, 2},   {69, 1, 9}};
            GiveKit(pc, kKit, 6);
            break;
        }
        case 4: {
            // Item 79 is listed twice because each entry fills a slot of its own; PCInv_PlaceNew
            // does not stack.
            static const KitItem kKit[] = {{79, 0, 131}, {79, 0, 132}, {270, 50, 133}, {198, 5, 0}, {955, 1, 0},
                                           {199, 1, 1},  {636, 1, 2},  {949, 1, -1},   {30, 3, -1}, {31, 3, -1},
                                           {34, 2, -1},  {35, 2, -1},  {38, 2, -1}};
            GiveKit(pc, kKit, 13);
            break;
        }
        default:
            return;
    }
    // The equipping above only moved instances, so the weapon-slot table must be rebuilt from
    // slots 131..133.
    PC_UpdateWeaponSlots(pc);
    PC_RecalcStats(pc);
}
