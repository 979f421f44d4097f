#include <gtest/gtest.h>

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "script/scene.h"
#include "script/scene_update.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"

namespace {

TEST(SceneUpdate, RelicSwitchGivesEveryPartyMemberInUseOneBoon) {
    std::memset(&gNetState, 0, sizeof gNetState);
    for (int row = 0; row < kPartySize; ++row) {
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        Monster[row] = MonsterData{};
    }
    Monster[0].inUse = Monster[2].inUse = 1;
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

}  // namespace
