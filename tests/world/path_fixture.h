// Movers and obstacles for the path planners: creature bodies in their rows, props and items
// in the object grid, hand-made point graphs, and a walk that follows the planner's move
// targets the way a creature would.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/height_grid.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/path_ai_local.h"
#include "world/world_memory.h"

namespace vxtest {

constexpr float kBodyRadius = 256.0f;
constexpr float kBodyHalfHeight = 512.0f;

inline void SetFeet(int row, const float* feet) {
    MonsterData& m = Monster[row];
    GOBJ* o = m.obj;
    if (o->gridCell >= 0) OLIST_Unlink(o);
    std::memcpy(m.position, feet, sizeof m.position);
    std::memcpy(o->base, feet, sizeof o->base);
    GOBJ_SetPosition(o, feet);
    ADDOLIST(o, o->base);
}

// A creature in `row` standing with its feet at `feet`: in use, active, on no mount.
inline GOBJ* PlaceCreature(int row, const float* feet, float radius = kBodyRadius, float halfHeight = kBodyHalfHeight) {
    MonsterData& m = Monster[row];
    m.inUse = 1;
    m.lifeState = LIFE_ACTIVE;
    m.riddenMount = -1;
    m.targetRow = -1;
    if (!m.obj) m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER | row;
    m.obj->radius = radius;
    m.obj->halfHeight = halfHeight;
    SetFeet(row, feet);
    return m.obj;
}

// A world object (prop or item tag) standing at `base`.
inline GOBJ* PlaceObject(int32_t tagBits, int index, const float* base, float radius, float halfHeight, int recNo = 1) {
    GOBJ* o = GOBJ_New();
    o->tag = tagBits | index;
    o->radius = radius;
    o->halfHeight = halfHeight;
    std::memcpy(o->base, base, sizeof o->base);
    GOBJ_SetPosition(o, base);
    gTerrObj[index] = o;
    gTerrObjRecNo[index] = recNo;
    ADDOLIST(o, o->base);
    return o;
}

// A floor grid made by hand: countX x countZ cells, x0 and z0 cells below the prop's centre,
// the cells in `blocked` (x, z pairs) marked.
inline ModelHeightGrid* HandFloorGrid(int countX, int countZ, int x0, int z0,
                                      const std::vector<std::pair<int, int>>& blocked) {
    auto* g = new ModelHeightGrid{countX, countZ, x0, z0, nullptr, nullptr};
    g->heights = new float*[static_cast<size_t>(countX)];
    g->blocked = new uint8_t*[static_cast<size_t>(countX)];
    float* h = new float[static_cast<size_t>(countX * countZ)];
    uint8_t* b = new uint8_t[static_cast<size_t>(countX * countZ)]();
    for (int i = 0; i < countX * countZ; ++i) h[i] = kHeightGridNoFloor;
    for (int x = 0; x < countX; ++x) {
        g->heights[x] = h + x * countZ;
        g->blocked[x] = b + x * countZ;
    }
    for (auto [x, z] : blocked) g->blocked[x][z] = 1;
    return g;
}

// Frees every creature body and world object the tests made, with their floor grids.
inline void FreePathActors() {
    for (MonsterData& m : Monster) {
        if (m.obj) GOBJ_Free(m.obj);
        m = MonsterData{};
    }
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i) {
        if (!gTerrObj[i]) continue;
        ModelHeightGrid_Free(gTerrObj[i]->pathMap);
        GOBJ_Free(gTerrObj[i]);
        gTerrObj[i] = nullptr;
    }
}

// Distance of point c from the segment a-b in the horizontal plane.
inline float SegmentGap(const float* a, const float* b, const float* c) {
    const float vx = b[0] - a[0], vz = b[2] - a[2];
    const float len2 = vx * vx + vz * vz;
    float t = len2 > 0 ? ((c[0] - a[0]) * vx + (c[2] - a[2]) * vz) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float dx = a[0] + t * vx - c[0], dz = a[2] + t * vz - c[2];
    return std::sqrt(dx * dx + dz * dz);
}

// One walk of a creature towards a goal: before each plan the goal is set again, the body
// then moves up to `stride` towards the move target, keeping its height.
struct Walk {
    std::vector<std::vector<float>> legs;  // positions of the body's centre, start first
    std::vector<int> navPoints;            // navigation points headed for, in order
    int plans = 0;
    bool arrived = false;
};

inline Walk WalkTo(int row, const float* goal, int moverClass, float stride, int maxPlans, float arriveWithin) {
    Walk w;
    MonsterData& m = Monster[row];
    GOBJ* o = m.obj;
    w.legs.push_back({o->centre[0], o->centre[1], o->centre[2]});
    for (; w.plans < maxPlans; ++w.plans) {
        const float dx = goal[0] - o->centre[0], dz = goal[2] - o->centre[2];
        if (std::sqrt(dx * dx + dz * dz) <= arriveWithin) {
            w.arrived = true;
            break;
        }
        std::memcpy(m.path.goal, goal, 3 * sizeof(float));
        PATHAI_Plan(o, &m.path, moverClass);
        if (m.path.currentNav && (w.navPoints.empty() || w.navPoints.back() != m.path.currentNav))
            w.navPoints.push_back(m.path.currentNav);
        float step[3] = {m.path.moveTarget[0] - o->centre[0], 0, m.path.moveTarget[2] - o->centre[2]};
        const float len = std::sqrt(step[0] * step[0] + step[2] * step[2]);
        if (len > stride) step[0] *= stride / len, step[2] *= stride / len;
        const float feet[3] = {m.position[0] + step[0], m.position[1], m.position[2] + step[2]};
        SetFeet(row, feet);
        w.legs.push_back({o->centre[0], o->centre[1], o->centre[2]});
    }
    return w;
}

// A piece made by hand for the point searches: only navigation points, no geometry (every
// line of sight is clear). Points are given in world units with their links (1-based).
struct HandPoint {
    float x, y, z;
    std::vector<int> links;
    uint16_t flags = 0;
    float sizeLimit = 0;
};

inline BSPMap* HandGraph(const std::vector<HandPoint>& points) {
    auto* map = static_cast<BSPMap*>(Z4Calloc(1, sizeof(BSPMap)));
    map->numNavPoints = static_cast<int32_t>(points.size()) + 1;
    map->navPoints = static_cast<NavPoint*>(Z4Calloc(static_cast<int32_t>(points.size()) + 1, sizeof(NavPoint)));
    for (size_t i = 0; i < points.size(); ++i) {
        NavPoint& p = map->navPoints[i + 1];
        p.pos[0] = points[i].x, p.pos[1] = points[i].y, p.pos[2] = points[i].z;
        p.flags = points[i].flags;
        p.sizeLimit = points[i].sizeLimit;
        for (size_t k = 0; k < points[i].links.size() && k < NAV_LINKS; ++k)
            p.links[k] = static_cast<uint16_t>(points[i].links[k]);
    }
    return map;
}

inline void FreeHandGraph(BSPMap* map) {
    FreeBlock(map->navPoints);
    FreeBlock(map);
}

}  // namespace vxtest
