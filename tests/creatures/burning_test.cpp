// Burning and freezing: a fire's growth and its weakening ticks, fires that only show,
// feeding a fire, water, freezing and thawing.
#include "creatures/burning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "creatures/conditions.h"
#include "creatures/statuses.h"
#include "objects/effects_frame.h"
#include "objects/particles.h"
#include "render/model_manager.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/render/model_fixture.h"

namespace {

// Helpers for fires on a row that Creature() has already set up. Ticks counts a tick by the hit
// points it takes, so a fire that only shows gives an empty list. Fire lights the creature at its
// own position, with -1 as the damage type unless the test names one.
struct Burning : vxtest::CombatWorld {
    // Runs frames of `ms` until the fire is out (at most `limit` frames); the hit points lost
    // at each tick, in order.
    std::vector<int> Ticks(int row, int ms, int limit = 1000) {
        std::vector<int> lost;
        SetFrame(ms);
        // The frame limit ends the loop even if the burn time does not run down.
        for (int f = 0; f < limit && Monster[row].burn.timeLeft > 0; ++f) {
            const int before = Monster[row].hitPoints;
            UpdateBurning(row);
            if (Monster[row].hitPoints < before) lost.push_back(before - Monster[row].hitPoints);
        }
        return lost;
    }
    void Fire(int row, int kind, int32_t time, int damage, int type = -1, float size = 512.0f, float growth = 0) {
        SetMonsterOnFire(row, kind, Monster[row].position, size, growth, time, damage, type);
    }
};

}  // namespace

// Each bound is the last one less a tenth with the fraction dropped: 9 becomes 8.1, kept as 8, and
// 2 becomes 1.8, kept as 1. From there it stays at 1. The 30000 hit points far exceed the 57 that
// twelve ticks can take, so the creature's health does not limit a tick.
TEST_F(Burning, TicksWeakenAndNeverDropBelowOne) {
    // The bound of each tick falls by a tenth: 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1 ...
    const int bounds[] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1};
    MonsterData& m = Creature(8, 0, 0, 30000);
    Fire(8, 0, 60000, 10);
    SetFrame(10);
    int tick = 0;
    for (int f = 0; f < 20000 && tick < 12; ++f) {
        const int before = m.hitPoints;
        // Read before the update, because the tick itself lowers the bound for the next one.
        const int bound = m.burn.damagePerTick;
        UpdateBurning(8);
        // Frames between ticks change nothing and are skipped, so the index into the bounds moves
        // once per tick.
        if (m.hitPoints == before) continue;
        EXPECT_EQ(bound, bounds[tick]) << tick;
        EXPECT_GE(before - m.hitPoints, 1);
        EXPECT_LE(before - m.hitPoints, bounds[tick]) << tick;
        ++tick;
    }
    EXPECT_EQ(tick, 12);
}

TEST_F(Burning, APlainFireTicksEveryHalfSecondOrSoUntilItsTimeRunsOut) {
    MonsterData& m = Creature(8, 0, 0, 5000);
    Fire(8, 0, 6000, 4);
    const int first = m.burn.tickTimer;
    EXPECT_GE(first, 250);
    EXPECT_LT(first, 375);
    // Frames of 1 ms make the frame count equal to elapsed milliseconds, so the gaps between ticks
    // can be checked exactly.
    SetFrame(1);
    int last = 0, now = 0, ticks = 0;
    while (m.burn.timeLeft > 0) {
        const int before = m.hitPoints;
        UpdateBurning(8);
        ++now;
        if (m.hitPoints == before) continue;
        // The first tick has no earlier one to measure from; its shorter delay is covered by the
        // timer check above.
        if (ticks++ > 0) {
            EXPECT_GE(now - last, 500);
            EXPECT_LT(now - last, 750);
        }
        last = now;
    }
    EXPECT_EQ(now, 6000) << "the burn lasts its time";
    // Eight is the least that fits: a first tick at 374 ms and then gaps of 749 ms put the eighth
    // at 5617 ms, inside the 6000.
    EXPECT_GE(ticks, 8);
}

// The 3000 ms fall into three phases of a second each. Ten frames of 100 ms at 256 units a second
// take the size from 512 to about 768, and the tolerance of 30 allows for one frame's step of
// 25.6.
TEST_F(Burning, AFireGrowsHoldsAndShrinks) {
    Creature(8);
    Fire(8, 0, 3000, 2, -1, 512.0f, 256.0f);
    SetFrame(100);
    for (int f = 0; f < 10; ++f) UpdateBurning(8);
    const float grown = Monster[8].burn.size;
    EXPECT_NEAR(grown, 768.0f, 30.0f) << "grown for its first second";
    for (int f = 0; f < 10; ++f) UpdateBurning(8);
    EXPECT_FLOAT_EQ(Monster[8].burn.size, grown) << "held for the second";
    // Five frames, not ten, so that the fire is still burning when its size is read.
    for (int f = 0; f < 5; ++f) UpdateBurning(8);
    EXPECT_LT(Monster[8].burn.size, grown) << "shrinking in the last";
}

// The second fire is shorter, stronger and smaller. The larger value wins in each field: 5000 ms
// from the first, damage 8 from the second, size 512 from the first.
TEST_F(Burning, ASecondFireFeedsButNeverShortensTheFirst) {
    Creature(8);
    Fire(8, 0, 5000, 3);
    Fire(8, 0, 1000, 8, -1, 100.0f);
    EXPECT_EQ(Monster[8].burn.timeLeft, 5000);
    EXPECT_EQ(Monster[8].burn.damagePerTick, 8);
    EXPECT_EQ(Monster[8].burn.size, 512.0f);
}

TEST_F(Burning, FlameConditionsShowFlamesWithoutDamage) {
    struct Case {
        int type;
        bool burns;
    } cases[] = {{1, false}, {-1, true}};  // through a damage type: refused; condition flames: shown
    for (const Case& c : cases) {
        MonsterData& m = Creature(8);
        ApplyMonsterCondition(8, COND_FLAME_AURA, 0, 60000);
        // Clears what the condition itself may have put into the burn state, so the checks see the
        // result of the Fire call alone. That call asks for 9 damage, and 0 must be stored.
        m.burn = BurnState{};
        Fire(8, 0, 3000, 9, c.type);
        EXPECT_EQ(m.burn.timeLeft > 0, c.burns) << c.type;
        EXPECT_EQ(m.burn.damagePerTick, 0);
        EXPECT_TRUE(Ticks(8, 50).empty()) << "no damage ticks";
    }
}

TEST_F(Burning, WaterPutsTheFireOut) {
    MonsterData& m = Creature(8, 0, 0, 1000);
    Fire(8, 0, 10000, 5);
    SetFrame(20);
    UpdateBurning(8);
    ASSERT_GT(m.burn.timeLeft, 0);
    m.liquidFlags |= LIQF_FEET;
    UpdateBurning(8);
    EXPECT_GT(m.burn.timeLeft, 0) << "wading does not";
    // The head flag joins the feet flag already set, as for a creature that wades in and then goes
    // under. The head flag is what puts the fire out.
    m.liquidFlags |= LIQF_HEAD;
    UpdateBurning(8);
    EXPECT_EQ(m.burn.timeLeft, 0) << "under the surface it goes out";
    EXPECT_TRUE(Ticks(8, 20).empty());
}

// Fire and ice share one burn state, so freezing ends the fire and leaves the ice visual in its
// place.
TEST_F(Burning, FreezingPutsOutTheFireAndAFlameFireThaws) {
    MonsterData& m = Creature(8);
    Fire(8, 0, 10000, 5);
    FreezeMonster(8, 3000, -1);
    EXPECT_EQ(m.burn.timeLeft, 0);
    EXPECT_EQ(m.statuses[STATUS_FROZEN].value, 3000);
    EXPECT_EQ(m.bodyState, BODY_STUNNED);
    EXPECT_EQ(m.animSpeed[0], 0.0f) << "frozen still";
    EXPECT_EQ(m.burn.visualKind, kIceSpriteKind);
    // A plain fire leaves the ice; a fire with flames melts it.
    Fire(8, 0, 2000, 2);
    EXPECT_EQ(m.statuses[STATUS_FROZEN].value, 3000);
    Fire(8, 110, 2000, 2);
    EXPECT_EQ(m.statuses[STATUS_FROZEN].value, 0);
    // Thawing also cuts the stunned body state short: at most 1000 ms of the 3000 remain, and the
    // animation goes back to its base speed.
    EXPECT_LE(m.bodyTimer, 1000);
    EXPECT_EQ(m.animSpeed[0], 1.0f);
}

TEST_F(Burning, ResistanceDecidesAFreeze) {
    struct Case {
        int resistance;
        bool frozen;
    } cases[] = {{0, true}, {100, false}};
    for (const Case& c : cases) {
        MonsterData& m = Creature(8);
        // Index 4 matches the damage type passed to FreezeMonster. The -1 used in the other tests
        // names no type to resist.
        m.resistances[4] = static_cast<int16_t>(c.resistance);
        FreezeMonster(8, 3000, 4);
        EXPECT_EQ(m.statuses[STATUS_FROZEN].value > 0, c.frozen) << c.resistance;
    }
    MonsterData& guarded = Creature(9);
    // Row 9 has no resistance of its own, so the condition alone must refuse the freeze.
    ApplyMonsterCondition(9, COND_REFLECT, 0, 60000);
    FreezeMonster(9, 3000, 4);
    EXPECT_EQ(guarded.statuses[STATUS_FROZEN].value, 0) << "the reflecting flames keep the ice off";
}

namespace {

// A creature with the demo's generic body model placed where it stands.
struct BurningBody : Burning {
    ZEMModel* model = nullptr;
    int bones = 0;

    void SetUp() override {
        Burning::SetUp();
        cardtest::OpenModelManager(cardtest::Backend::Recording);
        MonsterData& m = Creature(8);
        model = LoadGrannyModel(kGenericBody, m.obj->tag, ZEMLOAD_NOANIM);
        ASSERT_NE(model, nullptr);
        const float still[3] = {0, 0, 0};
        SetZEMModelPlacement(model, m.position, still);
        m.obj->model = model;
        bones = GETGRANNYBONELIST(model);
        // The crust test divides the bone count by 16 and takes a remainder by the result, so
        // fewer than 16 bones would mean a division by zero.
        ASSERT_GT(bones, 16);
        gQueuedSpriteCount = 0;
    }
    void TearDown() override {
        // The row lets go of the model before it is freed, so the object is not left pointing at
        // released memory.
        Monster[8].obj->model = nullptr;
        FreeZEMModelInstance(model);
    }
    static constexpr int kGenericBody = 17;
};

}  // namespace

TEST_F(BurningBody, FlamesNeedABoneNearTheFire) {
    MonsterData& m = Monster[8];
    const float chest[3] = {m.position[0], m.position[1] + 800.0f, m.position[2]};
    SetMonsterOnFire(8, 110, chest, 1024.0f, 0.0f, 5000, 3, -1);
    // Presets and particles are set up before the update, so the emitters counted below come from
    // this fire.
    InitEmitterPresets();
    InitParticles();
    UpdateBurning(8);
    EXPECT_GT(m.burn.timeLeft, 0);
    int flames = 0;
    for (const Emitter& e : gEmitters) flames += (e.flags & EMITF_INUSE) && e.preset == 48;
    EXPECT_GT(flames, 0);
    EXPECT_LE(flames, 8) << "one flame per group of bones at most";
    // A fire whose point no bone comes near goes out at once.
    m.burn = BurnState{};
    const float far[3] = {m.position[0] + 50000.0f, m.position[1], m.position[2]};
    // The state was cleared first because a second fire merely feeds a burning one. At 50000 units
    // away with size 256 no bone is in reach, and one update ends a fire that had 5000 ms to go.
    SetMonsterOnFire(8, 110, far, 256.0f, 0.0f, 5000, 3, -1);
    UpdateBurning(8);
    EXPECT_EQ(m.burn.timeLeft, 0);
}

TEST_F(BurningBody, TheIceCrustSitsOnTheBonesAndMelts) {
    MonsterData& m = Monster[8];
    FreezeMonster(8, 500, -1);
    SetFrame(100);
    UpdateIceVisual(8);
    ASSERT_EQ(gQueuedSpriteCount, 16) << "16 sprites for an ordinary body";
    const int step = bones / 16;
    GETGRANNYBONELIST(model);
    for (int k = 0; k < 16; ++k) {
        const QueuedSprite& s = gQueuedSprites[k];
        // The bones are split into 16 groups of `step`, and row 8 plus k picks one within the
        // group. With 40 bones the step is 2, so sprite 3 sits on bone 6 + 11 % 2 = 7 and has
        // variant 12 % 5 = 2.
        const int bone = std::min(bones - 1, k * step + (8 + k) % step);
        EXPECT_FLOAT_EQ(s.position[0], gBoneList[bone][0]) << k;
        EXPECT_FLOAT_EQ(s.position[1], gBoneList[bone][1]) << k;
        EXPECT_EQ(s.kind, kIceSpriteKind);
        EXPECT_EQ(s.variant, (8 + k + 1) % 5);
        // One frame of 100 ms has added 51.2 (512 a second) to a starting size of 64.
        EXPECT_FLOAT_EQ(s.size, 64.0f + 51.2f);
    }
    // The frozen status ends; the crust melts at 512 units a second and is gone.
    SetMonsterStatus(8, STATUS_FROZEN, 0);
    int frames = 0;
    // From 115.2 the crust loses 51.2 a frame, to 64, to 12.8 and then to 0, hence at most three
    // frames. The queue is emptied on each pass so that the sprites of earlier frames do not pile
    // up.
    while (m.burn.iceActive && frames < 100) {
        gQueuedSpriteCount = 0;
        UpdateIceVisual(8);
        ++frames;
    }
    EXPECT_EQ(m.burn.iceActive, 0);
    EXPECT_EQ(m.burn.size, 0.0f);
    EXPECT_LE(frames, 3);
}
