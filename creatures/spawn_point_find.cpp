// The two point finders: a free spot beside a summoner, and a spot on a ring around a party
// member for a random encounter outdoors.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "objects/gobj.h"
#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

namespace {

// Headings are in 1024ths of a turn, so 64 is 22.5 degrees. The first offset that fits wins, which
// makes the order a preference: slightly to the side comes before straight ahead.
constexpr int kSummonOffsets[9] = {64, -64, -128, 128, 0, 192, -192, -256, 256};
// Eighths of a turn that together cover the full circle, from straight ahead to directly behind as
// the last resort.
constexpr int kRingOffsets[8] = {0, 128, -128, -256, 256, 384, -384, 512};
constexpr float kSummonDistance = 2048.0f;
constexpr float kSummonAboveHalfHeight = 1536.0f;
constexpr float kRingFar = 36864.0f, kRingFarMinimum = 28672.0f;
constexpr float kRingNear = 10240.0f;
constexpr float kRingRadius = 1024.0f;
constexpr float kWindowMargin = 4096.0f;
constexpr float kWindowSide = static_cast<float>(kTerrWindowBlocks) * kTerrBlockUnits;
constexpr float kRingDropAbove = 1024.0f;  // a ring point starts this far above the highest terrain

int Yaw(const MonsterData& m) { return static_cast<int>(m.angles[1]); }

// Tests one axis: the value must lie at least the margin inside both edges of the terrain window.
bool InWindow(float v, int firstBlock) {
    const float start = static_cast<float>(firstBlock) * kTerrBlockUnits;
    return start + kWindowMargin <= v && v < start + kWindowSide - kWindowMargin;
}

// Measures on the ground plane only, ignoring height. A minimum of 0 lets every point through.
bool FarFromParty(const float* p, float minimum) {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const MonsterData& m = Monster[gPartyList[i]];
        if (std::hypot(m.position[0] - p[0], m.position[2] - p[2]) < minimum) return false;
    }
    return true;
}

}  // namespace

// A summoner of 0 or more supplies centre and heading from its row, and its half height sets the
// distance: 384 gives 1920. A negative one makes the caller's point and angle the inputs. Both are
// written only on success, and the angle is the base heading without the offset that was tried.
int FindSummonPoint(int summoner, float* point, int* angle) {
    float centre[3];
    int base = *angle;
    float distance = kSummonDistance;
    if (summoner >= 0) {
        const MonsterData& m = Monster[summoner];
        std::memcpy(centre, m.position, sizeof centre);
        base = Yaw(m);
        if (m.obj) distance = m.obj->halfHeight + kSummonAboveHalfHeight;
    } else {
        std::memcpy(centre, point, sizeof centre);
    }
    const int piece = FindBSPAtPoint(centre);
    BSPMap* map = piece >= 0 ? BSPMapTable[piece].map : nullptr;
    for (int offset : kSummonOffsets) {
        float p[3];
        PointAtHeading(centre, p, static_cast<float>(base), distance, static_cast<float>(offset));
        // Outside a map piece the points are bounded by the world grid; without a grid both sizes
        // are 0 and every offset is skipped.
        if (!map) {
            const float width = gWorldGrid ? gWorldGrid->width * 1024.0f : 0.0f;
            const float depth = gWorldGrid ? gWorldGrid->depth * 1024.0f : 0.0f;
            if (!(p[0] >= 0.0f && p[0] < width && p[2] >= 0.0f && p[2] < depth)) continue;
        }
        DropPointToFloor(gWorldGrid, p, 0.0f);
        if (!CheckSpawnPointClear(p, map, kSpawnClearRadius)) continue;
        std::memcpy(point, p, sizeof p);
        *angle = base;
        return 1;
    }
    return 0;
}

// Unlike the point, the angle is written at each try, so it changes even when 0 is returned. The
// far ring is 36864 from the row, but a spot is still refused if another member stands closer to
// it than 28672, as one 10000 ahead in that direction would.
int FindRingSpawnPoint(int row, float* point, int* angle, int nearFlag) {
    const MonsterData& m = Monster[row];
    const float radius = nearFlag ? kRingNear : kRingFar;
    const float minimum = nearFlag ? 0.0f : kRingFarMinimum;
    for (int offset : kRingOffsets) {
        const int a = static_cast<int>(AngleNormalize(static_cast<float>(Yaw(m) + offset)));
        *angle = a;
        float p[3];
        PointAtHeading(m.position, p, static_cast<float>(a), radius, 0.0f);
        if (!InWindow(p[0], gTerrWindowX) || !InWindow(p[2], gTerrWindowZ)) continue;
        // Starting above both the row and the highest terrain keeps the drop from beginning under
        // the ground.
        p[1] = std::max(m.position[1], gTerrHighHeight) + kRingDropAbove;
        DropPointToFloor(gWorldGrid, p, 0.0f);
        if (!CheckSpawnPointClear(p, nullptr, kRingRadius) || !FarFromParty(p, minimum)) continue;
        std::memcpy(point, p, sizeof p);
        return 1;
    }
    return 0;
}
