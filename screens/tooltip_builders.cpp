// The tooltip builders: items, spells, the action bar, creatures, prop labels, traits,
// skills and the creation screen's help texts.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/spell_table.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spell_cast.h"
#include "creatures/spell_effects.h"
#include "objects/object_defs.h"
#include "render/string_files.h"
#include "screens/item_names.h"
#include "screens/item_text.h"
#include "screens/tooltips.h"
#include "shell/entry.h"
#include "shell/status_message.h"

namespace {

// Turns game records into tooltip lines and shows them. A builder checks its index or pointer,
// empties the shared line store, appends a title and then the details, and hands over to
// Tooltip_Show, which draws whatever the store holds. The order of the Tip_ calls matters, since
// the first line added becomes the title. A builder that returns early does so before Tip_Clear,
// so it draws nothing and leaves the store as it was. Tooltip_SpellTimeLines is the exception: it
// just appends lines for ACTIONDETAIL to a store already begun.
constexpr int kTextValue = 5048;
constexpr int kTextRepairPrice = 5256;
constexpr int kTextIdentifyPrice = 5257;
constexpr int kPriceKindRepair = 1, kPriceKindIdentify = 3;
constexpr int kTextLevel = 5207;
constexpr int kKindWords = 1600;  // + the creature record's kind
constexpr int kTraitNames = 2400;
constexpr int kTraitLines = 7800;  // + 3 x trait, three lines each
constexpr int kTraits = 40;
constexpr int kSkillNames = 1800;
constexpr int kSkillsShown = 57;
constexpr int kTextSkillTitle = 5262;
constexpr int kTextSkillValue = 5036;
constexpr int kTextPractice = 5261;
constexpr int kTextMana = 5239;
constexpr int kTextQuickCast = 5240;
constexpr int kTextCastTime = 5241;
constexpr int kTextSeconds = 5242;
constexpr int kTextMinutes = 5243;
constexpr int kTextDuration = 5244;
constexpr int kQuickCastMs = 500;
constexpr int kSpellUseKind = 4;
constexpr int kAttributeTips = 8200, kClassTips = 8300, kRaceTips = 7500;
// Offsets from kAttributeTips: attribute 3 starts at string 8200 + 17 = 8217. The text's length is
// not stored, as an empty string ends it.
constexpr int kAttributeTipStart[6] = {0, 6, 12, 17, 22, 26};
// Choices 0 and 1 share offset 0 and so show the same text; choice 4 starts at string 8322.
constexpr int kClassTipStart[5] = {0, 0, 7, 14, 22};
// Choice 3 starts at string 7500 + 5 * 3 = 7515. Reading stops at an empty string, not at the
// step, so a text needs one within its five strings to stay apart from the next.
constexpr int kRaceChoices = 16, kRaceTipStep = 5;

bool SpellItemClass(int itemClass) {
    return itemClass == ITEMCLASS_SPELL0 || itemClass == ITEMCLASS_CRYSTAL || itemClass == ITEMCLASS_SPELL2 ||
           itemClass == ITEMCLASS_SPELL3;
}

// Lines from consecutive system strings starting at `first` until an empty one.
void TipLinesFrom(int first, int x, int y) {
    Tip_Clear();
    // The count test also bounds the walk when no empty string turns up: it ends once the store is
    // full. If the first string is empty the store stays empty and nothing is drawn.
    for (int id = first; gTipLineCount < kTipLines; ++id) {
        const char* text = SysString(id);
        if (!text[0]) break;
        Tip_Add(text);
    }
    Tooltip_Show(x, y);
}

}  // namespace

void Tooltip_ItemInstance(const ItemInstance* instance, int row, int slot, int x, int y, int known, int price,
                          int priceKind) {
    if (!instance || instance->itemId == 0) return;
    // The instance's flag can raise `known` but not lower it; a caller that passes 1 keeps it.
    if (instance->flags & INST_KNOWN) known = 1;
    const ItemDef& def = Item_Def(instance->itemId);
    if (price == -1) {
        // The product is taken in 64 bits so that it can be capped before it is narrowed. A value
        // of 500 at magic level 3 gives 1500, at level 0 or 1 it stays 500, and 1,000,000,000 at
        // level 3 is cut to INT32_MAX.
        const int64_t value = static_cast<int64_t>(def.value) * (instance->magicLevel > 1 ? instance->magicLevel : 1);
        price = value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
    }
    char name[kItemNameTextBytes];
    Item_GetName(instance->itemId, known, instance, name);
    Tip_Clear();
    Item_BuildDescription(instance, instance->itemId, row, slot, name, instance->magicTier, instance->count,
                          instance->condition, known);
    // A price of zero, or a negative one other than -1, adds no price line.
    if (price > 0) {
        if (priceKind == kPriceKindRepair) Tip_AddText(kTextRepairPrice, {TextArg::Char(1), price});
        else if (priceKind == kPriceKindIdentify) Tip_AddText(kTextIdentifyPrice, {TextArg::Char(1), price});
        else Tip_AddText(kTextValue, {price});
    }
    Tooltip_Show(x, y);
}

void Tooltip_ItemDef(int itemId, int row, int known, int x, int y) {
    if (!Item_IdInTable(itemId)) return;
    const ItemDef& def = Item_Def(itemId);
    char name[kItemNameTextBytes];
    Item_GetName(itemId, known, nullptr, name);
    Tip_Clear();
    // With no instance to ask, the definition's own tier, amount and full condition take its
    // place, and slot -1 stands for no inventory slot.
    Item_BuildDescription(nullptr, itemId, row, -1, name, def.magicTier, def.amount, def.conditionMax, known);
    if (def.itemClass != ITEMCLASS_MONEY && def.value > 0) Tip_AddText(kTextValue, {static_cast<int>(def.value)});
    Tooltip_Show(x, y);
}

void Tooltip_Spell(int itemId, int known, int x, int y) {
    if (!Item_IdInTable(itemId)) return;
    char name[kItemNameTextBytes];
    Item_GetName(itemId, known, nullptr, name);
    Tip_Clear();
    const int code = Tooltip_TierCode(Item_Def(itemId).magicTier);
    // Code 0 must not go through "%c": it would write a terminator as the first byte and the name
    // would not show.
    if (code) Tip_AddF("%c%s", code, name);
    else Tip_Add(name);
    Tooltip_Show(x, y);
}

void Tooltip_SpellTimeLines(int castMs, int durationMs) {
    if (castMs <= kQuickCastMs) Tip_AddText(kTextQuickCast);
    else if (castMs % 1000 != 0)
        Tip_AddF("%s %2.2f %s", SysString(kTextCastTime), castMs * 0.001, SysString(kTextSeconds));
    else
        Tip_AddF("%s %d %s", SysString(kTextCastTime), castMs / 1000, SysString(kTextSeconds));
    const int d = durationMs;
    if (d <= 0) return;
    // Below one minute the duration is in seconds, from there on in minutes, with decimals just
    // for uneven values: 45500 ms gives "45.50" seconds, 90000 ms "1.50" minutes and 120000 ms "
    // 2" minutes.
    if (d < 60000) {
        if (d % 1000 != 0) Tip_AddF("%s %2.2f %s", SysString(kTextDuration), d * 0.001, SysString(kTextSeconds));
        else Tip_AddF("%s %2d %s", SysString(kTextDuration), d / 1000, SysString(kTextSeconds));
    } else if (d % 60000 != 0) {
        Tip_AddF("%s %2.2f %s", SysString(kTextDuration), d / 60000.0, SysString(kTextMinutes));
    } else {
        Tip_AddF("%s %2d %s", SysString(kTextDuration), d / 60000, SysString(kTextMinutes));
    }
}

void ACTIONDETAIL(int row, int slot, int x, int y, int known) {
    // Tested before either index is used on an array. A bad index goes to FatalError here, while
    // the other builders simply return.
    if (row < 0 || row >= kPartySize || slot < 0 || slot >= kActionBarEntries)
        FatalError("ACTIONDETAIL:: INVSLOT == NULL");
    const PCRecord& pc = gPCData[row];
    const int invSlot = pc.actionBar[slot].slot;
    // A bar entry holds an inventory slot number, not an item. A number outside the inventory
    // becomes null and is treated like an empty slot below.
    const ItemInstance* inst = invSlot >= 0 && invSlot < kInventorySlots ? &pc.inventory[invSlot] : nullptr;
    if (!inst || inst->itemId == 0) {
        ShowStatusMessage("ACTIONDETAIL:: IREC==0", 1);
        return;
    }
    const ItemDef& def = Item_Def(inst->itemId);
    // The entry's own item decides what is known, whatever the caller passes.
    known = (inst->flags & INST_KNOWN) || Item_IsKnown(inst->itemId) ? 1 : 0;
    char name[kItemNameTextBytes];
    Item_GetName(inst->itemId, known, inst, name);
    Tip_Clear();
    Tip_Add(name);
    const int spell = Spell_GetIndex(def.spellId);
    // A negative spell index must not reach the calls below, which take it as the spell to look
    // up. An item that fails one of these tests shows its name alone.
    if (SpellItemClass(def.itemClass) && def.useKind == kSpellUseKind && spell >= 0) {
        if (def.itemClass == ITEMCLASS_SPELL2) Item_ReagentLine(def, row);
        int cost = 0;
        // Called for the cost it stores, not for its result. If `cost` stays 0, no mana line is
        // added.
        GetSpellCastsLeft(row, invSlot, spell, &cost);
        if (cost >= 1) Tip_AddF("%s %d", SysString(kTextMana), cost);
        // The duration is what the spell's effect gives when this character casts it.
        Tooltip_SpellTimeLines(def.castTime, SpellEffect_Duration(spell, row));
    }
    Tooltip_Show(x, y);
}

void Tooltip_Creature(int row, int x, int y) {
    if (!Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    int level = 1, kind = 1;
    // A creature record decides level and kind. Without one, the first kPartySize rows take the
    // party member's level and keep kind 1, which names string 1601.
    if (m.rec) {
        level = m.rec->data.level;
        kind = m.rec->data.creatureType;
    } else if (row < kPartySize) {
        level = gPCData[row].level;
    }
    if (level < 1) level = 1;
    Tip_Clear();
    Tip_Add(GetMonsterName(row));
    Tip_AddF("%s %d %s", SysString(kTextLevel), level, SysString(kKindWords + kind));
    Tooltip_Show(x, y);
}

void Tooltip_Text(int propRecord, int x, int y) {
    const PropRecord* rec = PropRec_Get(propRecord);
    if (!rec) return;
    // One byte longer than the record's field, because a name that fills the field has no
    // terminator of its own.
    char name[sizeof rec->name + 1];
    std::memcpy(name, rec->name, sizeof rec->name);
    name[sizeof rec->name] = '\0';
    Tip_Clear();
    Tip_Add(name);
    Tooltip_Show(x, y);
}

void Tooltip_TextEntry(int trait, int x, int y) {
    if (trait < 0 || trait >= kTraits) return;
    Tip_Clear();
    Tip_AddF("%c%s", kTipCodeTitle, SysString(kTraitNames + trait));
    // Trait 4 uses strings 7812 to 7814. The first is added even when empty and then takes up a
    // line's height; the other two are skipped when empty.
    Tip_Add(SysString(kTraitLines + 3 * trait));
    for (int i = 1; i <= 2; ++i) {
        const char* more = SysString(kTraitLines + 3 * trait + i);
        if (more[0]) Tip_Add(more);
    }
    Tooltip_Show(x, y);
}

void Tooltip_Skill(int row, int skill, int x, int y) {
    if (skill < 0 || skill >= kSkillsShown || row < 0 || row >= kPartySize) return;
    const PCRecord& pc = gPCData[row];
    const int points = pc.skills[skill].practice;
    const int cost = PC_SkillCost(pc, skill);
    // Practice 30 of cost 120 gives 25. A cost of zero or less counts as 100, which also avoids
    // dividing by zero, and the clamps below hold the result in 0..100 when practice exceeds the
    // cost.
    int64_t percent = cost > 0 ? static_cast<int64_t>(points) * 100 / cost : 100;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    Tip_Clear();
    Tip_AddText(kTextSkillTitle, {TextArg::Char(kTipCodeTitle), SysString(kSkillNames + skill)});
    Tip_AddText(kTextSkillValue, {static_cast<int>(pc.skills[skill].level)});
    Tip_AddText(kTextPractice, {TextArg::Char(1), points, TextArg::Char('/'), cost, percent, TextArg::Char('%')});
    Tooltip_Show(x, y);
}

void CharCreate_TipAttribute(int attribute, int x, int y) {
    // The bound has to match the length of kAttributeTipStart, which is indexed next.
    if (attribute < 0 || attribute >= 6) return;
    TipLinesFrom(kAttributeTips + kAttributeTipStart[attribute], x, y);
}

void CharCreate_TipClass(int choice, int x, int y) {
    if (choice < 0 || choice >= 5) return;
    TipLinesFrom(kClassTips + kClassTipStart[choice], x, y);
}

void CharCreate_TipRace(int choice, int x, int y) {
    if (choice < 0 || choice >= kRaceChoices) return;
    TipLinesFrom(kRaceTips + kRaceTipStep * choice, x, y);
}
