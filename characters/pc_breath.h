// Breath of a creature row: its own air and the total with the breath items a hero wears.
#pragma once

constexpr int kBreathItemFirst = 9998;   // holds 120 charges while equipped
constexpr int kBreathItemSecond = 9999;  // holds 600 charges while equipped

// The row's total breath maximum from `base` (own maximum base + 10, for a hero plus its
// breath skill and worn breath items); stored as the row's total maximum and returned.
int Creature_CalcMaxAir(int row, int base);
// The row's current total breath: its own air plus the charges of the breath items a hero wears.
int Creature_CalcAir(int row);
// Recomputes the total maximum (Creature_CalcMaxAir) and the current total (Creature_CalcAir).
void Creature_UpdateAir(int row, int base);
// Fills all breath: the worn breath items, own air and the total; clears the damage
// accumulator and restarts the drown timer.
void Creature_RefillAir(int row);
// Uses up `amount` of breath: from the total, then from the worn breath items, then from the
// row's own air (not below 0).
void Creature_DrainAir(int row, int amount);
