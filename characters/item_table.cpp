// The item table: row builders and MakeITEMS. The rows themselves are in item_rows.cpp.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_table_local.h"
#include "characters/spell_table.h"

// Rows are indexed directly by item id, so row 0 exists but belongs to no item.
ItemDef gItemData[kItemTableRows];
int32_t gNumItems;

namespace {

// Shared answer for ids outside the table. It has static storage, so the reference returned by
// Item_Def stays valid.
const ItemDef kNoItem{};

// Does no range check: the id must already lie within the table. The returned reference is the
// live row, so builders write straight into gItemData.
ItemDef& ClearRow(int id) {
    ItemDef& def = gItemData[id];
    std::memset(&def, 0, sizeof def);
    return def;
}

// Names longer than 31 characters are cut, and the field is always terminated. A null name becomes
// an empty one.
void SetName(ItemDef& def, const char* name) { std::snprintf(def.name, sizeof def.name, "%s", name ? name : ""); }

// The spell's name ("" when the spell is not in the table); optionally gives the spell
// this item's icon.
void TakeSpellName(ItemDef& def, int spellId, bool giveIcon) {
    // A missing spell leaves the name as ClearRow made it, which is empty.
    int row = Spell_GetIndex(spellId);
    if (row < 0) return;
    SetName(def, gSpellData[row].name);
    // Writes into the spell table, so def.iconId must be set before this call; otherwise the spell
    // would receive icon 0.
    if (giveIcon) gSpellData[row].iconId = def.iconId;
}

// Keeps the low 16 bits without a range check, so 40000 would be stored as -25536.
int16_t S16(int v) { return static_cast<int16_t>(v); }

// The fields shared by the usable-item builders (spell items, scrolls, potions).
void SetUseFields(ItemDef& def, int itemClass, int subtype, int value, int amount, int iconId, int modelId, int useKind,
                  int spellId, int castTime, int reuseDelay) {
    def.itemClass = S16(itemClass);
    def.subtype = S16(subtype);
    def.value = value;
    def.amount = amount;
    def.iconId = S16(iconId);
    def.modelId = S16(modelId);
    def.useKind = useKind;
    def.spellId = S16(spellId);
    def.castTime = castTime;
    def.reuseDelay = reuseDelay;
    def.flags |= ITEM_STACKS;
}

}  // namespace

// Callers need no check of their own before reading fields: class 0, no flags and zero amounts
// come back for a bad id.
const ItemDef& Item_Def(int itemId) { return Item_IdInTable(itemId) ? gItemData[itemId] : kNoItem; }

void ItemDef_Direct(int id, const ItemDef& def) {
    if (!Item_IdInTable(id)) return;
    // The row is cleared before the copy, so `def` must not refer to that same row.
    ItemDef& row = ClearRow(id);
    row = def;
    row.name[kItemNameLen - 1] = 0;
}

// Call this after the row's builder, because the builders clear the whole row and would wipe both
// fields.
void ItemDef_SetStock(int id, int storeFlag, int identifyGrade) {
    if (!Item_IdInTable(id)) return;
    gItemData[id].storeFlag = S16(storeFlag);
    gItemData[id].identifyGrade = S16(identifyGrade);
}

void ItemDef_MakeHair(int id, const char* name, uint32_t extraFlags, int iconId, int modelId) {
    ItemDef& def = ClearRow(id);
    SetName(def, name);
    def.itemClass = ITEMCLASS_ARMOUR;
    // Item_EquipSlotFor sends armour of subtype 6 to slot 135. ITEM_NO_DROP below makes
    // PCInv_DropItem refuse it.
    def.subtype = 6;
    def.flags |= extraFlags | ITEM_NO_DROP | ITEM_VISIBLE;
    def.iconId = S16(iconId);
    def.modelId = S16(modelId);
    def.conditionMax = 1000;
}

void ItemDef_MakeClass11(int id, const char* name, int subtype, int value, int charges, int minutes, int iconId,
                         int modelId) {
    ItemDef& def = ClearRow(id);
    SetName(def, name);
    def.itemClass = ITEMCLASS_CHARGED;
    def.subtype = S16(subtype);
    def.value = value;
    def.conditionMax = S16(charges);
    def.amount = charges;
    // Seconds per charge: 12 charges over 60 minutes give 3600 / 12 = 300. Zero charges would
    // divide by zero, so they get period 0.
    def.rechargePeriod = charges > 0 ? static_cast<float>(minutes) * 60.0f / static_cast<float>(charges) : 0.0f;
    def.iconId = S16(iconId);
    def.modelId = S16(modelId);
    def.flags |= ITEM_STACKS;
}

void ItemDef_MakeClass10(int id, const char* name, int subtype, int value, int amount, int iconId, int modelId) {
    ItemDef& def = ClearRow(id);
    SetName(def, name);
    def.itemClass = ITEMCLASS_REAGENT;
    def.subtype = S16(subtype);
    def.value = value;
    def.amount = amount;
    def.iconId = S16(iconId);
    def.modelId = S16(modelId);
    def.magicTier = 3;
    def.flags |= ITEM_STACKS;
}

void ItemDef_MakeSpellItem(int id, int itemClass, int subtype, int value, int amount, int iconId, int modelId,
                           int useKind, int spellId, int castTime, int manaCost, int conditionMax, float rate,
                           int reuseDelay) {
    ItemDef& def = ClearRow(id);
    SetUseFields(def, itemClass, subtype, value, amount, iconId, modelId, useKind, spellId, castTime, reuseDelay);
    def.manaCost = S16(manaCost);
    def.conditionMax = S16(conditionMax);
    // The factor works out to 36 per unit of rate, so a rate of 10 gives a period of 360.
    def.rechargePeriod = rate * 0.6f * 60.0f;
    // Comes after SetUseFields because the spell takes over the icon stored there.
    TakeSpellName(def, spellId, true);
}

void ItemDef_MakeCrystal(int id, const char* name, int itemClass, int subtype, uint32_t extraFlags, int value,
                         int amount, int iconId, int modelId, int useKind, int spellId, int castTime, int manaCost,
                         int divisor, float rate, int reuseDelay) {
    ItemDef& def = ClearRow(id);
    def.itemClass = S16(itemClass);
    def.subtype = S16(subtype);
    def.flags |= extraFlags | ITEM_STACKS;
    def.value = value;
    def.conditionMax = S16(amount);
    def.amount = amount;
    def.iconId = S16(iconId);
    def.modelId = S16(modelId);
    def.useKind = useKind;
    def.spellId = S16(spellId);
    def.castTime = castTime;
    def.manaCost = S16(manaCost);
    def.rechargeDivisor = divisor;
    // Same formula as for spell items, shared out by the divisor: rate 10 and divisor 4 give 360 /
    // 4 = 90. A divisor of 0 means period 0.
    def.rechargePeriod = divisor != 0 ? rate * 0.6f * 60.0f / static_cast<float>(divisor) : 0.0f;
    def.reuseDelay = reuseDelay;
    // With a spell id the `name` argument is ignored, even when the spell is not found and the
    // name stays empty.
    if (spellId != 0)
        TakeSpellName(def, spellId, true);
    else
        SetName(def, name);
}

void ItemDef_MakeClass9(int id, int itemClass, int subtype, int value, int amount, int iconId, int modelId, int useKind,
                        int spellId, int castTime, int unreadNumber, int reuseDelay) {
    ItemDef& def = ClearRow(id);
    SetUseFields(def, itemClass, subtype, value, amount, iconId, modelId, useKind, spellId, castTime, reuseDelay);
    // Takes the spell's name but leaves the spell's own icon alone, unlike ItemDef_MakeSpellItem.
    TakeSpellName(def, spellId, false);
}

void ItemDef_MakePotion(int id, const char* name, int itemClass, int subtype, int value, int amount, int iconId,
                        int modelId, int useKind, int spellId, int castTime, int unreadNumber, int reuseDelay) {
    ItemDef& def = ClearRow(id);
    // A potion keeps the name it is given; its spell id is stored without a look into the spell
    // table.
    SetName(def, name);
    SetUseFields(def, itemClass, subtype, value, amount, iconId, modelId, useKind, spellId, castTime, reuseDelay);
}

int MakeITEMS() {
    // Ids for which no row is built stay all zero, even if the table is built again.
    std::memset(gItemData, 0, sizeof gItemData);
    ItemTable_BuildRows();
    return kMaxItemId;
}
