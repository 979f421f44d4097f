// The per-frame scene update in its fixed order, and the reset list of the scripted props.
#include "script/scene_update.h"

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "script/event_effects.h"
#include "script/event_queue.h"
#include "script/hit_props.h"
#include "script/light_beams.h"
#include "script/moonbridges.h"
#include "script/object_spitters.h"
#include "script/party_teleport.h"
#include "script/prop_fades.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "script/scene.h"
#include "script/scene_areas.h"
#include "script/switch_rules.h"
#include "shell/control_pc.h"
#include "shell/spoke.h"

namespace {
constexpr int kRelicSpoke = 12;  // the spoke whose switch grants the boon
constexpr int kRelicSwitch = 11;
}  // namespace

// Clearing the switch before the grants makes each setting of it count once, however many frames
// follow.
void RelicBoon_CheckSwitch() {
    if (gSpokeNumber != kRelicSpoke || !gSwitchState[kRelicSpoke][kRelicSwitch]) return;
    gSwitchState[kRelicSpoke][kRelicSwitch] = 0;
    for (int row = 0; row < kPartySize; ++row)
        if (Monster[row].inUse) PC_AddRelicBoon(&gPCData[row], row);
}

void Scene_Update() {
    PropSounds_Update(gControlPC);
    PropFades_Update();
    HitProps_Update();
    // Machines without authority stop here: they keep sounds, fades and hit props going but do not
    // run the steps below.
    if (!Net_HasWorldAuthority()) return;

    PropWalks_Update();
    ObjectSpitters_Update();
    ObjectSpinSpits_Update();
    EventPools_FrameStep();
    if (gPendingPartyTeleport.pending) {
        // Cleared before the call, so a request raised during the teleport is kept for the next
        // frame instead of being wiped.
        gPendingPartyTeleport.pending = 0;
        Party_TeleportTo(gPendingPartyTeleport.spoke, gPendingPartyTeleport.entry, gPendingPartyTeleport.point);
    }
    // Runs ahead of the rules and the event queue, so a relic switch they set in this frame is
    // answered in the next one.
    RelicBoon_CheckSwitch();
    SceneRules_Update();
    ProcessEvQueue();
    Moonbridges_Update();
}

// Scene_Load calls this after the record files are read and before it empties the event queue.
void Scene_ResetScriptedProps() {
    SceneAreaLocks_Reset();
    Moonbridges_Reset();
    LightBeams_Reset();
    UsedObjects_Reset();
    PropFades_Reset();
    HitProps_Reset();
    ObjectSpitters_Reset();
    ObjectSpinSpits_Reset();
}
