/*
 * Seeds the shared generator and adds up dice rolls drawn from it, so each die advances the same
 * gRandSeed.
 */
#include "shell/random.h"

#include "platform/sys/sys.h"

uint32_t gRandSeed = 0;

void SeedRandom() {
    uint32_t seed;
    gRandSeed = plat::Setting_RandSeed(&seed) ? seed : plat::GetMilliseconds();
}

int32_t RollDice(int32_t count, int32_t sides, int32_t base) {
    const int32_t dice = count < kMaxDice ? count : kMaxDice;
    // The sum is unsigned because signed overflow would be undefined.
    uint32_t total = static_cast<uint32_t>(base);
    for (int32_t i = 0; i < dice; ++i) total += Rand_Below(static_cast<uint32_t>(sides)) + 1;
    return static_cast<int32_t>(total);
}

int32_t RollDice2(int32_t count, int32_t sides, int32_t base) { return RollDice(count, sides, base); }
