// The simulation tick: every subsystem's per-frame step, in one fixed order.
#include "shell/level_tick.h"

#include "characters/pc_levels.h"
#include "creatures/combat_events.h"
#include "creatures/lasting_spells.h"
#include "creatures/monster_update.h"
#include "creatures/random_encounters.h"
#include "creatures/spawning.h"
#include "creatures/spoke_creature_services.h"
#include "net/anim_pack_messages.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "objects/falling_objects.h"
#include "objects/missiles.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "script/npc_update.h"
#include "script/scene_update.h"
#include "shell/config.h"
#include "shell/dialog_queue.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/speech_queue.h"

namespace {
constexpr int kWorldItemSlotsPerTick = 4;
}

void Level_Tick(int row) {
    const bool authority = Net_HasWorldAuthority();
    // Only the controlled hero levels here: its owner's machine announces the level and
    // tells the others, which take the level from that message.
    PC_CheckLevelUp(row);
    if (gCombatFlag) {
        // No encounter may start during a fight, on any machine.
        gEncounterTiming.next = gEncounterTimeOffset[0] + gEncounterTiming.retryDelay;
    } else if (authority) {
        UpdateRandomEncounters(PickSpawnPC(row), 0);
        DelayEncounters(row);
    }
    if (authority) {
        UpdateFallingProps();
        UpdateFallingItems();
        UpdateLastingSpells();
    }
    UpdateMonsters();
    NPC_UpdateAll();
    Scene_Update();
    DialogQueue_Update();
    SpeechQueue_Update();
    if (authority) ZEMEvent_ProcessQueue();
    UpdateMissiles();
    if (authority) UpdateWorldItemList(kWorldItemSlotsPerTick);
    ZEMGranny_RecenterClocks();
    if (authority) WorldTime_Advance(gFrameMs);
    // The frame's streams leave together; only the host's motion streams are sent, but every
    // machine's queues are emptied.
    if (gNetState.running) {
        NetMsg_PUSHPACK();
        NetMsg_OBJSTREAM();
        NetMsg_ANIMPACK();
    }
}
