// Wear of armour, shields and weapons by the blows they take or deal.
#include "creatures/combat_wear.h"

#include <algorithm>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "net/inventory_messages.h"
#include "creatures/status_local.h"

using namespace status_local;

namespace {

// Turns a blow into lost condition on the armour, weapon or shield involved. The armour and shield
// paths choose a slot and share one roll that sets the blow against the piece's worn value and
// resistance, while the weapon path makes a simpler roll capped by its bound. All three end in the
// same step, which lowers the condition and, for party rows, refreshes the stats and tells the
// owner. Items that cannot wear are turned away before any roll.
constexpr int kWearFromLevel = 5;  // heroes below this level wear nothing
constexpr int kJewelClass = 17, kJewelArmourSubtype = 2;

// A monster slot outside its carried items gives null, and callers must test the result before
// use.
ItemInstance* RowItem(int row, int slot) {
    if (PartyRow(row)) return PC_Slot(&gPCData[row], slot);
    return slot >= 0 && slot < kCarriedItems ? &Monster[row].items[slot] : nullptr;
}

bool Unwearable(const ItemDef& def) { return (def.flags & ITEM_INDESTRUCTIBLE) || def.conditionMax == 0; }

void Worn(int row, int slot, ItemInstance& item, int u) {
    // Condition stops at 0 however large the wear. Monster rows are finished after this, because
    // gPCData is indexed by party rows.
    item.condition = std::max(0, item.condition - u);
    if (!PartyRow(row)) return;
    PC_RecalcStats(&gPCData[row]);
    NetMsg_ITEMUP(gPCData[row].owner, row, slot, ITEMUP_CONDITION, item.condition);
}

// The wear of a piece of worn value w that took a blow of `a`; its resistance to the damage
// type protects it.
void WearPiece(int row, int slot, ItemInstance& item, int a, int w, int damageType) {
    // The blow must first beat a random share of the worn value, so a strong piece often shrugs
    // off a weak blow entirely.
    if (a - Random(w + 1) <= 0) return;
    int b = a;
    // Each point of w adds a draw, and the bounds grow with i (2, 3, 3, 4 for i = 1 to 4), so
    // protection rises faster than w itself.
    for (int i = 1; i <= w; ++i) b -= Random(i / 2 + 2);
    b = std::max(b, 2);
    int u = Random(b);
    if (u == 0) return;
    if (damageType >= 0 && damageType <= 5) {
        const int r = Item_Def(item.itemId).resistance[damageType];
        if (r >= 100) return;
        // With r = 50 the cut is 25 percent plus a draw: a draw of 10 makes it 35, and u = 20
        // loses 7 to leave 13. Integer division means a u of 2 loses nothing at that rate.
        u -= u * (r / 2 + Random(r / 2)) / 100;
        if (u < 1) return;
    }
    Worn(row, slot, item, u);
}

}  // namespace

int WearPCArmour(int row, int damage, int damageType) {
    if (damage <= 1 || !PartyRow(row) || gPCData[row].level < kWearFromLevel) return 0;
    PCRecord& pc = gPCData[row];
    int bySubtype[8];
    // -1 marks a subtype with no equipped piece. If two equipped pieces share a subtype, the later
    // inventory slot replaces the earlier one.
    std::fill(std::begin(bySubtype), std::end(bySubtype), -1);
    int jewel = -1;
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        const ItemInstance& inst = pc.inventory[slot];
        if (!(inst.flags & INST_EQUIPPED) || !Item_IdInTable(inst.itemId)) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        if (def.itemClass == ITEMCLASS_ARMOUR && def.subtype >= 0 && def.subtype <= 7 && def.subtype != 6)
            bySubtype[def.subtype] = slot;
        else if (def.itemClass == kJewelClass && def.subtype == kJewelArmourSubtype)
            jewel = slot;
    }
    const int x = Random(100);
    // {subtype, highest x that reaches it}
    static constexpr int kOrder[6][2] = {{0, 34}, {1, 49}, {7, 64}, {5, 79}, {3, 89}, {4, 94}};
    int slot = -1;
    // The limits rise along the table, so x sets where the search starts and empty places fall
    // through to later ones. An x of 40 passes over subtype 0 and tries 1, 7, 5, 3 and 4; an x
    // above 94 goes straight to the jewel.
    for (const auto& o : kOrder)
        if (x <= o[1] && bySubtype[o[0]] >= 0) {
            slot = bySubtype[o[0]];
            break;
        }
    if (slot < 0) slot = jewel;
    if (slot < 0) return 0;
    ItemInstance& item = pc.inventory[slot];
    const ItemDef& def = Item_Def(item.itemId);
    if (Unwearable(def)) return def.armourValue;
    // The worn value is taken before the wear, so the returned w describes the piece as the blow
    // met it. The two draws shift it either way, and it never falls below 1.
    const int w = std::max(1, GetItemWornValue(item.itemId, item.condition, nullptr) + Random(3) - Random(3));
    WearPiece(row, slot, item, damage, w, damageType);
    return w;
}

void WearWeapon(int row, int damage, int itemId, int slot, int bound) {
    if (damage <= 1 || row < 0 || !Monster_RowInTable(row)) return;
    if (PartyRow(row) && gPCData[row].level < kWearFromLevel) return;
    ItemInstance* item = RowItem(row, slot);
    // The slot must still hold the item that struck; otherwise a different item would take the
    // wear.
    if (!item || item->itemId != itemId || !Item_IdInTable(itemId) || Unwearable(Item_Def(itemId))) return;
    const int reach = Random(std::max(bound, 2));
    // Wear is limited by both half the damage and the draw from bound. With damage 20 and a reach
    // of 5 the limit is min(10, 5) = 5, and the last draw is made from Random(6).
    const int u = Random(std::min(damage / 2, reach) + 1);
    if (u > 0) Worn(row, slot, *item, u);
}

void WearShield(int row, int damage, int damageType) {
    static constexpr int kNaturalGuards[] = {25, 40, 43, 61, 63, 87, 88, 89, 90, 149, 150, 152};
    if (damage < 2 || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    if (std::find(std::begin(kNaturalGuards), std::end(kNaturalGuards), m.modelKind) != std::end(kNaturalGuards))
        return;
    // A row under one of these guard conditions keeps its shield unworn, whatever the damage.
    if (Monster_HasCondition(m, COND_GUARD_2) || Monster_HasCondition(m, COND_GUARD_3) ||
        Monster_HasCondition(m, COND_GUARD_4))
        return;
    const int slot = GetShieldSlot(row);
    ItemInstance* item = RowItem(row, slot);
    if (!item || !Item_IdInTable(item->itemId) || Unwearable(Item_Def(item->itemId))) return;
    WearPiece(row, slot, *item, damage, GetShieldBlockValue(row, nullptr, nullptr), damageType);
}
