// A hand-made BSP piece 0 of one movable entity (number 1, on model 1, along y) with nothing
// round it, for the tests of the entity steps and of the queue that drives them.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "objects/object_grid.h"
#include "shell/game_math.h"
#include "world/bsp.h"

namespace scenetest {

struct EntityPiece {
    BSPMap* map = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
    BSPModel models[2] = {};
    EntityPiece(int kind, float maxMove) {
        OLISTCLEAR();
        for (int16_t& e : map->entityLookup) e = -1;
        map->numModels = 2;
        map->models = models;
        for (BSPModel& m : models) m.entityIndex = -1;
        for (int i = 0; i < 3; ++i) models[1].maxs[i] = 16.0f;
        BSPEntity& e = map->entities[0];
        e.kind = kind;
        e.axis = 1;
        e.maxMove = maxMove;
        e.entId = 1;
        e.model = 1;
        Mat3_Identity(e.rotation);
        map->numEntities = 1;
        map->entityLookup[1] = 0;
        BSPMapTable[0].map = map;
        gBSPCount = 1;
    }
    ~EntityPiece() {
        BSPMapTable[0].map = nullptr;
        std::free(map);
    }
    EntityPiece(const EntityPiece&) = delete;
    EntityPiece& operator=(const EntityPiece&) = delete;
    // A slider's pose: its model's offset on its axis.
    float pose() const { return models[1].origin[1]; }
};

}  // namespace scenetest
