// Single spawns of the event code: one monster at a tested point, or exactly where it is asked.
#include "creatures/monster_data.h"
#include "creatures/spawn_common.h"
#include "creatures/spawn_points.h"
#include "creatures/spawning.h"
#include "net/effect_messages.h"
#include "net/net_state.h"
#include "objects/object_create.h"
#include "world/bsp.h"

namespace {
// Creates one monster on request and registers it, either after testing the point or with no test
// of the point. Both routes require world authority and a known spawn record, and both register
// the row only after creation has succeeded.
constexpr int kSoundAtPoint = 4;
constexpr int kSpawnListFlags = 2;
}  // namespace

int SpawnMonsterAt(int target, const float* point, const float* angles, int number, float radius, int flags, int sound,
                   int variant) {
    if (!Net_HasWorldAuthority()) return -1;
    const int piece = FindBSPAtPoint(point);
    BSPMap* map = piece >= 0 ? BSPMapTable[piece].map : nullptr;
    if (InNoSpawnBox(piece, point) || !CheckSpawnPointClear(point, map, radius)) return -1;
    if (!SpawnRecord(number)) return -1;
    // The caller's other flags survive: 0x28 becomes 0x18, losing the 0x20 bit and gaining 0x10.
    flags = (flags & ~kSpawnNoWakeAlert) | kSpawnDormant;
    const int row = CreateMonsterObject(number, point, angles, target, flags, variant);
    if (row < 0) return -1;
    SettleSpawnedMonster(row);
    // Registration receives the requested point and the adjusted flags, not the caller's original
    // flags.
    RegisterSpawn(row, MONF_SPAWNED, number, variant, kSpawnListFlags, flags, point, angles);
    if (sound > 0) NetMsg_SFX(sound, kSoundAtPoint, -1, point);
    return row;
}

int SpawnMonster(int target, const float* point, const float* angles, int number, int variant) {
    // Returning 0 here keeps a refusal for lack of authority distinct from the -1 of a failed
    // spawn.
    if (!Net_HasWorldAuthority()) return 0;
    if (!SpawnRecord(number)) return -1;
    constexpr int kFlags = kSpawnDormant | kSpawnNoFloorDrop;
    const int row = CreateMonsterObject(number, point, angles, target, kFlags, variant);
    if (row < 0) return -1;
    RegisterSpawn(row, MONF_SPAWNED, number, variant, kSpawnListFlags, kFlags, point, angles);
    return row;
}
