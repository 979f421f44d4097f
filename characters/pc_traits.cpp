// Trait bits, the traits offered for choice and the trait totals.
#include "characters/pc_traits.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"

uint8_t gTraitOffers[kTraitOffers];
int32_t gTraitTotals[kTraitTotals];

namespace {

// Read as a signed byte: 0xFF becomes -1, which passes the nonzero tests below but fails the
// greater-than ones.
int Flag(const PCRecord& pc, int n) { return static_cast<int8_t>(pc.questFlags[n]); }

// What one set trait adds to the character page's totals.
struct TraitBonus {
    int trait;
    int total;
    int amount;
};
// A trait may have several rows, one per total it feeds: trait 33 adds 2 to total 0 and 10 each to
// totals 1 and 3. Total 2 has no row and stays 0.
constexpr TraitBonus kTraitBonuses[] = {
    {0, 0, 2},   {9, 0, 2},   {12, 0, 2},  {33, 0, 2},  {35, 0, 2},  {21, 0, 3},  {25, 0, 4},  {28, 0, 4},
    {38, 0, 1},  {6, 1, 10},  {22, 1, 10}, {33, 1, 10}, {35, 1, 10}, {25, 1, 20}, {38, 1, 5},  {3, 3, 10},
    {12, 3, 10}, {22, 3, 10}, {32, 3, 10}, {33, 3, 10}, {25, 3, 20}, {28, 3, 20}, {31, 3, 20}, {9, 4, 2},
    {12, 4, 2},  {35, 4, 2},  {24, 4, 4},  {31, 4, 5},  {38, 4, 1},  {11, 5, 15},
};

}  // namespace

void PC_SetTrait(PCRecord* pc, int trait) {
    // Trait 37 is bit 5 of word 1.
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] |= 1u << (trait % 32);
}

void PC_ClearTrait(PCRecord* pc, int trait) {
    if (trait >= 0 && trait < kPCTraitBits) pc->traits[trait / 32] &= ~(1u << (trait % 32));
}

int PCRec_TestTrait(const PCRecord* pc, int trait) {
    if (trait < 0 || trait >= kPCTraitBits) return 0;
    return (pc->traits[trait / 32] >> (trait % 32)) & 1u;
}

int PC_TestTrait(int row, int trait) {
    if (row < 0 || row >= kPartySize || !Monster[row].inUse) return 0;
    return PCRec_TestTrait(&gPCData[row], trait);
}

int PC_TestTraitAlive(int row, int trait) {
    // PC_TestTrait goes first because it checks the row before Monster is indexed.
    if (!PC_TestTrait(row, trait) || Monster[row].lifeState != LIFE_ACTIVE) return 0;
    return 1;
}

int PC_ListOpenTraits(const PCRecord& pc, int mode) {
    // Cleared before the mode is looked at, so a negative mode leaves an empty offer list.
    std::memset(gTraitOffers, 0, sizeof gTraitOffers);
    int offered = 0;
    auto offer = [&](std::initializer_list<int> traits) {
        for (int t : traits) {
            // A trait named by two rules counts once, such as 7 when flags 2 and 9 are both set.
            // Each number must stay below kTraitOffers, as it indexes the marks.
            if (PCRec_TestTrait(&pc, t) || gTraitOffers[t]) continue;
            gTraitOffers[t] = 1;
            ++offered;
        }
    };
    if (mode == 0) {
        offer({0, 1, 2, 3, 4});
        return offered;
    }
    if (mode < 0) return 0;
    if (Flag(pc, 22) != 0) offer({0, 6, 9});
    if (Flag(pc, 2) != 0) offer({1, 10, 7});
    if (Flag(pc, 9) != 0) offer({2, 8, 7});
    if (Flag(pc, 39) != 0) offer({3, 4, 9});
    // Needs no quest flag, so it is offered in every mode above 0 until the hero has it.
    offer({11});
    if (Flag(pc, 60) > 0) offer({13});
    // Flag 57 gates both traits; each also needs its own flag to be high enough.
    if (Flag(pc, 57) > 0) {
        if (Flag(pc, 46) > 1) offer({5});
        if (Flag(pc, 18) > 3) offer({12});
    }
    // Mode 2 adds to the choices of mode 1 rather than replacing them.
    if (mode >= 2) {
        if (Flag(pc, 23) > 1) offer({14});
        if (Flag(pc, 28) > 1) offer({15});
        if (Flag(pc, 33) > 1) offer({16});
        if (Flag(pc, 40) > 1) offer({17});
    }
    return offered;
}

void PC_SumTraitBonuses(const PCRecord& pc) {
    std::memset(gTraitTotals, 0, sizeof gTraitTotals);
    for (const TraitBonus& b : kTraitBonuses)
        if (PCRec_TestTrait(&pc, b.trait)) gTraitTotals[b.total] += b.amount;
}
