// Least form until the scene work builds the movable entities: the pose moves without carrying or
// pushing anything, and every call is noted.
#include "script/entity_moves.h"

#include "shell/service_calls.h"
#include "world/bsp.h"

int32_t gEntityBlocked;
int32_t gSpecialMoverFlag;
int32_t gEntityBlockSteps;

namespace {
BSPEntity* FindEntity(int piece, int entity, BSPMap** mapOut) {
    if (piece < 0 || piece >= MAX_BSP_PIECES || entity < 0 || entity >= MAX_ENTITY_IDS) return nullptr;
    BSPMap* map = BSPMapTable[piece].map;
    if (!map) return nullptr;
    int index = map->entityLookup[entity];
    if (index < 0 || index >= map->numEntities) return nullptr;
    *mapOut = map;
    return &map->entities[index];
}
}  // namespace

// Least form until the scene work: the pose alone moves.
int32_t MOVEENTITY(int piece, int entity, float step, int marginRow, int mode, float* pose) {
    ServiceCall_Note("MOVEENTITY(%d, %d, %g, %d, %d)", piece, entity, step, marginRow, mode);
    gEntityBlocked = 0;
    BSPMap* map = nullptr;
    BSPEntity* ent = FindEntity(piece, entity, &map);
    if (!ent) return -1;
    if (pose) *pose = ent->move;
    if (mode == 2) return 0;
    if (mode == 3) {
        ent->move = step;
        if (pose) *pose = ent->move;
        return 0;
    }
    if (gEntityBlockSteps > 0) {
        --gEntityBlockSteps;
        gEntityBlocked = 1;
        return 0;
    }
    if (mode == 1) {
        ent->move += step;
        if (ent->move >= ent->maxMove) {
            ent->move = ent->maxMove;
            return kMoveOpenEnd;
        }
        return 0;
    }
    ent->move -= step;
    if (ent->move <= 0.0f) {
        ent->move = 0.0f;
        return kMoveClosedEnd;
    }
    return 0;
}

void BSPEntity_GetCentre(int piece, int entity, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    BSPMap* map = nullptr;
    BSPEntity* ent = FindEntity(piece, entity, &map);
    if (!ent || ent->model < 0 || ent->model >= map->numModels) return;
    const BSPModel& m = map->models[ent->model];
    float local[3];
    for (int k = 0; k < 3; ++k) local[k] = (m.mins[k] + m.maxs[k]) * 0.5f + m.origin[k];
    BSP_LocalToWorld(map, local, out);
}
