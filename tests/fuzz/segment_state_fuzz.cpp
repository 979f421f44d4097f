// The segment state file of the demo building "Z4SEG04.GAM", read as the spoke loader reads
// it when the party comes back: the building's pieces and scene loaded, its object and
// creature tables empty. A file that passes the checks is applied; what it built is freed
// again as the spoke's unload frees it.
#include <cstring>

#include "characters/mounts.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "objects/scene_traps.h"
#include "objects/world_items.h"
#include "screens/segment_state_file.h"
#include "script/chessman.h"
#include "script/event_queue.h"
#include "script/light_beams.h"
#include "script/moonbridges.h"
#include "script/npc_data.h"
#include "script/npc_msgq.h"
#include "script/prop_walks.h"
#include "script/scene.h"
#include "script/scene_areas.h"
#include "shell/spoke.h"
#include "tests/fuzz/object_piece.h"

namespace {

constexpr const char* kFile = "Z4SEG04.GAM";

void LoadBuildingScene() {
    fuzz::KeptBuilding& k = fuzz::s_keptBuilding;
    if (!k.map) {
        fuzz::StartObjects();
        NPC_InitLevel();
        fuzz::LoadDemoBuilding();
        k.map = BSPMapTable[1].map;
        k.entities.assign(k.map->entities, k.map->entities + k.map->numEntities);
        k.models.assign(k.map->models, k.map->models + k.map->numModels);
        k.navPoints.assign(k.map->navPoints, k.map->navPoints + k.map->numNavPoints);
    }
    gSpokeNumber = kit::kDemoBuildingSpoke;
    OLISTCLEAR();
    ResetTerrObjects();
    HitProps_Reset();
    Scene_Load();
    LoadSceneTraps();
    SegRead_Segment(kFile);
}

void FreeBuildingScene() {
    NPCMsgQ_Reset();
    QEvent_Reset();
    PropWalks_Reset();
    LightBeams_Reset();
    Moonbridges_Reset();
    SceneAreaLocks_Reset();
    ClearWorldItemList();
    ClearMonsterAlerts();
    Mount_ResetAll();
    std::memset(gChessTracks, 0, sizeof gChessTracks);
    std::memset(gOccupiedSlot, 0, sizeof gOccupiedSlot);
    gEncounterClock = EncounterClock{};
    gEncounterHoldOff = gEncounterDelayWord = 0;
    FreeSceneTraps();
    Scene_Free();
    fuzz::FreeKeptObjectWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({kFile});
    fuzz::WriteInput(kFile, data, size);
    return fuzz::RunInput(LoadBuildingScene, FreeBuildingScene);
}
