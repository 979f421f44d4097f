// Pools and hazards driven frame by frame as the scene does: the event code applies them while
// a PC stands in them, then the frame step renews the marks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/party_roster.h"
#include "script/event_effects.h"
#include "shell/camera.h"
#include "shell/follow_view.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/script/scene_fixture.h"
#include "world/bsp.h"

namespace {

struct EventEffects : vxtest::CombatWorld {
    static constexpr int kFrame = 20;

    void SetUp() override {
        CombatWorld::SetUp();
        EventPools_Reset();
        SetFrame(kFrame);
    }

    // The pool's centre `distance` units beside row 0's body centre.
    static void CentreBeside(float distance, float* out) {
        const float* c = Monster[0].obj->centre;
        out[0] = c[0] + distance;
        out[1] = c[1];
        out[2] = c[2];
    }

    // Runs `frames` frames of pool `kind` on row 0; returns the frame numbers (from 1) at which
    // its hit points changed.
    static std::vector<int> PoolFrames(int kind, float radius, const float* centre, int frames, int from = 1) {
        std::vector<int> changed;
        for (int f = from; f < from + frames; ++f) {
            const int before = Monster[0].hitPoints;
            EventPool_Apply(kind, 0, radius, centre);
            EventPools_FrameStep();
            if (Monster[0].hitPoints != before) changed.push_back(f);
        }
        return changed;
    }
};

TEST_F(EventEffects, PoolFirstActsAfterTwoSecondsThenEachPeriod) {
    Creature(0, 0, 0, 1000);
    float centre[3];
    CentreBeside(0.0f, centre);
    // Kind 1 hurts every 3000 ms, the first time 2000 ms after the PC stepped in.
    const std::vector<int> want = {2000 / kFrame, (2000 + 3000) / kFrame, (2000 + 6000) / kFrame};
    EXPECT_EQ(PoolFrames(1, 0.0f, centre, 9000 / kFrame), want);
    // A frame outside the pool: stepping back in waits the whole 2000 ms again.
    EventPools_FrameStep();
    EXPECT_EQ(PoolFrames(1, 0.0f, centre, 2000 / kFrame), std::vector<int>{2000 / kFrame});
}

TEST_F(EventEffects, PoolFadesToNothingAtTwiceItsRadius) {
    constexpr float kRadius = 1000.0f;
    struct Case {
        float distance;
        float factor;
    } cases[] = {{0.0f, 1.0f}, {kRadius, 1.0f}, {1.5f * kRadius, 0.5f}, {2.0f * kRadius, 0.0f}, {3.0f * kRadius, 0.0f}};
    for (const Case& c : cases) {
        // The same roll each time: the full amount is what stands at the centre.
        SetUp();
        Creature(0, 0, 0, 1000);
        float centre[3];
        CentreBeside(0.0f, centre);
        gRandSeed = 777;
        PoolFrames(1, kRadius, centre, 2000 / kFrame);
        const int full = 1000 - Monster[0].hitPoints;
        ASSERT_GE(full, 5);
        SetUp();
        Creature(0, 0, 0, 1000);
        CentreBeside(c.distance, centre);
        gRandSeed = 777;
        PoolFrames(1, kRadius, centre, 2000 / kFrame);
        EXPECT_EQ(1000 - Monster[0].hitPoints, static_cast<int>(static_cast<float>(full) * c.factor)) << c.distance;
    }
}

TEST_F(EventEffects, RevivingPoolRaisesTheDeadWithFullHitPoints) {
    MonsterData& m = Creature(0, 0, 0, 80);
    m.hitPoints = 0;
    m.lifeState = LIFE_DEAD;
    gPCData[0].hitPoints = 0;
    gPCData[0].lifeState = LIFE_DEAD;
    float centre[3];
    CentreBeside(0.0f, centre);
    PoolFrames(0, 500.0f, centre, 2000 / kFrame - 1);
    EXPECT_EQ(m.lifeState, LIFE_DEAD) << "not before its first 2000 ms";
    PoolFrames(0, 500.0f, centre, 1);
    EXPECT_EQ(m.lifeState, LIFE_ACTIVE);
    EXPECT_EQ(m.hitPoints, 80);
    EXPECT_EQ(gPCData[0].lifeState, LIFE_ACTIVE);
    EXPECT_EQ(gPCData[0].hitPoints, 80);
}

TEST_F(EventEffects, HazardHitsInItsFirstFrameThenEachPeriod) {
    Creature(0, 0, 0, 1000);
    float centre[3];
    CentreBeside(0.0f, centre);
    std::vector<int> hits;
    for (int f = 1; f <= 1000 / kFrame; ++f) {
        const int before = Monster[0].hitPoints;
        EventHazard_Apply(3, 0, 0.0f, centre);
        EventPools_FrameStep();
        if (Monster[0].hitPoints < before) hits.push_back(f);
    }
    EXPECT_EQ(hits, (std::vector<int>{1, 1 + 500 / kFrame}));
}

TEST_F(EventEffects, PoolsAndHazardsTouchOnlyPartyRowsInUse) {
    Creature(9, 0, 0, 100);
    const float centre[3] = {kX, 800.0f, kZ};
    for (int f = 0; f < 3000 / kFrame; ++f) {
        EventPool_Apply(1, 9, 0.0f, centre);
        EventHazard_Apply(0, 9, 0.0f, centre);
        EventHazard_Apply(0, 3, 0.0f, centre);  // a row not in use
    }
    EXPECT_EQ(Monster[9].hitPoints, 100);
    EXPECT_EQ(gEventPoolState[3].hazardMark, 0);
}

TEST_F(EventEffects, NetworkPartyStandsOnACircleWithTheEighthInTheMiddle) {
    gNetState.running = 1;
    gNetState.isHost = 1;
    gPartyCount = kPartySize;
    for (int b = 0; b < kPartySize; ++b) {
        Creature(b, 500.0f * b, 0);
        Monster[b].riddenMount = -1;
        Monster[b].mountIndex = -1;
        gPartyList[b] = b;
    }
    const float point[3] = {kX + 5000.0f, 0.0f, kZ + 5000.0f};
    Party_Teleport(point);
    for (int b = 0; b < kPartySize; ++b) {
        const float dx = Monster[b].position[0] - point[0], dz = Monster[b].position[2] - point[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), b == kPartySize - 1 ? 0.0f : 1280.0f, 0.5f) << b;
        EXPECT_EQ(Monster[b].obj->base[0], Monster[b].position[0]) << "the body follows";
    }
    // Member 0 stands at angle 0 (straight along z), member 1 a seventh of a turn round.
    EXPECT_NEAR(Monster[0].position[2] - point[2], 1280.0f, 0.5f);
    const float a1 = static_cast<float>(1024 / 7) * 2.0f * static_cast<float>(M_PI) / 1024.0f;
    EXPECT_NEAR(Monster[1].position[0] - point[0], 1280.0f * std::sin(a1), 0.5f);
}

TEST_F(EventEffects, TeleportTakesTheNearestRingSpotWhereTheBodyFits) {
    if (!gWorldGrid) gWorldGrid = Terrain_Null(2048, 2048);
    Creature(9, 5000.0f, 0);  // stands on the wanted point, radius 256
    MonsterData& m = Creature(10, 0, 0);
    m.riddenMount = m.mountIndex = -1;
    gFollowedCreature = 10;
    gCameraReset = 0;
    float point[3] = {kX + 5000.0f, 0.0f, kZ};
    Creature_Teleport(10, -1, point, 0);
    // x outer, z inner on rings of 256 and 384: the first spot at least 512 from the other
    // body's centre is the ring-384 corner.
    const float want[3] = {kX + 5384.0f, 800.0f, kZ + 384.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(point[k], want[k]) << k;
        EXPECT_EQ(m.position[k], want[k]) << k;
    }
    EXPECT_EQ(m.obj->base[2], want[2]) << "the body follows";
    EXPECT_EQ(gCameraReset, 1) << "the followed creature's camera snaps";
}

TEST_F(EventEffects, APointOffTheGridLeavesTheCreatureWhereItIs) {
    MonsterData& m = Creature(10, 0, 0);
    m.riddenMount = m.mountIndex = -1;
    gPartyCount = 1;
    gPartyList[0] = 10;
    const float before[3] = {m.position[0], m.position[1], m.position[2]};
    float far[3] = {-4.0e8f, 0.0f, kZ};
    Creature_PlaceAt(10, far);
    Party_Teleport(far);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.position[k], before[k]) << k;
    EXPECT_EQ(scenetest::LastLogLine(), "Party_Teleport: creature 10 not moved to a point off the grid\n");
}

}  // namespace
