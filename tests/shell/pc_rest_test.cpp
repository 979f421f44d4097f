// Resting at a rest spot: the controlled PC sits until its hit points and mana are full and
// then gets up; any animation started for it (a hit among them) ends the rest. Each frame
// runs the PC's creature update, the party's regeneration and the rest step, in the order of
// the game's frame.
#include "screens/pc_rest.h"

#include <gtest/gtest.h>

#include <string>

#include "characters/party_roster.h"
#include "characters/pc_regen.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_models.h"
#include "creatures/damage.h"
#include "creatures/monster_update.h"
#include "render/model_manager.h"
#include "shell/control_pc.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_models.h"

namespace {

constexpr int kHero = 0;
constexpr int kHeroKind = 30;  // a player body of the demo models

class PCRest : public vxtest::CombatWorld {
protected:
    void SetUp() override {
        vxtest::CombatWorld::SetUp();
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
        std::string error;
        ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
        ASSERT_EQ(ZEMGranny_Init(), 0);
        model_ = LoadMonsterModel(kModelInfoPCFirst, kHeroKind, OBJTAG_MONSTER + kHero, 0);
        ASSERT_NE(model_, nullptr);
        Fresh(100, 50);
        gControlPC = kHero;
        gPartyCount = 1;
        gPartyList[0] = kHero;
    }
    void TearDown() override {
        FreeZEMModelInstance(model_);
        bodies[kHero].model = nullptr;
        Monster[kHero].obj = nullptr;
        Monster[kHero].inUse = 0;
    }
    MonsterData& Hero() { return Monster[kHero]; }
    // One frame of 20 ms: the hero's creature update, the party's regeneration, the rest.
    void Frame() {
        UpdatePCMonster(kHero);
        Party_RegenTick();
        PCRest_Update(kHero);
    }
    // The hero standing afresh with its model, `hp` of 100 hit points and `mana` of 50, no rest.
    void Fresh(int hp, int mana) {
        MonsterData& m = Creature(kHero);
        bodies[kHero].model = model_;
        m.modelKind = kHeroKind;
        m.maxMana = gPCData[kHero].maxMana = 50;
        m.hitPoints = gPCData[kHero].hitPoints = static_cast<int16_t>(hp);
        m.mana = gPCData[kHero].mana = static_cast<int16_t>(mana);
        gPCRestState = PCREST_NONE;
    }
    ZEMModel* model_ = nullptr;
    bool Full() { return Hero().hitPoints == Hero().maxHitPoints && Hero().mana == Hero().maxMana; }
    // Starts a rest and plays its first frame: the hero sits.
    void SitDown() {
        PCRest_Request(kHero);
        ASSERT_EQ(gPCRestState, PCREST_REQUESTED);
        Frame();
        ASSERT_EQ(gPCRestState, PCREST_RESTING);
        ASSERT_EQ(Hero().bodyState, BODY_RESTING);
        ASSERT_EQ(Hero().stateAnimCode, kRestSeatedAnim);
    }
};

}  // namespace

TEST_F(PCRest, ThePCSitsUntilHitPointsAndManaAreFullThenGetsUp) {
    struct Case {
        const char* what;
        int hp, mana;
        int minMs, maxMs;  // from sitting down to the get-up
    };
    const Case cases[] = {
        {"hurt", 40, 50, 5000, 30000},
        {"drained", 100, 5, 2000, 30000},
        {"hurt and drained", 60, 10, 5000, 30000},
        {"whole", 100, 50, 900, 1100},  // down and up again within about a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.hp, c.mana);
        SitDown();
        if (HasFatalFailure()) return;
        int ms = 0;
        while (gPCRestState == PCREST_RESTING && ms < 60000) {
            ASSERT_EQ(Hero().bodyState, BODY_RESTING);
            ASSERT_GE(Hero().actionTimer, 1000) << "seated, the hold is kept up";
            Frame();
            ms += gFrameMs;
        }
        ASSERT_EQ(gPCRestState, PCREST_GETTING_UP);
        EXPECT_TRUE(Full()) << "it rose once it was whole: " << Hero().hitPoints << " " << Hero().mana;
        while (gPCRestState == PCREST_GETTING_UP && ms < 60000) {
            EXPECT_EQ(Hero().stateAnimCode, kRestSeatedAnim);
            Frame();
            ms += gFrameMs;
        }
        EXPECT_EQ(gPCRestState, PCREST_NONE);
        EXPECT_EQ(Hero().stateAnimCode, kRestGetUpAnim);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        Frame();  // the next step lets the body go
        EXPECT_EQ(Hero().bodyState, BODY_NORMAL);
        EXPECT_EQ(Hero().actionTimer, 0);
        EXPECT_EQ(Hero().stateAnimCode, kRestGetUpAnim) << "the get-up plays once";
    }
}

TEST_F(PCRest, AHitEndsTheRestAtOnce) {
    struct Case {
        const char* what;
        int amount;
        int16_t body;  // after the next frame
    };
    const Case cases[] = {
        {"a flinch: the next step stands the body up", 10, BODY_NORMAL},
        {"a stagger takes the body over", 30, BODY_STUNNED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(50, 50);
        SitDown();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 10; ++i) Frame();
        ASSERT_EQ(gPCRestState, PCREST_RESTING);
        ASSERT_GT(DamageMonster(kHero, c.amount, -1, nullptr, -1, 0, 0), 0);
        EXPECT_EQ(gPCRestState, PCREST_NONE);
        Frame();
        EXPECT_EQ(Hero().bodyState, c.body);
        EXPECT_NE(Hero().stateAnimCode, kRestSeatedAnim);
        for (int i = 0; i < 100; ++i) Frame();
        EXPECT_EQ(gPCRestState, PCREST_NONE) << "the rest does not come back by itself";
        EXPECT_NE(Hero().bodyState, BODY_RESTING);
    }
}

TEST_F(PCRest, AnyAnimationOfTheControlledPCEndsItsRest) {
    Creature(1).modelKind = kHeroKind;
    struct Case {
        const char* what;
        int row;
        bool action;
        int32_t after;
    };
    const Case cases[] = {
        {"a state animation of the controlled PC", kHero, false, PCREST_NONE},
        {"an action animation of the controlled PC", kHero, true, PCREST_NONE},
        {"another party member's", 1, false, PCREST_RESTING},
        {"another party member's action", 1, true, PCREST_RESTING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPCRestState = PCREST_RESTING;
        if (c.action)
            SetMonsterActionAnim(c.row, 30, 0.0f, 1, 1.0f);
        else
            SetMonsterStateAnim(c.row, 0, 1, 1.0f);
        EXPECT_EQ(gPCRestState, c.after);
    }
}
