// Internal to the item table: the row builders that the row list calls.
#pragma once

#include <cstdint>

#include "characters/item_def.h"

constexpr uint32_t kItemHair = ITEM_HAIR;
constexpr uint32_t kItemQuest = ITEM_QUEST;

// Clears the row of `id` and stores `def` in it (a row written field by field).
void ItemDef_Direct(int id, const ItemDef& def);
void ItemDef_MakeHair(int id, const char* name, uint32_t extraFlags, int iconId, int modelId);
void ItemDef_MakeClass11(int id, const char* name, int subtype, int value, int charges, int minutes, int iconId,
                         int modelId);
void ItemDef_MakeClass10(int id, const char* name, int subtype, int value, int amount, int iconId, int modelId);
void ItemDef_MakeSpellItem(int id, int itemClass, int subtype, int value, int amount, int iconId, int modelId,
                           int useKind, int spellId, int castTime, int manaCost, int conditionMax, float rate,
                           int reuseDelay);
void ItemDef_MakeCrystal(int id, const char* name, int itemClass, int subtype, uint32_t extraFlags, int value,
                         int amount, int iconId, int modelId, int useKind, int spellId, int castTime, int manaCost,
                         int divisor, float rate, int reuseDelay);
void ItemDef_MakeClass9(int id, int itemClass, int subtype, int value, int amount, int iconId, int modelId, int useKind,
                        int spellId, int castTime, int unreadNumber, int reuseDelay);
void ItemDef_MakePotion(int id, const char* name, int itemClass, int subtype, int value, int amount, int iconId,
                        int modelId, int useKind, int spellId, int castTime, int unreadNumber, int reuseDelay);
// Marks a built row as merchant stock (store flag) with its identification grade.
void ItemDef_SetStock(int id, int storeFlag, int identifyGrade);

// The content: every row of the table in ascending id order.
void ItemTable_BuildRows();
