// The combat sounds of swings, hurts, hits and blocks, all drawn from one shared table.
#pragma once

#include <cstdint>

constexpr int kCombatSounds = 196;  // 14 rows of 14 sound ids; -1 is no sound
extern const int16_t CombatSoundTable[kCombatSounds];

// The table column of a hit on `target` by its body class.
int GetHitSoundColumn(int target);
// Entry 14 x tableRow plus a random bit.
int PickCombatSound(int tableRow);
int PickHurtSoundId(int damage);
// The swing sound of the row's first weapon set.
int PickSwingSoundId(int row);
// The sound of a block by `defender` against an attack of sound class `attackClass`; -1 none.
int PickBlockSoundId(int defender, int attackClass);
