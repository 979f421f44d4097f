#include <gtest/gtest.h>

#include <cstdint>

#include "shell/random.h"

TEST(Random, GeneratorSequenceAndDice) {
    gRandSeed = 1;
    EXPECT_EQ(RollDice(1, 6, 0), 1);
    EXPECT_EQ(gRandSeed, 31415821u);

    gRandSeed = 77;
    uint32_t before = gRandSeed;
    EXPECT_EQ(RollDice(0, 6, 5), 5);
    EXPECT_EQ(RollDice(-3, 6, 5), 5);
    EXPECT_EQ(gRandSeed, before);

    EXPECT_EQ(RollDice(3, 1, 0), 3);
    EXPECT_EQ(gRandSeed, before * 31415821u * 31415821u * 31415821u);

    // A count from a damaged file rolls at most kMaxDice dice; the sum wraps in 32 bits.
    gRandSeed = 5;
    EXPECT_EQ(RollDice(INT32_MAX, 1, 0), kMaxDice);
    EXPECT_EQ(RollDice(2, 1, INT32_MAX), INT32_MIN + 1);

    // RollDice2 is the same arithmetic.
    gRandSeed = 99;
    int a = RollDice(4, 20, 2);
    gRandSeed = 99;
    EXPECT_EQ(RollDice2(4, 20, 2), a);
    EXPECT_GE(a, 6);
    EXPECT_LE(a, 82);
}

TEST(Random, ValueBelowUsesTheHighBits) {
    gRandSeed = 1;
    EXPECT_EQ(Rand_Below(65536), 31415821u >> 16);
    gRandSeed = 0;
    EXPECT_EQ(Rand_Below(100), 0u);  // a zero state stays zero
    EXPECT_EQ(gRandSeed, 0u);
}
