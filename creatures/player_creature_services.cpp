/*
 * Gathers the active creatures outside the party rows that lie within range and in front of a
 * given row, replacing the previous list on each call.
 */
#include "creatures/player_creature_services.h"

#include <cmath>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "shell/game_math.h"
#include "shell/service_calls.h"

int32_t gNearHostile = -1;
int32_t gMarkedRows[kMarkedMax];
int32_t gMarkedCount = 0;

namespace {
constexpr float kFrontArc = 128.0f;  // 1024ths either side of the heading

bool Hostile(int row) {
    const MonsterData& m = Monster[row];
    return row >= kPartyRows && m.inUse && m.lifeState == LIFE_ACTIVE;
}

float Distance(const MonsterData& a, const MonsterData& b) {
    float d[3];
    Vec3_SubOut(b.position, a.position, d);
    return Vec3_Length(d);
}

bool InFront(const MonsterData& a, const MonsterData& b) {
    return std::fabs(AngleDifference(HeadingTo(a.position, b.position), a.angles[1])) <= kFrontArc;
}
}  // namespace

// The count is cleared before the row is checked, so a bad row leaves an empty list. The scan ends
// at kMarkedMax hits, so in a crowd the lowest rows are kept, not the nearest.
void MarkMonstersInFront(int row, float range) {
    gMarkedCount = 0;
    if (!Monster_RowInTable(row)) return;
    for (int i = kPartyRows; i < MAX_MONSTER && gMarkedCount < kMarkedMax; ++i)
        if (Hostile(i) && Distance(Monster[row], Monster[i]) <= range && InFront(Monster[row], Monster[i]))
            gMarkedRows[gMarkedCount++] = i;
}

