// Spitters and spin-spitters over a run of frames of a fixed length and seed.
#include "script/object_spitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "net/msg_types.h"
#include "objects/gobj.h"
#include "script/scene.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/support/service_calls.h"
#include "shell/spoke.h"
#include "tests/net/net_roles.h"
#include "tests/support/msg_probe.h"

namespace {

constexpr int kProp = 30;
constexpr int kFrameMs = 20;

// The tests share one prop in slot 30 of spoke 47, whose switch 113 starts clear. The fixed seed
// makes the random waits repeat from run to run, and time advances only by update calls, one 20 ms
// frame each.
struct Spitters : ::testing::Test {
    GOBJ prop{};

    void SetUp() override {
        nettest::SinglePlayer();
        gTerrObj[kProp] = &prop;
        prop.tag = OBJTAG_PROP + kProp;
        prop.base[0] = 500.0f;
        prop.centre[0] = 500.0f;
        prop.centre[1] = 200.0f;
        gFrameMs = kFrameMs;
        gFrameSec = kFrameMs / 1000.0f;
        gRandSeed = 4242;
        gSpokeNumber = 47;
        gSwitchState[47][113] = 0;
        ObjectSpitters_Reset();
        ObjectSpinSpits_Reset();
        ServiceCall_Clear();
    }
    // The slot points into the fixture, so it must be emptied before the fixture goes; otherwise
    // later tests would find a dangling pointer.
    void TearDown() override { gTerrObj[kProp] = nullptr; }

    // The times (ms from the start) of the frames in which the spitter reloaded its timer.
    static std::vector<int> ShotTimes(int ms) {
        std::vector<int> shots;
        for (int t = kFrameMs; t <= ms; t += kFrameMs) {
            // The timer counts down until a shot reloads it, so a higher value after the update
            // marks a shot.
            const int before = gObjectSpitters[0].timer;
            ObjectSpitters_Update();
            if (gObjectSpitters[0].timer > before) shots.push_back(t);
        }
        return shots;
    }
};

}  // namespace

TEST_F(Spitters, ASpitterThrowsOnItsPeriodAlongItsHeading) {
    // The two 2000s make each gap between shots a fixed 2000 ms plus a random part of up to 2000
    // ms. The first wait is the random part alone.
    ObjectSpitter_Add(kProp, 135, 11, 9, 0, 2000, 2000, 0);
    ASSERT_EQ(gObjectSpitterCount, 1);
    const ObjectSpitter& s = gObjectSpitters[0];
    // The prop has no model: the bone is reported and the shot leaves from its centre.
    EXPECT_EQ(s.emit[0], 500.0f);
    EXPECT_EQ(s.emit[1], 200.0f);
    EXPECT_NEAR(s.target[2], 2048.0f, 0.01f) << "heading 0 points along +z";
    EXPECT_LT(s.timer, 2000);
    vxtest::MsgProbe sounds(Z4sys_sfx, 28);
    const std::vector<int> shots = ShotTimes(30000);
    // The slowest run still gives eight shots: the first at 2000 ms, then seven gaps of 4000 ms
    // that end exactly at 30000 ms.
    ASSERT_GE(shots.size(), 8u);
    EXPECT_LE(shots[0], 2000) << "the first shot within the random interval";
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 2000);
        EXPECT_LE(shots[i] - shots[i - 1], 4000);
    }
    // Each shot sounds its sound 11 where it flies to.
    ASSERT_EQ(sounds.seen().size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(sounds.word(i, 4), 11);
}

TEST_F(Spitters, ASpitterOnASwitchWaitsForItAndEndsWithItsProp) {
    ObjectSpitter_Add(kProp, 135, 11, 9, 113, 2000, 6000, 0);
    const int start = gObjectSpitters[0].timer;
    EXPECT_TRUE(ShotTimes(10000).empty());
    EXPECT_EQ(gObjectSpitters[0].timer, start) << "frozen while switch 113 is clear";
    gSwitchState[47][113] = 1;
    // The first wait cannot exceed 6000 ms, so 10000 ms with the switch set must bring a shot.
    EXPECT_FALSE(ShotTimes(10000).empty());
    gTerrObj[kProp] = nullptr;
    ObjectSpitters_Update();
    EXPECT_EQ(gObjectSpitters[0].flags & SPITTER_ACTIVE, 0);
    ObjectSpitter_Add(kProp, 135, 11, 9, 0, 2000, 2000, 0);
    // The ended entry still counts, so 1 here means that the second add was refused.
    EXPECT_EQ(gObjectSpitterCount, 1) << "no spitter on a missing object";
}

TEST_F(Spitters, ASpinSpitterSpinsStopsOnAQuarterTurnFiresThreeAndRests) {
    const int32_t bones[3] = {7, 8, 9};
    // Here 5000 and 5000 give a spin of 5000 to under 10000 ms, 3000 is the rest and 2048 the top
    // speed, two full turns a second as a quarter turn is 256 units.
    ObjectSpinSpit_Add(kProp, 136, 19, 18, 0, 5000, 5000, 3000, 2048.0f, bones);
    ASSERT_EQ(gObjectSpinSpitCount, 1);
    const ObjectSpinSpit& s = gObjectSpinSpits[0];
    EXPECT_EQ(prop.flags & (GOBJF_CONTAINER | GOBJF_MARKED), GOBJF_CONTAINER | GOBJF_MARKED);
    // A stop: spinning, slowing and aligning, then three shots and a rest.
    float fastest = 0.0f;
    auto spinToStop = [&] {
        fastest = 0.0f;
        for (int frames = 0; !(s.flags & SPINSPIT_RESTING) && frames < 1500; ++frames) {
            ObjectSpinSpits_Update();
            // angularSpeed is the turn per frame: about 41 units in 20 ms at 2048 a second.
            fastest = std::max(fastest, s.angularSpeed / gFrameSec);
        }
    };
    spinToStop();  // the first spin is short (below the random part alone)
    ASSERT_TRUE(s.flags & SPINSPIT_RESTING);
    // This runs 151 frames: the rest ends on the 150th, and one more may already count the new
    // spin down by 20 ms.
    for (int t = 0; t <= 3000; t += kFrameMs) ObjectSpinSpits_Update();
    ASSERT_FALSE(s.flags & SPINSPIT_RESTING);
    EXPECT_GE(s.timer, 5000 - kFrameMs);
    vxtest::MsgProbe sounds(Z4sys_sfx, 28);
    spinToStop();
    ASSERT_TRUE(s.flags & SPINSPIT_RESTING);
    EXPECT_GT(fastest, 1900.0f) << "it reaches about 2048 units a second";
    const float heading = prop.angles[1];
    // The gap to the next multiple of 256 must stay below 256 * 1.1 * 0.02 + 1, about 6.6 units. A
    // heading of 250 passes with 6, while one exactly on the quarter turn gives 256 and fails.
    const float shortOf = 256.0f - std::fmod(heading, 256.0f);
    EXPECT_GT(shortOf, 0.0f);
    EXPECT_LT(shortOf, 256.0f * 1.1f * gFrameSec + 1.0f) << "just short of a quarter turn";
    EXPECT_EQ(s.timer, 3000);
    ASSERT_EQ(sounds.seen().size(), 3u) << "three shots, each with its sound 19";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sounds.word(i, 4), 19);
    // Resting it stays still for 3000 ms and then spins again.
    for (int t = 0; t < 2980; t += kFrameMs) ObjectSpinSpits_Update();
    EXPECT_EQ(prop.angles[1], heading);
    EXPECT_TRUE(s.flags & SPINSPIT_RESTING);
    ObjectSpinSpits_Update();
    EXPECT_FALSE(s.flags & SPINSPIT_RESTING);
    EXPECT_GE(s.timer, 5000);
    EXPECT_LT(s.timer, 10000);
    ObjectSpinSpits_Update();
    EXPECT_NE(prop.angles[1], heading);
}
