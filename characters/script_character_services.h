// Hero-record services the event code uses that the character code does not provide yet.
#pragma once

struct PCRecord;

constexpr int kPCTraitBits = 128;  // trait bits the record holds

// Sets, clears or tests trait bit `trait` (0..127); other values change nothing (test: 0).
void PC_SetTrait(PCRecord* pc, int trait);
void PC_ClearTrait(PCRecord* pc, int trait);
int PCRec_TestTrait(const PCRecord* pc, int trait);
// 1 when party slot `row` (0..7) is in use, its creature alive and its record carries the
// trait bit; 0 otherwise.
int PC_TestTraitAlive(int row, int trait);
// Adds practice points to a known skill of party row `row` below the level cap (least form
// until skills land: noted).
void PC_AddSkillPractice(int row, int skill, int points, int levelCap);
