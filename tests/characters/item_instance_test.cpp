/*
 * Checks how item instances are made, counted and given random magic. A second version of the tier
 * roll, with its own copy of the random generator, starts from the same seed as Item_RollMagic, so
 * a draw added, dropped or moved there shows as a mismatch. The other tests pin the edges: the
 * draw that parts plain from magic at level 1, items the roll leaves alone, and the amount given
 * for each mode. The tests build the spell and item tables first, because they use real item
 * numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/spell_table.h"
#include "shell/random.h"

namespace {

void BuildTables() {
    InitSpells();
    gNumItems = MakeITEMS();
}

// The draws the game's generator gives from a seed, one per call.
struct Draws {
    uint32_t seed;
    // Steps the seed, then scales its upper 16 bits to 0..n-1: an upper half of 32768 with n 100
    // gives 50. Each call uses up one step, so an extra or skipped call shifts every later result.
    int below(int n) {
        seed *= 31415821u;
        return static_cast<int>(((seed >> 16) * static_cast<uint32_t>(n)) >> 16);
    }
};

// Tier and level of the roll as the rules read, drawn from the same sequence.
void ReferenceTier(uint32_t seed, int L, int defLevel, int* tier, int* level) {
    Draws d{seed};
    *tier = 1;
    *level = 0;
    if (L <= 2) {
        if (d.below(100) >= 100 - 5 * L) {
            *tier = 2;
            *level = L;
            if (L == 2 && d.below(100) >= 90) *tier = 3;
        }
    } else {
        int r = d.below(100);
        // The band that mostly gives nothing shrinks as L grows: r below 89 at L 3, below 75 at L
        // 10.
        if (r < 95 - 2 * L) {
            if (d.below(100) >= 90) {
                *tier = 2;
                *level = L;
            }
        } else {
            // Between that band and 90 the level drops by 1 or 2, though not under 2. At L 7 the
            // band ends at 81, so an r of 85 leaves level 6 or 5.
            if (r < 90) {
                L -= 1 + d.below(2);
                if (L < 2) L = 2;
            }
            *level = L;
            if (d.below(100) < 90)
                *tier = 3;
            else {
                *tier = 4;
                // This tests the lowered L, and at 5 or less the short circuit takes no draw at
                // all.
                if (L > 5 && d.below(100) >= 90) *tier = 5;
            }
        }
    }
    // A roll that finds nothing takes the definition's level as its tier. The longsword, level 2,
    // then ends at tier 2 with magic level 0, so the tier alone does not show that magic was
    // rolled.
    if (*tier == 1 && defLevel > 0) *tier = defLevel;
}

TEST(ItemRollMagic, FollowsTheDrawOrderOverManySeeds) {
    BuildTables();
    for (int L = 1; L <= 10; ++L) {
        for (uint32_t seed = 1; seed < 4000; seed += 7) {
            ItemInstance inst;
            Item_MakeInstance(&inst, 29, ITEMAMOUNT_NEW);  // LONGSWORD, tier 6, level 2
            ASSERT_EQ(inst.magicTier, 6);
            // Seeded after the instance is made, so that the roll's first draw is also the
            // reference's first.
            gRandSeed = seed;
            Item_RollMagic(&inst, L);
            int tier, level;
            ReferenceTier(seed, L, 2, &tier, &level);
            ASSERT_EQ(inst.magicTier, tier) << "L " << L << " seed " << seed;
            ASSERT_EQ(inst.magicLevel, tier >= 2 && level > 0 ? level : 0) << "L " << L << " seed " << seed;
            if (inst.magicLevel > 0) {
                EXPECT_EQ(inst.propertyCode[0], 12);
                int m = tier == 4 ? 2 : tier == 5 ? 3 : 1;
                // At level 6, tiers 2 and 3 give 7, tier 4 gives 14 and tier 5 gives 21.
                EXPECT_EQ(inst.propertyValue[0], tier == 2 ? level + 1 : (level + 1) * m);
                if (tier == 2) {
                    EXPECT_EQ(inst.propertyCode[1], 0);
                }
            }
            EXPECT_EQ(inst.propertyCode[4], 0);
        }
    }
}

TEST(ItemRollMagic, LevelOneBoundaryAndNonRandomItems) {
    BuildTables();
    // At level 1 the first draw decides: 94 gives nothing, 95 gives tier 2.
    int found94 = 0, found95 = 0;
    // Searches for seeds whose first draw is exactly 94 or 95, and stops once both have been seen.
    for (uint32_t seed = 1; seed < 200000 && (!found94 || !found95); ++seed) {
        Draws d{seed};
        int r = d.below(100);
        if (r != 94 && r != 95) continue;
        ItemInstance inst;
        Item_MakeInstance(&inst, 70, ITEMAMOUNT_NEW);  // WOODEN SHIELD, tier 6, level 0
        gRandSeed = seed;
        Item_RollMagic(&inst, 1);
        if (r == 94) {
            ++found94;
            EXPECT_EQ(inst.magicTier, 1);
        } else {
            ++found95;
            EXPECT_EQ(inst.magicTier, 2);
            EXPECT_EQ(inst.magicLevel, 1);
            EXPECT_EQ(inst.propertyCode[0], 7);
            EXPECT_EQ(inst.propertyValue[0], 3);
        }
    }
    EXPECT_TRUE(found94 && found95);

    ItemInstance plain;
    Item_MakeInstance(&plain, 60, ITEMAMOUNT_NEW);
    ItemInstance before = plain;
    Item_RollMagic(&plain, 5);
    EXPECT_EQ(std::memcmp(&plain, &before, sizeof plain), 0);

    ItemInstance empty{};
    empty.magicTier = 6;
    // An instance with no item drops to tier 1 without a draw, so the random sequence stays where
    // it was.
    uint32_t seed = gRandSeed;
    Item_RollMagic(&empty, 7);
    EXPECT_EQ(empty.magicTier, 1);
    EXPECT_EQ(empty.magicLevel, 0);
    EXPECT_EQ(gRandSeed, seed);
}

TEST(ItemInstance, AmountsAndKnowledge) {
    BuildTables();
    struct Case {
        int item, mode, want;
    } cases[] = {
        {86, ITEMAMOUNT_NEW, 100},    {86, ITEMAMOUNT_DEFINED, 100}, {86, ITEMAMOUNT_ONE, 1},
        {86, ITEMAMOUNT_INSTANCE, 1}, {29, ITEMAMOUNT_ONE, 0},       {29, 7, 0},
        {731, ITEMAMOUNT_NEW, 1000},  // smallest equals largest
    };
    for (const Case& c : cases) EXPECT_EQ(Item_GetAmount(c.item, c.mode, nullptr), c.want) << c.item << "/" << c.mode;
    ItemInstance inst{};
    inst.count = 42;
    EXPECT_EQ(Item_GetAmount(86, ITEMAMOUNT_INSTANCE, &inst), 42);
    gRandSeed = 12345;
    // Item 81 is defined with value 5 and amount 15; the upper end is exclusive, so 14 is the most
    // a draw gives.
    for (int i = 0; i < 50; ++i) {
        int gold = Item_GetAmount(81, ITEMAMOUNT_NEW, nullptr);
        EXPECT_GE(gold, 5);
        EXPECT_LT(gold, 15);
    }
    EXPECT_EQ(Item_IsKnown(29), 0);    // random-magic weapon
    EXPECT_EQ(Item_IsKnown(165), 1);   // always known
    EXPECT_EQ(Item_IsKnown(117), 1);   // documents
    EXPECT_EQ(Item_IsKnown(9999), 1);  // outside the table: class 0

    ItemInstance bow;
    Item_MakeInstance(&bow, 85, ITEMAMOUNT_NEW);
    EXPECT_EQ(bow.flags, INST_KNOWN);
    EXPECT_EQ(bow.count, 100);
    ItemInstance fresh;
    Item_InitInstance(85, &fresh);
    EXPECT_EQ(fresh.count, 100);  // a bow with charges
    // The same instance is used again on purpose: the bow's count of 100 has to be overwritten
    // with 0.
    Item_InitInstance(29, &fresh);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.condition, 200);
    ItemInstance untouched{};
    untouched.count = 9;
    Item_MakeInstance(&untouched, 29, ITEMAMOUNT_INSTANCE);
    EXPECT_EQ(untouched.count, 9);
}

}  // namespace
