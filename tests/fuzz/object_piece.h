// The targets over the segment's objects: the demo building loaded in slot 1 with its
// object list ".BOL" read, as the spoke loader reads it, into emptied world object tables;
// freed with the segment's own free.
#pragma once

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/object_defs.h"
#include "objects/object_load.h"
#include "objects/path_map_cache.h"
#include "render/light_grid.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "shell/service_calls.h"
#include "tests/fuzz/bsp_piece.h"

namespace fuzz {

// Once per process, after Start: what the game sets up at start-up that the object
// builders read (the card and the model manager for the object models, the item table).
inline void StartObjects() {
    static bool started = false;
    if (started) return;
    started = true;
    OpenRecordingCard();
    TrigTables();
    ZEMGranny_Init();
    InitSpells();
    gNumItems = MakeITEMS();
}

inline void LoadObjectWorld() {
    StartObjects();
    OLISTCLEAR();
    LoadDemoBuilding();
    ResetTerrObjects();
    LoadBspObjects(kit::kDemoBuildingName, 1);
}

// In the game's order: the segment's objects, its pieces; then what a load that ended
// early left in the tables goes as the next segment's reset takes it.
inline void FreeObjectWorld() {
    FreeColorLights();
    FreeTerrObjects();
    DoneMonsters();
    gMonsterCount = kPartyRows;
    FreePathMaps();
    FreeDemoBuilding();
    ResetTerrObjects();
    UnloadItemAndPropModels();
    OLISTCLEAR();
    ServiceCall_Clear();
}

}  // namespace fuzz
