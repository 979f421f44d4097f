// A hero's trait bits: tests, the traits a hero may choose and the character page's totals.
#pragma once

#include <cstdint>

struct PCRecord;

constexpr int kPCTraitBits = 128;  // trait bits the record holds
constexpr int kTraitOffers = 40;   // traits 0..39 are in use
constexpr int kTraitTotals = 6;

// One mark per trait 0..39 that PC_ListOpenTraits offers.
extern uint8_t gTraitOffers[kTraitOffers];
// The six totals of PC_SumTraitBonuses that the character page shows.
extern int32_t gTraitTotals[kTraitTotals];

// Sets, clears or tests trait bit `trait` (0..127); other values change nothing (test: 0).
// Callers send a change themselves.
void PC_SetTrait(PCRecord* pc, int trait);
void PC_ClearTrait(PCRecord* pc, int trait);
int PCRec_TestTrait(const PCRecord* pc, int trait);
// The bit of party row `row` (0..7) when its creature row is in use; 0 otherwise.
int PC_TestTrait(int row, int trait);
// As PC_TestTrait, and 0 unless the creature is alive (life state 0): the test of every rule.
int PC_TestTraitAlive(int row, int trait);

// Marks in gTraitOffers the traits not yet set that mode 0 (creation), 1 or 2 (level-up
// choices, by quest flags) offers; the number of traits offered.
int PC_ListOpenTraits(const PCRecord& pc, int mode);
// Fills gTraitTotals from the record's traits.
void PC_SumTraitBonuses(const PCRecord& pc);
