// The game's one random generator: state = state x 31415821 (mod 2^32).
#pragma once

#include <cstdint>

extern uint32_t gRandSeed;

// Seeds the generator from the millisecond clock (or the layer's fixed test seed).
void SeedRandom();

// Steps the generator once and returns a value below n (1 <= n <= 65536).
inline uint32_t Rand_Below(uint32_t n) {
    gRandSeed *= 31415821u;
    return ((gRandSeed >> 16) * n) >> 16;
}

// base + the sum of `count` dice of `sides` (each 1 to sides); no dice for count <= 0. The
// counts come from data files: past kMaxDice dice no more are rolled, so that a damaged
// count cannot hold the game for billions of steps. The sum wraps in 32 bits.
constexpr int32_t kMaxDice = 65536;
int32_t RollDice(int32_t count, int32_t sides, int32_t base);
int32_t RollDice2(int32_t count, int32_t sides, int32_t base);
