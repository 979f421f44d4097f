// Poison ticks and fading out. A poisoned creature loses a hit point per tick, faster the
// stronger the poison and slower the better its resistance; a creature leaving the world
// fades out and is then deactivated (DeactivateMonster, creature_lifecycle.h).
#pragma once

#include <cstdint>

constexpr int kPoisonStrengths = 16;  // strengths 1..16; stronger poison counts as 16
extern int32_t gPoisonInterval[kPoisonStrengths];

// Start-up: fills the interval table (60000 ms, then 0.6 of the previous each step).
void InitPoisonIntervals();
// One frame of poison for the row (single player or host).
void UpdateMonsterPoison(int row);
// Starts or continues the row's fade-out; once the fade has ended the host deactivates a
// monster row. Called every frame while the fading flag stays set.
void FadeOutMonster(int row);
