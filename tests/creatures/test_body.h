// A creature body standing in the object grid, for the creature tests' fixtures.
#pragma once

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"

namespace creaturetest {

// Row `row`'s body `o` at (x, 0, z), radius r and height h, facing `heading`, linked into the
// grid; the row is in use with that body, height, heading and position, and no target.
inline MonsterData& StandBody(GOBJ* o, int row, float x, float z, float r, float h, float heading) {
    MonsterData& m = Monster[row];
    *o = GOBJ{};
    o->tag = OBJTAG_MONSTER + row;
    o->kindCode = 1;
    o->gridCell = -1;
    o->base[0] = x;
    o->base[2] = z;
    o->halfHeight = h / 2;
    o->radius = r;
    for (int k = 0; k < 3; ++k) o->centre[k] = o->base[k];
    o->centre[1] += o->halfHeight;
    ADDOLIST(o, o->base);
    m.inUse = 1;
    m.obj = o;
    m.height = h;
    m.angles[1] = heading;
    m.targetRow = -1;
    for (int k = 0; k < 3; ++k) m.position[k] = o->base[k];
    return m;
}

}  // namespace creaturetest
