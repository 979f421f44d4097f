// The flying and connecting effects: a bolt hands its spell over once where the world is
// decided and never on a joining machine, a sprite missile starts its follow-up where it
// strikes and its spell takes hold at a point no camera moves, a beam keeps its ends on its
// owner, a seeker that loses its cone flies straight, and the aim angles of the effect
// routines.
#include <gtest/gtest.h>

#include <cstring>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/effects_frame.h"
#include "objects/gobj.h"
#include "objects/particles.h"
#include "render/card_frame.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "tests/creatures/spell_calls.h"
#include "tests/shell/building_spoke.h"

namespace {

constexpr int kBolt = 97, kSpriteMissile = 111, kImpact = 102, kBeam = 88;

// The hero in the hall of the building, effects set up, frames of 50 ms.
class HallEffects : public ::testing::Test {
protected:
    void SetUp() override {
        EnterBuildingHall(640, 480);
        ASSERT_FALSE(HasFatalFailure());
        gFrameMs = 50;
        gFrameSec = 0.05f;
        gEffectView = &gMainView;
        FreeEffects();
        const float* p = Monster[gControlPC].position;
        const float from[3] = {p[0], p[1] + 120.0f, p[2]};
        const float to[3] = {p[0], p[1] + 120.0f, p[2] + 1500.0f};
        std::memcpy(from_, from, sizeof from_);
        std::memcpy(to_, to, sizeof to_);
    }
    void TearDown() override { FreeEffects(); }
    static void Frame() {
        Card_BeginFrame();
        UpdateEffects();
        UpdateEmitters();
        DrawEffects();
        Card_EndFrame();
    }
    float from_[3], to_[3];
};

}  // namespace

TEST_F(HallEffects, ABoltHandsItsSpellOverOnceOnTheHostAndNeverOnAJoiner) {
    struct Case {
        const char* role;
        int32_t running, isHost;
        int applied;
    };
    const Case cases[] = {{"single player", 0, 0, 1}, {"host", 1, 1, 1}, {"joiner", 1, 0, 0}};
    for (const Case& c : cases) {
        gNetState.running = c.running;
        gNetState.isHost = c.isHost;
        FrameClock_ResetTimeScale();
        const int slot = SPELLEFF_Start(nullptr, kBolt, from_, nullptr, to_, OBJTAG_MONSTER + gControlPC, 0,
                                        creaturetest::SlowMotionSpellRow(), 0, 0);
        ASSERT_GE(slot, 0) << c.role;
        int frames = 0;
        while (gEffectSlots[slot] && frames < 200) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(gEffectSlots[slot], nullptr) << c.role << ": the bolt strikes the hall's wall and ends";
        EXPECT_EQ(creaturetest::SlowMotionsApplied(), c.applied) << c.role;
        FreeEffects();
    }
    gNetState.running = gNetState.isHost = 0;
}

TEST_F(HallEffects, ASpriteMissileStartsItsImpactWhereItStrikes) {
    const int slot =
        SPELLEFF_Start(nullptr, kSpriteMissile, from_, nullptr, to_, OBJTAG_MONSTER + gControlPC, 0, -1, 0, 0);
    ASSERT_GE(slot, 0);
    Frame();
    EXPECT_GT(gEffectSlots[slot]->position[2], from_[2]) << "it flies toward the target";
    EXPECT_NE(gEffectSlots[slot]->emitter, 0) << "its head emitter follows it";
    EXPECT_EQ(gEffectSlots[slot]->trail.kind, 3);
    bool impact = false;
    for (int f = 0; f < 200 && gEffectSlots[slot] && gEffectSlots[slot]->phase == 0; ++f) Frame();
    for (EffectRecord* e : gEffectSlots) impact = impact || (e && e->type == kImpact);
    EXPECT_TRUE(impact) << "the impact effect starts where it struck";
}

TEST_F(HallEffects, ASpriteMissilesSpellTakesHoldAtTheSamePointWhereverTheCameraStands) {
    // The machine that decides the spell applies it where the record stands once it has struck
    // (it hands the spell over on the frame after). That machine's camera may stand anywhere:
    // behind the caster as the single player's does, or wherever another player looks from.
    // The fire ball flies from the hero's chest straight ahead (+z) into the hall's wall.
    struct Case {
        const char* camera;
        float offset[3];  // from the caster's chest
    };
    const Case cases[] = {{"behind the caster", {0.0f, 600.0f, -1800.0f}},
                          {"beyond the wall", {0.0f, 300.0f, 9000.0f}},
                          {"off to the side", {4000.0f, 200.0f, 700.0f}},
                          {"high above", {0.0f, 6000.0f, 1000.0f}},
                          {"at the caster's chest", {0.0f, 0.0f, 0.0f}}};
    const float saved[3] = {gMainView.position[0], gMainView.position[1], gMainView.position[2]};
    float first[3] = {0, 0, 0};
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) gMainView.position[k] = from_[k] + c.offset[k];
        const int slot =
            SPELLEFF_Start(nullptr, kSpriteMissile, from_, nullptr, to_, OBJTAG_MONSTER + gControlPC, 0, -1, 0, 0);
        ASSERT_GE(slot, 0) << c.camera;
        for (int f = 0; f < 200 && gEffectSlots[slot] && gEffectSlots[slot]->phase == 0; ++f) Frame();
        ASSERT_NE(gEffectSlots[slot], nullptr) << c.camera;
        ASSERT_NE(gEffectSlots[slot]->phase, 0) << c.camera << ": it strikes the wall";
        const float* at = gEffectSlots[slot]->position;
        if (&c == &cases[0]) {
            std::memcpy(first, at, sizeof first);
            // On the line of flight, out of the wall, ahead of the caster.
            EXPECT_NEAR(at[0], from_[0], 1.0f);
            EXPECT_NEAR(at[1], from_[1], 1.0f);
            EXPECT_GT(at[2], from_[2]);
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], first[k], 1.0f) << c.camera << ", axis " << k;
        FreeEffects();
    }
    std::memcpy(gMainView.position, saved, sizeof saved);
}

TEST_F(HallEffects, ABeamKeepsItsEndsOnItsOwnerAndHoldsItsTime) {
    const int slot = SPELLEFF_Start(nullptr, kBeam, from_, nullptr, to_, OBJTAG_MONSTER + gControlPC, 0, -1, 0, 0);
    ASSERT_GE(slot, 0);
    Frame();
    const EffectRecord* e = gEffectSlots[slot];
    ASSERT_NE(e, nullptr);
    const MonsterData& hero = Monster[gControlPC];
    EXPECT_NEAR(e->position[1], hero.position[1] + 0.75f * hero.height, 1.0f) << "it starts at the owner's chest";
    float out[3];
    const float reach = Vec3_Length(Vec3_SubOut(e->direction, e->position, out));
    EXPECT_GT(reach, 0.0f);
    EXPECT_LT(reach, 12384.0f) << "the hall's wall shortens the line ahead";
    for (int f = 0; f < 2300 / 50 - 1; ++f) Frame();
    EXPECT_NE(gEffectSlots[slot], nullptr) << "still there before 2.4 s";
    for (int f = 0; f < 6; ++f) Frame();
    EXPECT_EQ(gEffectSlots[slot], nullptr) << "gone after";
}

TEST(EffectRoutines, ASeekerThatLosesItsConeFliesStraight) {
    constexpr int kRow = 9;
    MonsterData& t = Monster[kRow];
    t = MonsterData{};
    t.inUse = 1;
    GOBJ body{};
    t.obj = &body;
    t.height = 100.0f;
    EffectRecord e{};
    const float forward[3] = {0, 0, 1};
    std::memcpy(e.direction, forward, sizeof forward);
    std::memcpy(e.startDirection, forward, sizeof forward);
    e.targetTag = OBJTAG_MONSTER + kRow;
    t.position[0] = 100.0f, t.position[1] = -75.0f, t.position[2] = 1000.0f;  // a little to the side
    EFX_SteerToTarget(&e, 0.83f);
    EXPECT_GT(e.direction[0], 0.05f) << "it turns toward the target";
    EXPECT_FALSE(e.flags & EFXF_LOCKLOST);
    t.position[2] = -1000.0f;  // now behind it
    const float kept[3] = {e.direction[0], e.direction[1], e.direction[2]};
    EFX_SteerToTarget(&e, 0.83f);
    EXPECT_TRUE(e.flags & EFXF_LOCKLOST);
    t.position[2] = 1000.0f;  // back in front: the lock stays lost
    EFX_SteerToTarget(&e, 0.83f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.direction[k], kept[k]);
    t = MonsterData{};
}

TEST(EffectRoutines, AimAngles) {
    const float o[3] = {10, 20, 30};
    struct Case {
        float to[3];
        float yaw, pitch;
    };
    const Case cases[] = {
        {{10, 20, 30}, 0, 256},    // itself: no yaw; not higher
        {{10, 500, 30}, 0, -256},  // straight up
        {{10, 20, 130}, 0, 0},     // ahead along +z, level
        {{110, 20, 30}, 256, 0},   // along +x
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EFX_YawTo(o, c.to), c.yaw, 0.01f) << c.to[0] << " " << c.to[1] << " " << c.to[2];
        const float pitch = EFX_PitchTo(o, c.to);
        EXPECT_NEAR(pitch == 1024.0f ? 0.0f : pitch, c.pitch, 0.01f) << c.to[0] << " " << c.to[1] << " " << c.to[2];
    }
}
