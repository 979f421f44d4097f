// Item use: potions, cures, mana, the scripted pointing item, the hand-over of spell items to
// the cast, and the charges an item uses up.
#include "creatures/item_use.h"

#include <algorithm>

#include "characters/item_def.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/combat_visuals.h"
#include "creatures/conditions.h"
#include "creatures/creature_anims.h"
#include "creatures/damage.h"
#include "creatures/item_use_local.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "script/scene.h"
#include "shell/random.h"
#include "shell/spoke.h"

namespace {

// Use kinds (ItemDef::useKind).
constexpr int kUseHeal = 1;
constexpr int kUseCast = 4;
constexpr int kUseCure = 7;
// Such an item starts its cooldown but keeps its count.
constexpr int kUseNoCharge = 8;
constexpr int kUseManaDrink = 9;
constexpr int kUseMana = 10;

// Use rules (ItemDef::useRule).
constexpr int kRuleNone = 0;
// The pointer returns before the checks of useKind, so it has no cooldown and uses no charge.
constexpr int kRulePointer = 1;
constexpr int kRuleCounted = 2;

constexpr int kTraitPotency = 10;  // potions give a tenth more
constexpr int kPointerEffect = 128, kPointerSound = 9;
constexpr float kPointerReach = 8192.0f;
constexpr int kDrinkSound = 52, kManaDrinkSound = 37;
constexpr int kDrinkAnim = 52, kManaDrinkAnim = 46;
constexpr int kDrinkTime = 1800, kManaDrinkTime = 1500;  // ms of the action timer

// The statuses that spells 85 and 97 may be used against although the row cannot act.
bool HeldByStatus(const MonsterData& m) {
    return m.statuses[0].value || m.statuses[3].value || m.statuses[12].value || m.statuses[13].value;
}

// May the row use an item of spell id `spell` now?
bool MayUse(int row, int spell) {
    // Being able to act is enough for any item. Otherwise spell 91 is let through while the row's
    // life state is not active, and 85 and 97 while one of the four statuses holds it.
    if (CanMonsterAct(row)) return true;
    const MonsterData& m = Monster[row];
    if (m.lifeState != LIFE_ACTIVE && spell == 91) return true;
    return HeldByStatus(m) && (spell == 85 || spell == 97);
}

void PlayOnRow(int row, int sound) {
    const float zero[3] = {0, 0, 0};
    NetMsg_SFX(sound, 1, row, zero);
}

// Shared by healing, cures and plain mana. The timer is raised to 1800 ms at least, so a longer
// action that is already running is not cut short.
int CommonEnding(int row) {
    PlayOnRow(row, kDrinkSound);
    SetMonsterActionAnim(row, kDrinkAnim, 0, 1, 1.0f);
    MonsterData& m = Monster[row];
    m.actionTimer = std::max(m.actionTimer, kDrinkTime);
    return 0;
}

// The first monster row with NPC number `npc`, or -1.
int FindNPCRow(int npc) {
    // Starts after the party rows, so a hero is not matched, and stops at the table's end even if
    // the count were larger.
    for (int r = kPartyRows; r < gMonsterCount && r < MAX_MONSTER; ++r)
        if (Monster[r].inUse && Monster[r].npcNumber == npc) return r;
    return -1;
}

// The scripted pointing item: in two scenes it points at the NPC the scene waits for.
int UsePointer(int row) {
    int npc = 0;
    // Each scene is recognised by one switch that is set and another that is still clear. Setting
    // the second makes the hint a single event; later uses fall through to the plain one.
    if (gSpokeNumber == 6 && gSwitchState[6][11] == 1 && gSwitchState[6][13] == 0) {
        gSwitchState[6][13] = 1;
        npc = 52;
    } else if (gSpokeNumber == 0 && gSwitchState[0][33] == 1 && gSwitchState[0][32] == 0) {
        gSwitchState[0][32] = 1;
        npc = 104;
    }
    if (npc) {
        const int at = FindNPCRow(npc);
        if (at >= 0) {
            LaunchCasterEffect(row, at, kPointerEffect, kPointerSound, -1);
        } else {
            // The NPC is not in the table, so the effect goes to the ground, but the switch stays
            // set.
            LaunchGroundEffect(row, kPointerEffect, kPointerSound, -1, kPointerReach);
        }
        return 0;
    }
    // Without a waiting scene the row also plays the drink animation and is busy for 1800 ms,
    // which the scripted case leaves out.
    SetMonsterActionAnim(row, kDrinkAnim, 0, 1, 1.0f);
    Monster[row].actionTimer = std::max(Monster[row].actionTimer, kDrinkTime);
    LaunchGroundEffect(row, kPointerEffect, kPointerSound, -1, kPointerReach);
    return 0;
}

// A potion's amount: 0 or less means `full`; the potency trait adds a tenth.
int PotionAmount(int row, int amount, int full) {
    if (amount <= 0) amount = full;
    // With the trait an amount of 50 becomes 50 + 5 + 0 or 1, so 55 or 56. Below 10 the tenth
    // rounds down to 0 and only the random point is left.
    if (PC_TestTraitAlive(row, kTraitPotency)) amount += amount / 10 + static_cast<int>(Rand_Below(2));
    return amount;
}

}  // namespace

ItemInstance* ItemUse_Slot(int row, int slot) {
    if (row < 0 || row >= MAX_MONSTER || slot < 0 || slot >= kInventorySlots) return nullptr;
    // Party rows look into the whole inventory, while a monster has just its carried items, so a
    // slot can be valid for a hero and null for a monster.
    if (row < kPartyRows) return PC_Slot(&gPCData[row], slot);
    return slot < kCarriedItems ? &Monster[row].items[slot] : nullptr;
}

bool ItemUse_IsSpellItem(int itemClass) {
    return itemClass == ITEMCLASS_SPELL0 || itemClass == ITEMCLASS_CRYSTAL || itemClass == ITEMCLASS_SPELL2 ||
           itemClass == ITEMCLASS_SPELL3;
}

int UseItemFromSlot(int row, int target, int slot, int /*unused*/, int* out) {
    // Filled before any check, so the caller can read it whatever the result.
    if (out) {
        out[0] = -1;
        out[1] = 0;
        out[2] = target;
    }
    ItemInstance* item = ItemUse_Slot(row, slot);
    if (!item || item->itemId == 0) return 0;
    MonsterData& m = Monster[row];
    m.contactTarget = -1;
    const ItemDef& def = Item_Def(item->itemId);
    // Tested before conditions 18 and 2 are removed, so an item that may not be used does not end
    // them.
    if (!MayUse(row, def.spellId)) return 0;
    RemoveMonsterConditionType(row, 18);
    RemoveMonsterConditionType(row, 2);

    const bool party = row < kPartyRows;
    // An unknown rule ends here with 0. The counted rule refuses an empty item of a hero before it
    // reaches the cooldown.
    switch (def.useRule) {
        case kRuleNone:
            break;
        case kRuleCounted:
            if (party && item->count <= 0) return -1;
            break;
        case kRulePointer:
            return UsePointer(row);
        default:
            return 0;
    }
    if (def.useKind == 0) return 0;
    // Status 2 stops spell items at this point, before UseMonsterItem could take their price.
    if (def.useRule == kRuleNone && ItemUse_IsSpellItem(def.itemClass) && m.statuses[2].value) return 0;
    if (def.useKind == kUseCast) {
        if (Spell_GetIndex(def.spellId) < 0) return -1;
        // UseMonsterItem does its own checks and payment for the item, so the cooldown and the
        // charge below are not applied to a cast.
        return UseMonsterItem(row, target, 0, slot);
    }
    // Only heroes pay with a cooldown and a charge; a monster's carried item keeps its count.
    if (party) {
        if ((item->flags & INST_UNUSABLE) || item->cooldownLeft > 0 || m.spellRecoveryLeft > 0 || m.castHoldLeft > 0 ||
            GetItemCount(row, slot) < 1)
            return -1;
        item->cooldownTotal = item->cooldownLeft = def.reuseDelay;
        if (def.useKind != kUseNoCharge) UseItemCharge(row, slot, 1);
    }
    switch (def.useKind) {
        case kUseHeal:
            // spellId is no spell for these kinds: it is the amount to heal or the mana to
            // restore, and for a cure the status to remove.
            HealMonster(row, PotionAmount(row, def.spellId, m.maxHitPoints));
            return CommonEnding(row);
        case kUseCure:
            CureMonsterStatus(row, def.spellId);
            return CommonEnding(row);
        case kUseManaDrink:
        case kUseMana: {
            const int amount = PotionAmount(row, def.spellId, m.maxMana);
            // The mana is read as unsigned before the addition, and the sum is capped: 90 + 55
            // with a maximum of 120 gives 120.
            m.mana = static_cast<int16_t>(std::min<int>(static_cast<uint16_t>(m.mana) + amount, m.maxMana));
            if (party) gPCData[row].mana = m.mana;
            if (def.useKind == kUseMana) return CommonEnding(row);
            PlayOnRow(row, kManaDrinkSound);
            SetMonsterActionAnim(row, kManaDrinkAnim, 0, 1, 1.0f);
            m.actionTimer = std::max(m.actionTimer, kManaDrinkTime);
            // The hold of 1.5 s matches the 1500 ms of the action timer, so body and action are
            // released together.
            SetMonsterHitStun(row, 1.5f);
            return 0;
        }
        default:
            return 0;
    }
}

void UseItemCharge(int row, int slot, int amount) {
    if (row < 0 || row >= kPartyRows) return;
    ItemInstance* item = PC_Slot(&gPCData[row], slot);
    if (!item || slot >= kInventorySlots || item->itemId == 0) return;
    const ItemDef& def = Item_Def(item->itemId);
    const int c = def.itemClass;
    // Spell items are paid for with mana or a reagent, so calling this for them changes nothing.
    if (ItemUse_IsSpellItem(c) || c == ITEMCLASS_CHARGED || c == ITEMCLASS_SPELL4) return;  // no charges to use
    // Items that stay in the slot with a count of 0, which is why other code has to test the count
    // and not just the item id.
    const bool keepsPlace = c == ITEMCLASS_COUNTED || (c == ITEMCLASS_WEAPON && def.chargeMode == 4) || def.useRule > 0;
    if (item->count <= 0) return;
    item->count -= amount;
    if (item->count > 0) return;
    // Using more than is left ends at 0: a count of 1 minus 3 is not kept as -2.
    item->count = 0;
    if (!keepsPlace) NetMsg_ZEROINVITEM(row, slot);
}

void SetMonsterHitStun(int row, float seconds) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // Body state and timer are overwritten, so a shorter hold replaces a longer one that is still
    // running. 1.5 s becomes 1500 ms.
    m.bodyState = BODY_STUNNED;
    m.moveState = 0;
    m.bodyTimer = static_cast<int32_t>(seconds * 1000.0f);
}

int GetItemCount(int row, int slot) {
    if (row < 0 || row >= kPartyRows || slot < 0 || slot >= kInventorySlots) return 0;
    const ItemInstance* item = PC_Slot(gPCData[row], slot);
    return item && item->itemId != 0 ? item->count : 0;
}
