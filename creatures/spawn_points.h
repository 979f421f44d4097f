// Spawn point tests: whether a creature may be put at a point (inside the world, in empty
// space, clear of creatures and large props, outside the no-spawn boxes, wet or dry, out of
// the party's sight), and the finders of a point beside a summoner or on a ring around a
// party member. Nothing here changes the world except the point a finder is given.
#pragma once

#include <cstdint>

struct BSPMap;
struct GOBJ;

constexpr float kSpawnClearRadius = 544.0f;  // the clearance of a creature put into the world

// A box where spawning or random encounters are forbidden. Corners are in units of 1024
// world units, relative to the piece's origin for a piece of 0 or more (-1 outdoors).
struct SpawnBox {
    int32_t spoke;  // -1 ends a table
    int32_t piece;
    float minimum[3];
    float maximum[3];
};
static_assert(sizeof(SpawnBox) == 32);

extern const SpawnBox gNoSpawnBoxes[];
extern const SpawnBox gNoEncounterBoxes[];

// 1 when a creature of radius `radius` may stand at the point; `map` is the BSP piece the
// point must lie in, null outdoors.
int CheckSpawnPointClear(const float* point, BSPMap* map, float radius);
// 1 when the point lies in a no-spawn box of the current spoke for BSP piece `piece`.
int InNoSpawnBox(int piece, const float* point);
// 1 when the point lies in a no-encounter box of the current spoke for the piece at the point.
int InNoEncounterBox(const float* point);
// 1 when the point is in water: the terrain's water in a terrain spoke, else water contents of
// the BSP piece at the point.
int IsPointInWater(const float* point);
// 1 when the point is clear for a creature and no living party member within 28,672 units sees
// it inside `map`; without a map nobody is counted as seeing the point.
int CheckSpawnPointHidden(BSPMap* map, const float* point);
// Looks for a clear floor point beside summoner row `summoner` (or, with -1, around `point`
// facing `angle`): 1 with `point` and `angle` set, 0 when none of the nine directions works.
int FindSummonPoint(int summoner, float* point, int* angle);
// Looks for a clear point on a ring around party row `row` inside the terrain window (far: out
// of every party member's reach; near: 10240 units away): 1 with the point and its direction.
int FindRingSpawnPoint(int row, float* point, int* angle, int nearFlag);
// Whether the cells of `obj`'s footprint under a creature of radius `radius` at the point are
// free: 1 clear, 0 blocked, -1 when the object has no footprint.
int FootprintClear(const GOBJ* obj, const float* point, float radius);
// 1 when no large prop registered with the terrain blocks a creature of `radius` at the point.
int TerrainObjectsClear(const float* point, float radius);
