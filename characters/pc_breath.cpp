// Breath maximum and refill of creature rows.
#include "characters/pc_breath.h"

#include <algorithm>

#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "shell/service_calls.h"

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
}  // namespace

int Creature_CalcMaxAir(int row, int base) {
    if (!Monster_RowInTable(row)) return 0;
    MonsterData& m = Monster[row];
    int own = base + 10;
    m.drownDamage = 0;
    if (row < kPartyRows) own += std::min(gPCData[row].skills[kBreathSkill].level * 500, 3000) / 50;
    m.breath[1] = static_cast<int16_t>(own);
    int total = own;
    if (WornBreathItem(row, kBreathItemFirst)) {
        total += kFirstCharges;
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
    m.breath[0] = m.breath[1];
    m.air = m.maxAir;
    m.drownDamage = 0;
    m.drownTimer = kDrownTimerMs;
}

void Creature_DrainAir(int row, int amount) { ServiceCall_Note("Creature_DrainAir(%d, %d)", row, amount); }
