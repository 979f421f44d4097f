// Least form until the spawning work is built: the clearance test of the spawn point is not
// made yet (every point counts as free); only the sight of the creatures decides.
#include "creatures/spawn_point_hidden.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {
constexpr float kSightRange = 28672.0f;
}

int CheckSpawnPointHidden(BSPMap* map, const float* point) {
    if (!map) return 1;
    for (const MonsterData& m : Monster) {
        if (!m.inUse || m.lifeState >= LIFE_DEAD || !m.obj) continue;
        const float* c = m.obj->centre;
        const float dx = c[0] - point[0], dy = c[1] - point[1], dz = c[2] - point[2];
        if (dx * dx + dy * dy + dz * dz >= kSightRange * kSightRange) continue;
        float seen[3];
        std::memcpy(seen, c, sizeof seen);
        ClipToBSPRect(map, point, seen);
        if (BSP_LineOfSight(map, point, seen)) return 0;
    }
    return 1;
}
