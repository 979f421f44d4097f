// Breath of creature rows: maximum, current total, drain and refill.
#include "characters/pc_breath.h"

#include <algorithm>

#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"

namespace {
constexpr int kBreathSkill = 32;
constexpr int kFirstCharges = 120;
constexpr int kSecondCharges = 600;
constexpr int kDrownTimerMs = 4000;

// The equipped breath item `id` of a hero row, or null.
ItemInstance* WornBreathItem(int row, int id) {
    if (row < 0 || row >= kPartyRows) return nullptr;
    const int slot = PC_FindEquipped(gPCData[row], id);
    return slot >= 0 && slot < kInventorySlots ? &gPCData[row].inventory[slot] : nullptr;
}

// Takes `amount` from the charges of `item` when they cover more than it (true); else empties
// the item and lowers `amount` by what it held (false).
bool DrainCharges(ItemInstance& item, int& amount) {
    // An amount equal to the charges takes the other path: the item is emptied, `amount` becomes 0
    // and the result is false. With 120 charges and an amount of 150, 30 is left for the next
    // source.
    if (amount < item.count) {
        item.count -= amount;
        return true;
    }
    amount -= item.count;
    item.count = 0;
    return false;
}
}  // namespace

int Creature_CalcMaxAir(int row, int base) {
    if (!Monster_RowInTable(row)) return 0;
    MonsterData& m = Monster[row];
    int own = base + 10;
    m.drownDamage = 0;
    if (row < kPartyRows) {
        const int level = gPCData[row].skills[kBreathSkill].level;  // a packed field: copied first
        // Each skill level up to 6 adds 10: base 20 at level 3 gives 20 + 10 + 30 = 60.
        own += std::clamp(level, 0, 6) * 500 / 50;
    }
    // The own maximum is stored in 16 bits, so it is limited before the cast.
    own = std::clamp(own, 0, static_cast<int>(INT16_MAX));
    m.breath[1] = static_cast<int16_t>(own);
    int total = own;
    if (WornBreathItem(row, kBreathItemFirst)) {
        total += kFirstCharges;
        // The second item counts only while the first is worn as well; Creature_CalcAir and
        // Creature_DrainAir follow the same rule.
        if (WornBreathItem(row, kBreathItemSecond)) total += kSecondCharges;
    }
    m.maxAir = total;
    return total;
}

void Creature_RefillAir(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (ItemInstance* first = WornBreathItem(row, kBreathItemFirst)) first->count = kFirstCharges;
    if (ItemInstance* second = WornBreathItem(row, kBreathItemSecond)) second->count = kSecondCharges;
    // Copies the stored maxima without recomputing them, so Creature_CalcMaxAir must have run
    // since the last change of base, skill or worn items.
    m.breath[0] = m.breath[1];
    m.air = m.maxAir;
    m.drownDamage = 0;
    m.drownTimer = kDrownTimerMs;
}

int Creature_CalcAir(int row) {
    if (!Monster_RowInTable(row)) return 0;
    int air = Monster[row].breath[0];
    if (const ItemInstance* first = WornBreathItem(row, kBreathItemFirst)) {
        air += first->count;
        if (const ItemInstance* second = WornBreathItem(row, kBreathItemSecond)) air += second->count;
    }
    return air;
}

// Changes the maxima and the total but not the row's own current air in breath[0].
void Creature_UpdateAir(int row, int base) {
    if (!Monster_RowInTable(row)) return;
    Monster[row].maxAir = Creature_CalcMaxAir(row, base);
    Monster[row].air = Creature_CalcAir(row);
}

void Creature_DrainAir(int row, int amount) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // The total drops by the full amount first, because DrainCharges lowers `amount` as it goes.
    // Draining 150 with 120 charges in the first item, no second item and 60 own air leaves 30 in
    // breath[0].
    m.air -= amount;
    if (ItemInstance* first = WornBreathItem(row, kBreathItemFirst)) {
        if (DrainCharges(*first, amount)) return;
        ItemInstance* second = WornBreathItem(row, kBreathItemSecond);
        if (second && DrainCharges(*second, amount)) return;
    }
    // Reached when the worn items could not cover more than the amount. The comparison stops own
    // air at 0.
    m.breath[0] = static_cast<int16_t>(amount < m.breath[0] ? m.breath[0] - amount : 0);
    m.drownDamage = 0;
}
