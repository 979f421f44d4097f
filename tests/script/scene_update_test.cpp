/*
 * Calls Scene_Update on globals set up by hand, without loading a scene, and checks what one or
 * two frames change. The first test covers the relic switch, S[12][11], which acts only while
 * spoke 12 is current. The second runs the same props, sounds, switch and pending teleport on a
 * single machine, a host and a joiner. Both share the network state, the current spoke and the
 * switch table, so each case sets what it depends on before updating.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "script/party_teleport.h"
#include "script/prop_fades.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "script/scene.h"
#include "script/scene_update.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "tests/script/prop_objects.h"
#include "shell/spoke.h"

namespace {

TEST(SceneUpdate, RelicSwitchGivesEveryPartyMemberInUseOneBoon) {
    std::memset(&gNetState, 0, sizeof gNetState);
    for (int row = 0; row < kPartySize; ++row) {
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        Monster[row] = MonsterData{};
    }
    Monster[0].inUse = Monster[2].inUse = 1;
    // The switch off in its own spoke, on while another spoke is current, then on in its own
    // spoke: only the last gives a boon.
    const struct {
        int spoke;
        uint8_t switchValue;
        int boons;
    } cases[] = {{12, 0, 0}, {11, 1, 0}, {12, 1, 1}};
    for (const auto& c : cases) {
        gSpokeNumber = c.spoke;
        gSwitchState[12][11] = c.switchValue;
        for (int row = 0; row < kPartySize; ++row) gPCData[row].relicBoons = 0;
        Scene_Update();
        EXPECT_EQ(gPCData[0].relicBoons, c.boons) << c.spoke;
        EXPECT_EQ(gPCData[2].relicBoons, c.boons) << c.spoke;
        EXPECT_EQ(gPCData[1].relicBoons, 0) << "a row not in use";
        EXPECT_EQ(gSwitchState[12][11], c.spoke == 12 ? 0 : c.switchValue) << "the switch is cleared";
    }
}

using SceneUpdateFrame = proptest::PropObjects;

TEST_F(SceneUpdateFrame, AJoiningMachineRunsOnlyTheSoundsFadesAndHitProps) {
    enum class Machine { Single, Host, Joiner };
    const struct {
        Machine machine;
        bool authority;
    } cases[] = {{Machine::Single, true}, {Machine::Host, true}, {Machine::Joiner, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.machine));
        std::memset(&gNetState, 0, sizeof gNetState);
        // A joiner is a running game without the host flag; a single machine has neither.
        gNetState.running = c.machine != Machine::Single;
        gNetState.isHost = c.machine == Machine::Host;
        PropWalks_Reset();
        PropSounds_Reset();
        PropFades_Reset();
        gFrameMs = 1000;
        gControlPC = 0;
        gSpokeNumber = 12;
        gSwitchState[12][11] = 1;
        GOBJ* walker = Prop(1, 1000, 1000);
        GOBJ* fader = Prop(2, 1000, 1000, true);
        const float to[3] = {1000, 0, 2000};
        PropWalk_Start(1, 100, to);
        PropFade_Start(2, 1, 0, 255);
        PropSounds_Add(3, 0, 500);  // its object is missing: dropped by the sounds' step
        gPendingPartyTeleport.pending = 1;
        // Two frames of 1000 ms at speed 100 take the walker from 1000 to 1200, still short of its
        // goal at 2000.
        Scene_Update();
        Scene_Update();
        EXPECT_EQ(fader->model->fadeA, 64) << "fades run everywhere";
        EXPECT_EQ(gPropSoundCount, 0) << "prop sounds run everywhere";
        EXPECT_EQ(walker->base[2], c.authority ? 1200.0f : 1000.0f) << "walks";
        EXPECT_EQ(gPendingPartyTeleport.pending, c.authority ? 0 : 1) << "the pending teleport";
        EXPECT_EQ(gSwitchState[12][11], c.authority ? 0 : 1) << "the relic switch";
        Free(1);
        Free(2);
    }
}

}  // namespace
