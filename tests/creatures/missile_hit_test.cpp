// Missile hit resolution: what passes, what stops, the guard of a facing blocker, a trap's
// shot, the range penalty and the element of an arrow.
#include <string>

#include "creatures/burning.h"
#include "creatures/missile_hit.h"
#include "net/player_table_messages.h"
#include "tests/creatures/arena_fixture.h"

using combattest::Arena;

namespace {

constexpr int kArrow = 86;        // WOOD ARROW: 1d3 + 1, bow skill 10, range 12288
constexpr int kFlameArrow = 555;  // fire element 58

struct MissileHit : Arena {
    // Monster archer 8 at the origin and monster 9 `distance` ahead, both of level 5; the
    // target is helpless unless `defends`, so that only the rule under test decides.
    void Range(float distance, bool defends = false) {
        OLISTCLEAR();
        for (int row : {8, 9}) Monster[row] = MonsterData{};
        Body(8, 0, 0, 0, 100);
        Record(8, 0, 5);
        Monster[8].attributes[2] = 100;
        Body(9, 0, distance, 512, 500);
        Record(9, 1, 5);
        if (!defends) Monster[9].statuses[0].value = 1;
    }
    int Shoot(int owner = 8, int item = kArrow) {
        return ResolveMissileHit(owner, static_cast<uint32_t>(OBJTAG_MONSTER + 9), 0, item);
    }
    int Hits(int n, int owner = 8) {
        int hits = 0;
        for (int i = 0; i < n; ++i) hits += Shoot(owner) == MISSILE_HIT;
        return hits;
    }
};

}  // namespace

TEST_F(MissileHit, WhatPassesWhatStopsAndWhatIsHurt) {
    struct Case {
        const char* what;
        void (*prepare)(MissileHit&);
        uint32_t tag;  // 0: creature 9
        int result;
        bool hurt;
    };
    const Case cases[] = {
        {"no target", [](MissileHit&) {}, 1u << 31, MISSILE_PASSES, false},
        {"a prop stops it", [](MissileHit&) {}, static_cast<uint32_t>(OBJTAG_PROP + 3), MISSILE_HIT, false},
        {"a row not in use", [](MissileHit&) { Monster[9].inUse = 0; }, 0, MISSILE_PASSES, false},
        {"a protected NPC", [](MissileHit&) { Monster[9].npcNumber = 15; }, 0, MISSILE_PASSES, false},
        {"a downed body", [](MissileHit&) { Monster[9].lifeState = LIFE_DOWNED; }, 0, MISSILE_MISSED, false},
        {"no hit points left", [](MissileHit&) { Monster[9].hitPoints = 0; }, 0, MISSILE_HIT, false},
        {"a helpless body", [](MissileHit&) {}, 0, MISSILE_HIT, true},
        {"a guard facing the archer",
         [](MissileHit&) {
             Monster[9].modelKind = 25;  // guards with its body
             Monster[9].actionState = ACTION_BLOCKING;
         },
         0, MISSILE_GUARDED, false},
        {"a guard turned away",
         [](MissileHit&) {
             Monster[9].modelKind = 25;
             Monster[9].actionState = ACTION_BLOCKING;
             Monster[9].angles[1] = 0;
         },
         0, MISSILE_HIT, true},
    };
    for (const Case& c : cases) {
        Range(3000);
        c.prepare(*this);
        const uint32_t tag = c.tag == 1u << 31 ? 0 : (c.tag ? c.tag : OBJTAG_MONSTER + 9);
        const int before = Monster[9].hitPoints;
        EXPECT_EQ(ResolveMissileHit(8, tag, 0, kArrow), c.result) << c.what;
        EXPECT_EQ(Monster[9].hitPoints < before, c.hurt) << c.what;
    }
}

TEST_F(MissileHit, HeroesSpareThePartyAndATrapShootsWithTheTargetsLevel) {
    Body(0, 0, 0, 0, 100);
    Hero(0, 5);
    Body(1, 0, 2000, 512, 100);
    Hero(1, 5);
    Monster[1].statuses[0].value = 1;
    EXPECT_EQ(ResolveMissileHit(0, OBJTAG_MONSTER + 1, 0, kArrow), MISSILE_MISSED);
    gPvpMode = 1;
    EXPECT_EQ(ResolveMissileHit(0, OBJTAG_MONSTER + 1, 0, kArrow), MISSILE_HIT) << "player against player";
    gPvpMode = 0;

    // A trap (no owner) hits a helpless body with its own dice and shows no text.
    Range(3000);
    gFloatTextCount = 0;
    EXPECT_EQ(Shoot(-1), MISSILE_HIT);
    EXPECT_GE(Monster[9].hitPoints, 500 - 4);
    EXPECT_LT(Monster[9].hitPoints, 500);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MissileHit, FarShotsLoseAim) {
    // A defending target of the archer's level: in range nearly every arrow lands; 600 x 3072
    // units past the range take 600 off the to-hit bonus and the miss chance to its 95 cap.
    constexpr int kShots = 100;
    Range(3000, true);
    const int near = Hits(kShots);
    Range(12288 + 3072.0f * 600, true);
    const int far = Hits(kShots);
    EXPECT_GE(near, kShots * 9 / 10);
    EXPECT_LE(far, kShots * 15 / 100);
    EXPECT_GT(far, 0) << "the cap leaves a chance";
}

TEST_F(MissileHit, AFlameArrowSetsTheTargetOnFire) {
    Range(3000);
    EXPECT_EQ(Shoot(8, kFlameArrow), MISSILE_HIT);
    EXPECT_GT(Monster[9].burn.timeLeft, 0);
    EXPECT_EQ(Monster[9].burn.visualKind, 110);
}
