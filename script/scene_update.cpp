// Least form until the scene work builds the scene rules: the call is noted and, in single player or on
// the host, the relic-boon switch is checked and the waiting event commands advance.
#include "script/scene_update.h"

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "script/event_queue.h"
#include "script/scene.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"

namespace {
constexpr int kRelicSpoke = 12;  // the spoke whose switch grants the boon
constexpr int kRelicSwitch = 11;
}  // namespace

void RelicBoon_CheckSwitch() {
    if (gSpokeNumber != kRelicSpoke || !gSwitchState[kRelicSpoke][kRelicSwitch]) return;
    gSwitchState[kRelicSpoke][kRelicSwitch] = 0;
    for (int row = 0; row < kPartySize; ++row)
        if (Monster[row].inUse) PC_AddRelicBoon(&gPCData[row], row);
}

void Scene_Update() {
    ServiceCall_Note("Scene_Update()");
    if (!Net_HasWorldAuthority()) return;
    RelicBoon_CheckSwitch();
    ProcessEvQueue();
}
