// The effect list: starting by type, the 32 slots, the spell hand-over, the effect clock,
// the draw passes and the factory's start points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_state.h"
#include "objects/effect_factory.h"
#include "objects/effects.h"
#include "objects/gobj.h"
#include "objects/sound_emitters.h"
#include "objects/storm_spells.h"
#include "render/light_grid.h"
#include "shell/frame_clock.h"
#include "tests/support/game_run.h"

namespace {

// The points differ in x alone, by 1000, so the expected direction is exactly (1, 0, 0) and one
// coordinate tells which of them an effect started from.
const float kFrom[3] = {100, 50, 200};
const float kTo[3] = {1100, 50, 200};

int Start(int type, int32_t owner = 0, int32_t target = 0, int32_t spell = -1, int32_t flags = 0) {
    return SPELLEFF_Start(nullptr, type, kFrom, nullptr, kTo, owner, target, spell, flags, 0);
}

// Matches whole lines over everything the log holds, so a warning that was repeated raises the
// count.
int LogCount(const std::string& line) {
    int n = 0;
    for (const std::string& l : vxtest::ReadLines("debug.log")) n += l == line;
    return n;
}

// A frame time of 20 ms is set before each test because some tests change it, and the slots are
// emptied after each one so numbering starts at 0 again.
class EffectList : public ::testing::Test {
protected:
    void SetUp() override {
        InitEffects();
        gFrameMs = 20;
        gNetState = NetState{};
    }
    void TearDown() override { FreeEffects(); }
};

TEST_F(EffectList, RefusedTypesWarnOnceEachAndStartNothing) {
    // Eight of these numbers lie inside the table and warn once each; 138 and -7 share one
    // warning, which makes nine. The second pass must add none.
    const int refused[] = {0, 138, -7, 19, 56, 59, 66, 79, 87, 119};
    for (int pass = 0; pass < 2; ++pass)
        for (int type : refused) EXPECT_EQ(Start(type), -1) << type;
    EXPECT_EQ(Effect_CountActive(), 0);
    // Once per type; the numbers outside the table (138, -7) share one warning.
    EXPECT_EQ(LogCount("WARNING: SPELLEFF ON REMOVED EFFECT - PRESS [ENTER]"), 9);
}

TEST_F(EffectList, AFullTableAnswersMinusOneWhileStormsStillStart) {
    // Slots are handed out from 0 upward, so the loop index is also the expected slot.
    for (int i = 0; i < EFFECTS_MAX; ++i) ASSERT_EQ(Start(102), i);
    EXPECT_EQ(EFX_FindFreeSlot(), -1);
    EXPECT_EQ(Start(102), -1);
    EXPECT_EQ(Effect_CountActive(), EFFECTS_MAX);
    for (int type : {22, 24, 25, 31, 33, 35, 41, 67, 69, 90, 91, 94, 124, 134, 135, 136}) {
        EXPECT_TRUE(Effect_IsStormType(type)) << type;
        // For a storm -1 is the normal answer, the same number a full table gives, so the count
        // below is what proves that all sixteen started.
        EXPECT_EQ(Start(type), -1) << "storms never take a slot: " << type;
    }
    EXPECT_EQ(gStormSpellCount, 16);

    // Freeing a record and emptying its slot are separate steps. Without the second, the slot
    // would still look taken and FreeEffects would meet a released record.
    EFFECT_FREE(gEffectSlots[5]);
    gEffectSlots[5] = nullptr;
    EXPECT_EQ(Start(102), 5) << "the lowest free slot is taken";
    FreeEffects();
    EXPECT_EQ(Effect_CountActive(), 0);
    EXPECT_EQ(Start(102), 0);
}

// Frame times add up in the clock, which ticks only once it passes 100: 50 + 60 = 110 ticks and
// leaves 10, then 10 + 250 = 260 ticks once and leaves 60, while 60 + 40 = 100 exactly does not
// tick. The light budget drops by one on each slow frame and climbs back by one on a fast frame,
// staying at 4 when already there.
TEST_F(EffectList, TheClockTicksOncePerFrameAndTheLightBudgetFollowsTheFrameTime) {
    struct Step {
        int32_t frameMs;
        int32_t tick, clock, budget;
    };
    // A frame of 100 ms or more ticks once, not once per 100 ms; frames over 33 ms lower the budget.
    const Step steps[] = {{20, 0, 20, 4},  {30, 0, 50, 4},  {60, 1, 10, 3},
                          {250, 1, 60, 2}, {40, 0, 100, 1}, {1, 1, 1, 2}};
    gEffectClockMs = 0;
    gEffectLightBudget = 4;
    for (const Step& s : steps) {
        gFrameMs = s.frameMs;
        UpdateEffects();
        EXPECT_EQ(EffectTick100, s.tick) << s.frameMs;
        EXPECT_EQ(gEffectClockMs, s.clock) << s.frameMs;
        EXPECT_EQ(gEffectLightBudget, s.budget) << s.frameMs;
    }
    gFrameMs = 33;
    UpdateEffects();
    EXPECT_EQ(gEffectLightBudget, 3) << "33 ms is not slow";
}

TEST_F(EffectList, ARemovedCreatureIsForgottenAsOwnerAndTarget) {
    const int32_t five = OBJTAG_MONSTER + 5, six = OBJTAG_MONSTER + 6;
    struct Case {
        int32_t owner, target, ownerAfter, targetAfter;
    };
    // The last case pairs the number 5 with another kind of object; it must survive, so whole tags
    // are compared and not just the row number in them.
    const Case cases[] = {
        {five, six, 0, six}, {six, five, six, 0}, {five, five, 0, 0}, {six, OBJTAG_ITEM + 5, six, OBJTAG_ITEM + 5}};
    for (const Case& c : cases) ASSERT_GE(Start(102, c.owner, c.target), 0);
    // Takes the creature's row, not its tag.
    ClearEffectTargets(5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gEffectSlots[i]->ownerTag, cases[i].ownerAfter) << i;
        EXPECT_EQ(gEffectSlots[i]->targetTag, cases[i].targetAfter) << i;
    }
    float where[3];
    EXPECT_TRUE(Effect_SoundPosition(2, where)) << "a looping sound follows its record";
    EXPECT_EQ(where[0], kTo[0]);
    // Slot 4 is empty and the other two indexes lie outside the table; each must be refused
    // without a position.
    for (int index : {4, -1, EFFECTS_MAX}) EXPECT_FALSE(Effect_SoundPosition(index, where)) << index;
    EXPECT_EQ(Start(102, -1, -1), 4);
    EXPECT_EQ(gEffectSlots[4]->ownerTag, 0) << "-1 tags are taken as 0";
    EXPECT_EQ(gEffectSlots[4]->targetTag, 0);
}

// Slot numbers in the order their draw handlers were called.
std::vector<int> gDrawn;
void RecordDraw(EffectRecord* e, const CardView*) { gDrawn.push_back(e->slot); }

TEST_F(EffectList, RecordsMarkedLateDrawAfterTheOthers) {
    // Slots 0 and 2 are marked late, 1 and 3 are not. Both passes go in slot order, which gives 1,
    // 3, 0, 2.
    for (int flags : {int{EFXF_LATEDRAW}, 0, int{EFXF_LATEDRAW}, 0}) {
        const int slot = Start(102, 0, 0, -1, flags);
        gEffectSlots[slot]->draw = RecordDraw;
    }
    gDrawn.clear();
    DrawEffects();
    EXPECT_EQ(gDrawn, (std::vector<int>{1, 3, 0, 2}));
}

TEST_F(EffectList, GlowingTypesAddAFlickeringLightUntilTheyFade) {
    struct Case {
        int type;
        float distance;
        bool lit;
    };
    // 102: progress 0..1, dimming past 0.5; 116 and 127: milliseconds left, dimming below 1000.
    const Case cases[] = {{102, 0.25f, true},  {102, 0.9f, true},  {102, 1.0f, false}, {116, 2000.0f, true},
                          {116, 500.0f, true}, {127, 0.0f, false}, {111, 0.0f, true},  {109, 0.0f, false}};
    for (const Case& c : cases) {
        // Lights add up in the frame's list, so the previous case's light has to go before
        // counting.
        ClearTempLights();
        const int slot = Start(c.type);
        ASSERT_GE(slot, 0);
        EffectRecord* e = gEffectSlots[slot];
        // With no update handler the distance set below is still unchanged when the light is
        // decided; UpdateEffects accepts a record without one.
        e->update = nullptr;
        // This field has a different meaning per type: for 102 a value of 1 is the end, for 116
        // and 127 the end is 0.
        e->distance = c.distance;
        UpdateEffects();
        EXPECT_EQ(gFrameLightCount, c.lit ? 1 : 0) << c.type << " at " << c.distance;
        FreeEffects();
    }
}

// Records made directly by the factory are the caller's to free, so each loop releases its own.
TEST(EffectFactory, StartPointsDirectionsAndDistances) {
    const int atTarget[] = {26,  43,  102, 103, 107, 108, 112, 113, 132, 116, 127,
                            120, 121, 123, 21,  68,  95,  96,  114, 118, 122, 125};
    for (int type : atTarget) {
        EffectRecord* e = EFFECT_CREATE(type, kFrom, kTo, 0, 0, 0);
        EXPECT_EQ(e->position[0], kTo[0]) << type;
        EXPECT_FLOAT_EQ(e->direction[0], 1.0f) << type;
        EXPECT_FLOAT_EQ(e->distance, 1000.0f) << type;
        EFFECT_FREE(e);
    }
    for (int type : {97, 104, 109, 117, 133, 23, 20}) {
        EffectRecord* e = EFFECT_CREATE(type, kFrom, kTo, 0, 0, 0);
        EXPECT_EQ(e->position[0], kFrom[0]) << type;
        EFFECT_FREE(e);
    }
    // For these types direction holds a point in the world rather than a unit vector: its x is
    // 1100, not 1.
    for (int type : {88, 89, 92, 93, 105, 137}) {
        EffectRecord* e = EFFECT_CREATE(type, kFrom, kTo, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e->direction[i], kTo[i]) << type << " keeps the target point";
            EXPECT_EQ(e->startDirection[i], kTo[i]) << type;
        }
        EFFECT_FREE(e);
    }
    // Start and target coincide, so there is no length to divide by; the direction must come out
    // as zeros, not as invalid numbers.
    EffectRecord* still = EFFECT_CREATE(102, kFrom, kFrom, 0, 0, 0x12345);
    EXPECT_EQ(still->distance, 0.0f);
    for (float d : still->direction) EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(still->flags, 0x2345) << "16 bits of the flags word are kept";
    EFFECT_FREE(still);
}

// The factory still returns a record, with a life of 2000 ms but null handlers, so callers have to
// test a handler before calling it. Two calls leave one line in the log.
TEST(EffectFactory, AnUnsupportedTypeWarnsOnceAndGetsNoHandlers) {
    for (int pass = 0; pass < 2; ++pass) {
        EffectRecord* e = EFFECT_CREATE(19, kFrom, kTo, 0, 0, 0);
        EXPECT_EQ(e->update, nullptr);
        EXPECT_EQ(e->draw, nullptr);
        EXPECT_EQ(e->lifeMs, 2000);
        EFFECT_FREE(e);
    }
    EXPECT_EQ(LogCount("WARNING: EFFECT_CREATE called for UNSUPPORTED EFX!"), 1);
}

TEST(EffectFactory, EveryStartableTypeHasASpeed) {
    struct Case {
        int type;
        float speed;
    };
    const Case cases[] = {{0, 2048},   {2, 3072},   {3, 1024},    {4, 2048},    {20, 4096},  {21, 0},     {41, 6048},
                          {90, 12840}, {97, 16384}, {106, 10000}, {115, 10240}, {117, 2536}, {137, 4096}, {133, 0}};
    // The table is indexed by the type number itself, so it has an entry for type 0 even though
    // SPELLEFF_Start refuses that type.
    for (const Case& c : cases) EXPECT_EQ(gEffectSpeed[c.type], c.speed) << c.type;
}

}  // namespace
