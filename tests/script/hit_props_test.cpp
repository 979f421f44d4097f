// Hit props strike the bodies their bases touch, then rest for their re-arm time.
#include <gtest/gtest.h>

#include <vector>

#include "net/combat_messages.h"
#include "net/msg_types.h"
#include "objects/gobj.h"
#include "script/hit_props.h"
#include "shell/control_pc.h"
#include "shell/spoke.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/script/scene_fixture.h"
#include "tests/support/msg_probe.h"

namespace {

struct HitProps : vxtest::CombatWorld {
    static constexpr int kProp = 5;
    GOBJ prop{};
    // The fall-damage requests the props send (handled here as well: this is the host).
    vxtest::MsgProbe falls{Z4sys_falldam, kMsgFallDamSize, 0, true};
    // The probe keeps every request it has seen, so ClearHits moves this start index forward
    // instead of emptying it.
    size_t firstHit = 0;

    // Some tests call this again for each case. It therefore resets the prop and the table as
    // well, and the next HitProp_Add lands in entry 0 again.
    void SetUp() override {
        CombatWorld::SetUp();
        ClearHits();
        HitProps_Reset();
        prop = GOBJ{};
        gTerrObj[kProp] = &prop;
        gSpokeNumber = 45;
        gControlPC = 0;
        // The count has to lie above row 10, the highest row that these tests fill.
        gMonsterCount = 12;
    }
    void TearDown() override { gTerrObj[kProp] = nullptr; }

    void ClearHits() { firstHit = falls.seen().size(); }
    // The amounts of the fall-damage requests sent for `row` since ClearHits, in order.
    std::vector<int> Hits(int row) const {
        std::vector<int> amounts;
        for (size_t n = firstHit; n < falls.seen().size(); ++n) {
            if (falls.word(n, 4) != row) continue;
            // The check sits inside the reader, so each request a test counts has its flags
            // compared with 12 too.
            EXPECT_EQ(falls.word(n, 16), 12) << "the flags";
            amounts.push_back(falls.word(n, 8));
        }
        return amounts;
    }
};

TEST_F(HitProps, ABaseStrikesOncePerRearmTimeWhoeverStandsInIt) {
    HitProp_Add(kProp, 1);
    ASSERT_EQ(gHitPropCount, 1);
    EXPECT_EQ(gHitProps[0].damage, 30) << "three times spoke 45's strength";
    Creature(9, 0, 0, 1000);
    Creature(10, 100.0f, 0, 1000);  // in the box too: the base rests once it struck row 9
    const float base[3] = {kX, 800.0f, kZ};
    // These are 150 frames of 20 ms. A rest of 600 ms is 30 frames, so a sixth hit would fall in
    // frame 151, just after the loop.
    for (int f = 0; f < 3000 / 20; ++f) HitProp_Frame(0, base, nullptr);
    // Type 1 rests 600 ms: hits in frames 1, 31, 61, 91 and 121.
    EXPECT_EQ(Hits(9).size(), 5u);
    EXPECT_TRUE(Hits(10).empty());
}

TEST_F(HitProps, OnlyLivingActiveBodiesAndTheLocalPCAreStruck) {
    struct Case {
        const char* name;
        int row;
        int16_t life;
        uint32_t flags;
        bool struck;
    } cases[] = {
        {"a monster", 9, LIFE_ACTIVE, 0, true},
        {"a body lying down", 9, LIFE_DOWNED, 0, false},
        {"an inactive monster", 9, LIFE_ACTIVE, MONF_INACTIVE, false},
        {"the local PC", 0, LIFE_ACTIVE, 0, true},
        {"another PC of the party", 1, LIFE_ACTIVE, 0, false},
    };
    const float base[3] = {kX, 800.0f, kZ};
    for (const Case& c : cases) {
        // A fresh world for every case: the base of the case before would still be resting, and
        // its body might still stand in the box.
        SetUp();
        HitProp_Add(kProp, 1);
        MonsterData& m = Creature(c.row, 0, 0, 1000);
        m.lifeState = c.life;
        m.flags = c.flags;
        ClearHits();
        HitProp_Frame(0, base, nullptr);
        EXPECT_EQ(Hits(c.row).size(), c.struck ? 1u : 0u) << c.name;
    }
}

TEST_F(HitProps, AmountsStayWithinTwiceTheCutBase) {
    const struct {
        int16_t armour;
        int most;
        int least;  // the highest amount must reach at least this in 400 hits
    } cases[] = {{0, 58, 50}, {200, 58, 28}};
    const float base[3] = {kX, 800.0f, kZ};
    for (const auto& c : cases) {
        SetUp();
        HitProp_Add(kProp, 1);
        // The 30000 leaves room for 400 hits of at most 58, 23200 in all; a body that went down
        // would no longer be struck.
        MonsterData& m = Creature(9, 0, 0, 30000);
        m.combatValues[2] = c.armour;
        int high = 0;
        for (int i = 0; i < 400; ++i) {
            // Ending the rest by hand makes every frame a hit. Left alone, the base would strike
            // in one frame of thirty.
            gHitProps[0].timerA = 0;
            ClearHits();
            HitProp_Frame(0, base, nullptr);
            for (int amount : Hits(9)) {
                EXPECT_GE(amount, 0);
                // The limit of 58 lies just below twice the 30 that type 1 has here. Armour 200
                // keeps that limit, but its best hit need only reach 28.
                EXPECT_LE(amount, c.most);
                high = std::max(high, amount);
            }
        }
        EXPECT_GE(high, c.least) << "armour " << c.armour << ": b never drops below 15";
    }
}

TEST_F(HitProps, TurnedPropsSwapTheirReachAndTypeTwoHasTwoBases) {
    // The angle must be set before HitProp_Add, which works out the reach from it. For type 4 the
    // turn leaves 512 along X and 1024 along Z.
    prop.angles[1] = 256.0f;
    HitProp_Add(kProp, 4);
    EXPECT_EQ(gHitProps[0].boxMax[0], 512.0f);
    EXPECT_EQ(gHitProps[0].boxMax[2], 1024.0f);
    // Five times the spoke's strength of 10, where type 1 has three times.
    EXPECT_EQ(gHitProps[0].damage, 50);
    // Type 2: base A rests after its hit, base B still strikes the same body that frame and
    // the next.
    HitProp_Add(kProp, 2);
    Creature(9, 0, 0, 30000);
    // Each base is 600 away from the body along its own axis, and both still reach it.
    const float a[3] = {kX + 600.0f, 800.0f, kZ}, b[3] = {kX, 800.0f, kZ + 600.0f};
    HitProp_Frame(1, a, b);
    EXPECT_EQ(Hits(9).size(), 2u);
    // Only base B is released. A is still resting, so the next frame adds one hit, 2 to 3, and not
    // two.
    gHitProps[1].timerB = 0;
    HitProp_Frame(1, a, b);
    EXPECT_EQ(Hits(9).size(), 3u);
    const float far[3] = {kX + 2000.0f, 800.0f, kZ};
    // With both rests ended, distance alone can explain that no hit is added.
    gHitProps[1].timerA = gHitProps[1].timerB = 0;
    HitProp_Frame(1, far, nullptr);
    EXPECT_EQ(Hits(9).size(), 3u) << "out of reach";
}

TEST_F(HitProps, AGoneObjectEndsItsEntryAndTheSixtyFifthIsFatal) {
    HitProp_Add(kProp, 3);
    gTerrObj[kProp] = nullptr;
    HitProps_Update();
    EXPECT_EQ(gHitProps[0].active, 0);
    // The object is put back so that the fatal end below comes from the full table. The loop makes
    // one call more than the table has entries.
    gTerrObj[kProp] = &prop;
    EXPECT_FATAL_LINE(
        {
            for (int i = 0; i <= kMaxHitProps; ++i) HitProp_Add(kProp, 1);
        },
        "KORVEX: MAX_HITPROPS EXCEEDED!");
}

}  // namespace
