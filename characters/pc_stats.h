// Derived values of a hero: pools, speed, the small derived values and the equipment totals.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

constexpr int kSpeedTableSize = 100;  // indexed by an attribute value 0..99
extern int32_t gSpeedTable[kSpeedTableSize];

// Builds gSpeedTable; once at start-up (PC_CalcSpeed builds it on first use otherwise).
void Stats_InitTables();

int PC_CalcMaxHealth(const PCRecord& pc);
int PC_CalcMaxMana(const PCRecord& pc);
int PC_CalcSpeed(const PCRecord& pc);
int PC_CalcDerived1(const PCRecord& pc);
int PC_CalcDerived2(const PCRecord& pc);
int PC_CalcDerived3(const PCRecord& pc);
int PC_CalcDerived5(const PCRecord& pc);

// Recomputes the equipment totals from the equipped slots 120..139.
void PC_SumEquipment(PCRecord* pc);
// Recomputes every derived value of the record.
void PC_RecalcStats(PCRecord* pc);
