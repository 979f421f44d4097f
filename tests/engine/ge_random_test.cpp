/*
 * Checks the engine's random generator in three ways: against a plain model of the same
 * arithmetic, for repeatability, and for how new seeds are formed. The model copies the state of a
 * generator that is already seeded and then steps beside it, so seeding itself is tested only by
 * the lower bounds on the state and by the equal-seed test.
 */
#include "engine/ge_random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The combined generator written plainly with 64-bit remainders, from a copied state.
struct Reference {
    int64_t s1, s2, y;
    int64_t table[kGeRandomTableSize];
    explicit Reference(const CGeRandom& r) : s1(r.s1), s2(r.s2), y(r.y) {
        for (int i = 0; i < kGeRandomTableSize; ++i) table[i] = r.table[i];
    }
    float Next() {
        s1 = (40014 * s1) % 2147483563;
        s2 = (40692 * s2) % 2147483399;
        // The table entry comes from the output word in single precision.
        int64_t j = static_cast<int64_t>(static_cast<float>(y) * 1.49011630e-8f);
        // For y = 2147483562 the single-precision product rounds to 32, one past the last index,
        // so it is held at 31.
        if (j > 31) j = 31;
        y = table[j] - s2;
        table[j] = s1;
        // The difference can be zero or negative: 5 - 9 = -4 becomes 2147483558, which keeps y at
        // 1 or more.
        if (y < 1) y += 2147483562;
        float r = static_cast<float>(y) * 4.65661343e-10f;
        return r < 0.999999881f ? r : 0.999999881f;
    }
};

}  // namespace

TEST(GeRandom, DrawsMatchThePlainCombinedGenerator) {
    for (uint32_t seed : {1u, 7u, 123456789u, 0x7FFFFFFFu, 0u}) {
        CGeRandom r;
        r.Seed(seed);
        EXPECT_GE(r.s1, 1);
        EXPECT_GE(r.s2, 1);
        EXPECT_GE(r.y, 1);
        Reference ref(r);
        for (int i = 0; i < 20000; ++i) {
            float a = r.Draw();
            ASSERT_EQ(a, ref.Next()) << "seed " << seed << " draw " << i;
            ASSERT_GE(a, 0.0f);
            ASSERT_LT(a, 1.0f);
        }
    }
}

TEST(GeRandom, SameSeedSameDraws) {
    CGeRandom a, b;
    a.Seed(42);
    b.Seed(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Draw(), b.Draw());
    EXPECT_EQ(a.seed, 42u);
}

TEST(GeRandom, SeedsMixTheClockWithACounter) {
    setenv("VORNAK_RAND_SEED", "5000", 1);
    // The counter is shared by the whole process, so its current value is read first and not
    // assumed.
    uint32_t k = g_GeSeedCounter;
    EXPECT_EQ(GeRandom_NextSeed(), (5000u ^ (1234567896u + k)) & 0x7FFFFFFFu);
    EXPECT_EQ(g_GeSeedCounter, k + 1);
    CGeRandom r;  // a generator takes the next value
    EXPECT_EQ(r.seed, (5000u ^ (1234567896u + k + 1)) & 0x7FFFFFFFu);
    EXPECT_EQ(g_GeSeedCounter, k + 2);
    unsetenv("VORNAK_RAND_SEED");
}
