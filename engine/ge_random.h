// The engine library's drawing generator: L'Ecuyer's combined generator with a 32-entry
// shuffle table, giving floats in [0, 1). Every generator seeds itself from the wall clock
// mixed with a process-wide seeding counter, so generators made in the same second still
// differ. VORNAK_RAND_SEED stands in for the wall clock, which makes runs repeatable.
#pragma once

#include <cstdint>

constexpr int kGeRandomTableSize = 32;  // entries of the shuffle table

// Seedings made so far in this process (each takes the next value).
extern uint32_t g_GeSeedCounter;

// The next seed: the low 31 bits of (seconds XOR (1234567896 + counter)); counts one seeding.
uint32_t GeRandom_NextSeed();

class CGeRandom {
public:
    int32_t s1 = 1, s2 = 1;  // the two component states
    int32_t y = 1;           // the last output word, which also picks the table entry
    int32_t table[kGeRandomTableSize] = {};
    uint32_t seed = 0;

    // Seeds from GeRandom_NextSeed().
    CGeRandom();
    // Sets a valid state from `seed` (any value; 0 is taken as 1).
    void Seed(uint32_t newSeed);
    // The next value, in [0, 0.999999881].
    float Draw();
};

// The library's own generator, seeded before the program starts: it takes the first value
// of the seeding counter, ahead of every effect. Nothing draws from it.
extern CGeRandom g_GeRandom;
