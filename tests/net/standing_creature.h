// A creature standing in the test world: made from a demo monster record, awake, with a few
// hit points, and linked into the object grid where it stands.
#pragma once

#include <cstring>

#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/object_grid.h"

namespace nettest {

inline void PlaceStandingCreature(int row, int monsterNumber, const float at[3], const float angles[3]) {
    const MonRec* rec = FindMonRec(monsterNumber);
    CreateMonsterModel(row, rec ? rec->data.modelKind : 0);
    InitMonsterFromMonRec(row, at, angles, monsterNumber, 0);
    Monster[row].lifeState = LIFE_ACTIVE;
    Monster[row].hitPoints = Monster[row].maxHitPoints = 20;
    std::memcpy(Monster[row].obj->base, at, 3 * sizeof(float));
    ADDOLIST(Monster[row].obj, at);
}

}  // namespace nettest
