// The store's prices and the shared item rules of the store files.
#include <climits>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "script/npc_store.h"
#include "script/npc_store_local.h"

namespace npcstore {

// Looks up the rows and slots that a trade names, and works out what items cost. Record, PCSlot
// and StoreSlot return null for anything out of range, which the price functions turn into 0. Most
// prices follow one path: a base worth from LevelledValue or Item_TradeValue, then the NPC's
// percentage, then a clamp to the int range. The arithmetic runs in 64 bits until that last step.
NPCDialogRec* Record(int npc) {
    if (!Monster_RowInTable(npc) || !Monster[npc].inUse) return nullptr;
    return Monster[npc].npc;
}

bool PartyRow(int pc) { return pc >= 0 && pc < kNpcDialogPCs; }

ItemInstance* PCSlot(int pc, int slot) {
    if (!PartyRow(pc) || slot < 0 || slot >= kInventorySlots) return nullptr;
    return &gPCData[pc].inventory[slot];
}

ItemInstance* StoreSlot(const NPCDialogRec* rec, int slot) {
    if (!rec || !rec->storeItems || slot < 0 || slot >= rec->storeCount) return nullptr;
    return &rec->storeItems[slot];
}

int64_t Percent(int64_t value, int percent) { return percent > 0 ? value * percent / 100 : value; }

int SaturateInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int64_t LevelledValue(const ItemDef& def, const ItemInstance& inst) {
    const int level = inst.magicLevel;
    return level > 1 ? static_cast<int64_t>(def.value) * level : def.value;
}

bool WholeStackClass(int c) { return c == 7 || c == 11 || c == 12 || c == 21 || c == 22; }
bool PieceClass(int c) { return c == 8 || c == 9 || c == 10; }
bool UnlimitedClass(int c) { return WholeStackClass(c) || PieceClass(c); }

// A maximum condition of 0 is refused here, which also protects the division by conditionMax in
// NPC_RepairPrice.
bool RepairableKind(const ItemDef& def) {
    if (def.conditionMax == 0 || (def.flags & kNotRepairable)) return false;
    return def.itemClass == 4 || def.itemClass == 5 || (def.itemClass == 1 && (def.subtype == 0 || def.subtype == 3));
}

}  // namespace npcstore

using namespace npcstore;

int Item_TradeValue(const ItemInstance* inst, int count) {
    if (!inst || inst->itemId == 0) return 0;
    // Negative ids mark store items that are not sold, but their worth is still that of the
    // positive id.
    const ItemDef& def = Item_Def(inst->itemId < 0 ? -inst->itemId : inst->itemId);
    int64_t v = LevelledValue(def, *inst);
    if (def.flags & kStackable) {
        // The defined value covers def.amount pieces: a value of 100 for 20 pieces makes 5 pieces
        // worth 25. Whole-stack classes, and items with no defined amount, multiply the value by
        // the count instead.
        if (!WholeStackClass(def.itemClass) && def.amount > 0)
            v = v * count / def.amount;
        else
            v *= count;
    }
    return SaturateInt(v);
}

int NPC_StoreItemPrice(const NPCDialogRec* rec, int itemId) {
    if (!rec) return 0;
    const int64_t price = Percent(Item_Def(itemId).value, rec->buyPercent);
    // A store never asks less than 1 gold, even when the percentage truncates the price to 0.
    return SaturateInt(price < 1 ? 1 : price);
}

int NPC_StoreSlotPrice(const NPCDialogRec* rec, int slot, int count) {
    const ItemInstance* inst = StoreSlot(rec, slot);
    if (!inst) return 0;
    const int64_t price = Percent(Item_TradeValue(inst, count), rec->buyPercent);
    return SaturateInt(price < 1 ? 1 : price);
}

int NPC_SellPrice(const NPCDialogRec* rec, int pc, int slot, int count) {
    const ItemInstance* inst = PCSlot(pc, slot);
    if (!rec || !inst) return 0;
    const int64_t price = Percent(Item_TradeValue(inst, count), rec->sellPercent);
    // Unlike the buying prices, the floor is 0, so a cheap item may bring nothing.
    return SaturateInt(price < 0 ? 0 : price);
}

int NPC_RepairPrice(const NPCDialogRec* rec, int pc, int slot) {
    const ItemInstance* inst = PCSlot(pc, slot);
    if (!rec || !inst || inst->itemId == 0) return 0;
    const ItemDef& def = Item_Def(inst->itemId);
    if (!RepairableKind(def)) return 0;
    int64_t v = Percent(LevelledValue(def, *inst), rec->buyPercent);
    v = static_cast<int64_t>(static_cast<double>(v) * 0.15);
    // A full repair costs 15 percent of the adjusted value, less the share of condition still
    // left. For a value of 1000 at 100 percent that is 150; at condition 30 of 40, 112 comes off
    // and 38 remains. An undamaged item costs 0.
    v -= v * inst->condition / def.conditionMax;
    return SaturateInt(v < 0 ? 0 : v);
}

int NPC_IdentifyPrice(const NPCDialogRec* rec, int pc, int slot) {
    const ItemInstance* inst = PCSlot(pc, slot);
    if (!rec || !inst || inst->itemId == 0) return 0;
    const ItemDef& def = Item_Def(inst->itemId);
    if (def.identifyGrade == 0 || def.identifyGrade == 1 || (inst->flags & INST_KNOWN)) return 0;
    const int64_t v = Percent(LevelledValue(def, *inst), rec->buyPercent);
    // The fee is grade + 8 percent of the adjusted value: grade 2 on 1000 costs 100.
    const int64_t price = static_cast<int64_t>((def.identifyGrade + 8) * static_cast<double>(v) * 0.01);
    return SaturateInt(price < 0 ? 0 : price);
}

int NPC_CountStoreItemsFor(int npc, int pc) {
    const NPCDialogRec* rec = Record(npc);
    if (!rec || !rec->storeItems || !PartyRow(pc)) return 0;
    int n = 0;
    for (int s = 0; s < rec->storeCount; ++s) {
        const ItemInstance& inst = *StoreSlot(rec, s);
        if (inst.itemId <= 0 || (inst.flags & INST_EQUIPPED)) continue;
        // Reserved stock counts only for a PC whose chosen counter is set.
        if ((inst.flags & kStoreReservedFlag) && !rec->cflag[pc][kStoreChosenCounter]) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        if (def.itemClass == ITEMCLASS_MONEY || (def.flags & kHiddenFromSale)) continue;
        ++n;
    }
    return n;
}
