// Mounting and dismounting: a hero gets on a mount, rides along with it and gets off beside
// it; the spots tried around the mount, and the two broken-link messages.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/mounts.h"
#include "creatures/creature_actions.h"
#include "shell/spoke.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/game_run.h"
#include "tests/world/terrain_fixture.h"
#include "world/bsp.h"

namespace {

constexpr int kHero = 0, kMount = 8;
constexpr float kGap = 256.0f + 600.0f + 128.0f;  // hero radius + mount radius + 128

struct Mounting : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        gSpokeNumber = 0;
        const float at[3] = {kX, 0.0f, kZ};
        vxtest::LoadTerrain(vxtest::FlatTerrain(), at);
        Place();
    }
    // The hero beside a fresh mount, neither riding (the terrain stays as it is).
    void Place() {
        Mount_ResetAll();
        Creature(kHero, 0, -1000);
        Creature(kMount, 0, 0, 100, 600.0f, 1800.0f);  // faces +z
        recs[kMount % 16].data.recordFlags = 0x200;
        Monster[kHero].riddenMount = Monster[kMount].riddenMount = -1;
        Monster[kHero].mountIndex = Monster[kMount].mountIndex = -1;
    }
    void TearDown() override {
        Terrain_Free();
        FreeSegmentBSPs(gWorldGrid);
        gWorldGrid = nullptr;
    }
    static bool Logged(const char* text) {
        for (const std::string& line : vxtest::ReadLines("debug.log"))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The side of the mount the hero stands on: direction d = 0..7 at the dismount distance.
    static int SideOf(int row) {
        const float dx = Monster[row].position[0] - Monster[kMount].position[0];
        const float dz = Monster[row].position[2] - Monster[kMount].position[2];
        if (std::fabs(std::hypot(dx, dz) - kGap) > 1.0f) return -1;
        for (int d = 0; d < 8; ++d)
            if (std::fabs(dx - kGap * gSinTable[128 * d]) < 1.0f && std::fabs(dz - kGap * gCosTable[128 * d]) < 1.0f)
                return d;
        return -1;
    }
    // A slim bystander standing on direction d's spot; it leaves the neighbouring spots free.
    void Block(int row, int d) { Creature(row, kGap * gSinTable[128 * d], kGap * gCosTable[128 * d], 100, 100.0f); }
};

}  // namespace

TEST_F(Mounting, AHeroMountsRidesAlongAndDismountsBeside) {
    ToggleMount(kHero, OBJTAG_MONSTER + kMount);
    const MonsterData& hero = Monster[kHero];
    const MonsterData& mount = Monster[kMount];
    ASSERT_EQ(hero.riddenMount, kMount);
    ASSERT_EQ(mount.mountIndex, 0);
    EXPECT_EQ(gMounts[0].mountRow, kMount);
    EXPECT_EQ(gMounts[0].riders[0], kHero);
    EXPECT_TRUE(hero.flags & MONF_SEATED_RIDER);
    EXPECT_FLOAT_EQ(hero.height, 1600.0f);
    EXPECT_FLOAT_EQ(mount.height, 900.0f + 1600.0f) << "the mount's centre plus the seated rider";

    // The mount walks off; the rider goes with it.
    Monster[kMount].position[0] += 3000.0f;
    Monster[kMount].position[2] += 2000.0f;
    Monster[kMount].obj->base[0] += 3000.0f;
    Monster[kMount].obj->base[2] += 2000.0f;
    MoveMountRiders(kMount, mount.mountIndex);
    EXPECT_FLOAT_EQ(hero.position[0], mount.position[0]);
    EXPECT_FLOAT_EQ(hero.position[2], mount.position[2]);

    ToggleMount(kHero, OBJTAG_MONSTER + kMount);
    EXPECT_EQ(hero.riddenMount, -1);
    EXPECT_EQ(mount.mountIndex, -1);
    EXPECT_EQ(gMounts[0].mountRow, -1) << "the last rider's leaving frees the record";
    EXPECT_FALSE(hero.flags & MONF_SEATED_RIDER);
    EXPECT_FLOAT_EQ(hero.height, 1600.0f);
    EXPECT_FLOAT_EQ(mount.height, 1800.0f);
    EXPECT_EQ(SideOf(kHero), 2) << "first to the mount's side";
    EXPECT_FLOAT_EQ(hero.obj->centre[0], hero.position[0]) << "the body moved along";
}

TEST_F(Mounting, BlockedSidesFallBackToTheDiagonalsThenTheRear) {
    struct Case {
        std::vector<int> blocked;
        int side;  // -1: nowhere to get off, the hero stays mounted
    } cases[] = {
        {{}, 2},
        {{2}, 6},
        {{2, 6}, 1},
        {{2, 6, 1, 7}, 3},
        {{2, 6, 1, 7, 3, 5}, -1},  // straight ahead and behind are never tried
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        int row = 9;
        for (int d : c.blocked) Block(row++, d);
        ToggleMount(kHero, kMount);
        ASSERT_EQ(Monster[kHero].riddenMount, kMount);
        ToggleMount(kHero, kMount);
        if (c.side == -1) {
            EXPECT_EQ(Monster[kHero].riddenMount, kMount) << "no free spot: still mounted";
            EXPECT_EQ(gMounts[Monster[kMount].mountIndex].riders[0], kHero);
            DismountMonster(kHero, kMount, 1);  // forced: off all the same
            EXPECT_EQ(Monster[kHero].riddenMount, -1);
            EXPECT_EQ(Monster[kMount].mountIndex, -1);
        } else {
            EXPECT_EQ(Monster[kHero].riddenMount, -1);
            EXPECT_EQ(SideOf(kHero), c.side) << c.blocked.size();
        }
    }
}

TEST_F(Mounting, OnlyMountableCreaturesAndOneRiderAtATime) {
    recs[kMount % 16].data.recordFlags = 0;
    ToggleMount(kHero, kMount);
    EXPECT_EQ(Monster[kHero].riddenMount, -1) << "not a mount";

    recs[kMount % 16].data.recordFlags = 0x10000;  // riders are carried, not seated
    ToggleMount(kHero, kMount);
    EXPECT_EQ(Monster[kHero].riddenMount, kMount);
    EXPECT_FALSE(Monster[kHero].flags & MONF_SEATED_RIDER);
    EXPECT_FLOAT_EQ(Monster[kMount].height, 1800.0f);
    Creature(1, 0, 1000);
    Monster[1].riddenMount = -1;
    ToggleMount(1, kMount);
    EXPECT_EQ(Monster[1].riddenMount, -1) << "one place, taken";
    ToggleMount(kHero, kMount);
    EXPECT_EQ(Monster[kHero].riddenMount, -1);
    EXPECT_EQ(Monster[kMount].mountIndex, -1);
    EXPECT_FLOAT_EQ(Monster[kHero].position[2], vxtest::CombatWorld::kZ - 1000.0f) << "an unseated rider stays put";
}

TEST_F(Mounting, BrokenLinksAreLoggedWithoutWaiting) {
    // The mount has no record: the rider is let go all the same.
    Monster[kHero].riddenMount = kMount;
    Monster[kHero].flags |= MONF_SEATED_RIDER;
    DismountMonster(kHero, kMount, 0);
    EXPECT_EQ(Monster[kHero].riddenMount, -1);
    EXPECT_FALSE(Monster[kHero].flags & MONF_SEATED_RIDER);
    EXPECT_TRUE(Logged("ZORN4: Dismount Mount Has no index!"));

    // The record names the mount but the rider rides something else.
    ToggleMount(kHero, kMount);
    Monster[kHero].riddenMount = 12;
    DismountMonster(kHero, kMount, 0);
    EXPECT_TRUE(Logged("ZORN4: Dismount Mount & Rider Mismatch!"));
    EXPECT_EQ(Monster[kHero].riddenMount, -1);
}
