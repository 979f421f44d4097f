// The targets over the segment's objects: the demo building loaded in slot 1 with its
// object list ".BOL" read, as the spoke loader reads it, into emptied world object tables;
// freed with the segment's own free.
#pragma once

#include <algorithm>
#include <vector>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/object_defs.h"
#include "objects/object_load.h"
#include "objects/path_map_cache.h"
#include "render/light_grid.h"
#include "render/model_texture.h"
#include "render/model_manager.h"
#include "script/entity_moves.h"
#include "script/hit_props.h"
#include "shell/game_math.h"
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

// The building's objects read into emptied world object tables; the hit props its blade
// trap adds start from an empty table, as the scene's load leaves it before the objects.
inline void LoadBuildingObjects() {
    OLISTCLEAR();
    ResetTerrObjects();
    HitProps_Reset();
    LoadBspObjects(kit::kDemoBuildingName, 1);
}

inline void LoadObjectWorld() {
    StartObjects();
    LoadDemoBuilding();
    LoadBuildingObjects();
}

// In the game's order: the segment's objects, its pieces (`freePieces`); then what a load
// that ended early left in the tables goes as the next segment's reset takes it.
inline void FreeObjectWorld(void (*freePieces)() = FreeDemoBuilding) {
    FreeColorLights();
    FreeTerrObjects();
    DoneMonsters();
    gMonsterCount = kPartyRows;
    FreePathMaps();
    freePieces();
    ResetTerrObjects();
    UnloadItemAndPropModels();
    OLISTCLEAR();
}

// The targets whose input reaches the objects only keep the building: it is loaded once per
// process, and what a run can change of it is put back after every run: the poses of its
// moving parts, the blocked bits of its navigation points, its dynamic lights and the
// objects linked into its leafs.
struct KeptBuilding {
    BSPMap* map = nullptr;
    std::vector<BSPEntity> entities;
    std::vector<BSPModel> models;
    std::vector<NavPoint> navPoints;
};
inline KeptBuilding s_keptBuilding;

inline void LoadKeptObjectWorld() {
    KeptBuilding& k = s_keptBuilding;
    if (!k.map) {
        StartObjects();
        LoadDemoBuilding();
        k.map = BSPMapTable[1].map;
        k.entities.assign(k.map->entities, k.map->entities + k.map->numEntities);
        k.models.assign(k.map->models, k.map->models + k.map->numModels);
        k.navPoints.assign(k.map->navPoints, k.map->navPoints + k.map->numNavPoints);
    }
    LoadBuildingObjects();
}

inline void RestoreKeptBuilding() {
    const KeptBuilding& k = s_keptBuilding;
    if (!k.map) return;
    BSP_ClearLeafLinks(k.map);
    BSP_ClearDynamicLights(k.map);
    std::copy(k.entities.begin(), k.entities.end(), k.map->entities);
    std::copy(k.models.begin(), k.models.end(), k.map->models);
    std::copy(k.navPoints.begin(), k.navPoints.end(), k.map->navPoints);
    gEntityBlocked = 0;
}

inline void FreeKeptObjectWorld() { FreeObjectWorld(RestoreKeptBuilding); }

// As FreeKeptObjectWorld, but the item, prop and creature models stay loaded, so the next run
// makes its objects and creatures from them instead of reading their files again. Only for
// targets whose input cannot change which file a model slot holds.
inline void FreeKeptObjectWorldKeepingModels() {
    FreeColorLights();
    FreeTerrObjects();
    ReleaseMonsterRows();
    FreeGrannyTexSubs();
    gMonsterCount = kPartyRows;
    FreePathMaps();
    RestoreKeptBuilding();
    ResetTerrObjects();
    OLISTCLEAR();
}

}  // namespace fuzz
