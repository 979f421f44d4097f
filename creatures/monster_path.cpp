// Idle destinations and path goals of monsters.
#include "creatures/monster_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/creature_turning.h"
#include "creatures/monster_ai_local.h"
#include "creatures/monster_records.h"
#include "creatures/spawning.h"
#include "creatures/statuses.h"
#include "net/combat_messages.h"
#include "net/net_message.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/path_ai.h"
#include "world/terrain_map.h"

using namespace monster_ai;

namespace {

// Chooses where idle monsters go and turns a destination or a combat target into a goal to steer
// for. ChooseMonsterDestination fills destination from a master, a prop, the navigation map or a
// random point, and clears the old navigation. PlanMonsterPath copies the destination or a
// maneuver point into path.goal, plans with the bits of GetMonsterPathFlags and hands the
// resulting moveTarget to steerGoal. Where it cannot plan at all, the body's own centre becomes
// the steering goal.
constexpr float kWindowWidening = 65536.0f;  // the planner's area reaches this far past the window
constexpr float kWindowMargin = 8192.0f;     // goals stay this far inside the area
constexpr float kGiveUpDistance = 24576.0f;  // an unplannable goal farther than this is given up
constexpr float kDestinationReached = 1024.0f;
constexpr float kFollowGap = 1536.0f;  // a companion stops this far beyond both radii
constexpr int kPetNumber = 736;

struct Area {
    float x0, z0, x1, z1;
    bool Contains(const float* p) const { return p[0] >= x0 && p[0] <= x1 && p[2] >= z0 && p[2] <= z1; }
    void Clamp(float* p, float margin) const {
        // The inner max keeps the limits in order, as std::clamp requires, when the area is
        // narrower than two margins: from 0 to 10000 with margin 8192, both limits become 8192.
        p[0] = std::clamp(p[0], x0 + margin, std::max(x0 + margin, x1 - margin));
        p[2] = std::clamp(p[2], z0 + margin, std::max(z0 + margin, z1 - margin));
    }
};

// The world bounds of the current terrain window, widened where the world goes on.
Area TerrainArea(bool widened) {
    int x0, z0, x1, z1;
    TerrQuad_GetBlockWindowBounds(gTerrWindowX, gTerrWindowZ, &x0, &z0, &x1, &z1);
    Area a{static_cast<float>(x0), static_cast<float>(z0), static_cast<float>(x1), static_cast<float>(z1)};
    if (!widened) return a;
    // The window is four blocks wide; a side is widened only if more blocks lie beyond it, so the
    // area does not pass the world's edge.
    if (gTerrWindowX > 0) a.x0 -= kWindowWidening;
    if (gTerrWindowZ > 0) a.z0 -= kWindowWidening;
    if (gTerrWindowX + 4 < kTerrBlocksPerSide) a.x1 += kWindowWidening;
    if (gTerrWindowZ + 4 < kTerrBlocksPerSide) a.z1 += kWindowWidening;
    return a;
}

void StandStill(MonsterData& M) { std::memcpy(M.steerGoal, M.obj->centre, sizeof M.steerGoal); }

// The record-based bits: where a walker or swimmer may go with respect to water.
int WaterBits(int row, int mode) {
    const MonsterData& m = Monster[row];
    if (row < kPartyRows || !m.rec || (mode != 0 && mode != 2)) return 0;
    const uint32_t f = m.rec->data.recordFlags;
    if ((f & MONREC_AQUATIC) && !(f & MONREC_AMPHIBIOUS)) return MPATH_STAY_IN_WATER;
    if (!(f & (MONREC_AQUATIC | MONREC_AMPHIBIOUS))) return MPATH_KEEP_OUT_OF_WATER;
    return 0;
}

// A companion follows its master; one without a master ends or turns on the party. True
// when the row is a companion (nothing more to choose).
bool FollowMaster(int row) {
    MonsterData& m = Monster[row];
    // Status 11 holds the master's row plus one, so 3 means row 2 and 0 means no master.
    const int32_t s11 = m.statuses[11].value;
    const bool temporary = (m.flags & MONF_COMPANION) && s11 >= 1 && s11 <= kPartyRows;
    if (!temporary && !(m.flags & MONF_FOLLOWS)) return false;
    const int master = (s11 >= 1 && s11 <= kPartyRows) ? s11 - 1 : -1;
    if (master != -1 && RowInUse(master) && Monster[master].obj) {
        GetApproachPoint(row, master, m.destination, m.obj->radius + Monster[master].obj->radius + kFollowGap);
        return true;
    }
    // A temporary companion without a usable master has its life set to 0. A lasting follower
    // instead loses its bond and gets a party member as target. Both return true, so no wander
    // point is chosen for them in this call.
    if (temporary) {
        m.companionLife = 0;
        return true;
    }
    SetMonsterStatus(row, 11, 0);
    SetMonsterStatus(row, 15, 0);
    m.flags &= ~MONF_FOLLOWS;
    SetMonsterTarget(row, PickSpawnPC(0), 1);
    if (Net_IsNetworkHost()) NetMsg_AFFLI(row);
    return true;
}

// On spoke 45 a creature standing on a prop wanders to a point round the prop with a surface.
bool PointRoundProp(MonsterData& m) {
    GOBJ* o = m.obj;
    float below[3] = {o->centre[0], o->centre[1] - 16384.0f, o->centre[2]};
    // The tag carries the kind of thing hit in its flag bits and the object index in its low 16
    // bits.
    const int32_t tag = TraceCreatureSegment(o, o->centre, below);
    if (!(tag & OBJTAG_PROP)) return false;
    const int index = tag & 0xFFFF;
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return false;
    float p[3];
    // The heading is drawn from 0 to 1023 and the distance from 8192 to 12287 units around the
    // prop's base.
    PointAtHeading(gTerrObj[index]->base, p, static_cast<float>(Rand_Below(1024)),
                   8192.0f + static_cast<float>(Rand_Below(4096)), 0.0f);
    p[1] = o->centre[1] + o->halfHeight;
    float floor[3] = {p[0], p[1] - 16384.0f, p[2]};
    // Without a surface under the point, the destination stays untouched and the caller falls back
    // to a random point.
    if (!TraceCreatureSegment(o, p, floor)) return false;
    m.destination[0] = p[0];
    m.destination[1] = floor[1] + o->halfHeight;
    m.destination[2] = p[2];
    return true;
}

// A random point 32768 to 64512 units away along each axis, on the ground.
void RandomWanderPoint(MonsterData& m) {
    if (!gWorldGrid || gWorldGrid->width <= 0) return;
    float dx = static_cast<float>((32 + Rand_Below(32)) * 1024);
    float dz = static_cast<float>((32 + Rand_Below(32)) * 1024);
    if (Rand_Below(2) != 0) dx = -dx;
    if (Rand_Below(2) != 0) dz = -dz;
    float p[3] = {m.obj->centre[0] + dx, m.obj->centre[1], m.obj->centre[2] + dz};
    // Clamped to the window itself, not the widened area, so the point can end up nearer than the
    // distance drawn.
    if (gSpokeHasTerrain) TerrainArea(false).Clamp(p, kWindowMargin);
    TerrainHeightAt(p, 1);
    // Destinations are positions of the body's centre, hence half its height above the ground.
    p[1] += m.obj->halfHeight;
    std::memcpy(m.destination, p, sizeof p);
}

}  // namespace

int GetMonsterPathFlags(int row) {
    if (!Monster_RowInTable(row)) return 0;
    const MonsterData& m = Monster[row];
    const int mode = MoveMode(m.liquidFlags);
    int bits = 0;
    if (mode == 2 || mode == 3) bits = MPATH_FREE_VERTICAL;
    // In mode 1 a creature stays high unless it has a live target, may fight and is not flagged to
    // keep its height.
    if (mode == 1) {
        bits = MPATH_FREE_VERTICAL;
        if (LiveTarget(m) == -1 || (m.flags & MONF_NONCOMBAT)) bits |= MPATH_STAY_HIGH;
        if (m.flags & MONF_KEEPS_HEIGHT) bits |= MPATH_STAY_HIGH;
    }
    return bits | WaterBits(row, mode);
}

// The body, path and steering goal belong to mover, while the maneuver point is worked out for and
// read from row; the two can be different rows.
void PlanMonsterPath(int mover, int row, int target) {
    if (!RowInUse(mover) || !RowInUse(row) || !Monster[mover].obj) return;
    MonsterData& M = Monster[mover];
    MonsterData& m = Monster[row];
    if ((M.flags & MONF_NONCOMBAT) ||
        ((M.flags & MONF_KEEPS_POST) && M.npc && (M.monsterNumber == 508 || PeacefulNPC(M))))
        target = -1;
    float* goal = M.path.goal;
    if (target == -1 || M.monsterNumber == kPetNumber || !RowInUse(target) || !Monster[target].obj) {
        M.maneuverBits = m.maneuverBits = 0;
        std::memcpy(goal, M.destination, 3 * sizeof(float));
        goal[3] = 0;
    } else {
        // With no maneuver point there is nothing to plan for, so the mover holds its place and
        // its old path is left as it is.
        if (UpdateMonsterManeuverPoint(mover, row, target) == -1) {
            StandStill(M);
            return;
        }
        std::memcpy(goal, m.maneuverPoint, 3 * sizeof(float));
        goal[3] = Monster[target].obj->radius;
    }
    const int flags = GetMonsterPathFlags(mover);
    if (gSpokeHasTerrain) {
        const Area area = TerrainArea(true);
        // A body outside the area is not planned for; it stands still instead.
        if (!area.Contains(M.obj->centre)) {
            StandStill(M);
            return;
        }
        if (!PeacefulNPC(M)) area.Clamp(goal, kWindowMargin);
    }
    const int result = PATHAI_Plan(M.obj, &M.path, flags);
    // A failed plan or one that needed a search ends the maneuver and holds the cooldown at 500 or
    // more, without shortening a longer one.
    if (result == 0 || (result & GRIDASTAR_SEARCHED)) {
        M.maneuverBits = 0;
        if (M.maneuverCooldown < 500) M.maneuverCooldown = 500;
    }
    if (result == 0) {
        M.planTimer = 500;
        std::memcpy(M.path.moveTarget, goal, 3 * sizeof(float));
        // The goal is taken at the body's own height, so only the horizontal distance decides.
        // Giving up makes the body's centre the destination, which ChooseMonsterDestination then
        // sees as reached and replaces.
        const float level[3] = {goal[0], M.obj->centre[1], goal[2]};
        if (Distance3(level, M.obj->centre) > kGiveUpDistance) {
            SetMonsterTarget(mover, -1, 0);
            std::memcpy(M.destination, M.obj->centre, sizeof M.destination);
            PathAI_ClearNav(&M.path);
        }
    }
    std::memcpy(M.steerGoal, M.path.moveTarget, sizeof M.steerGoal);
}

void ChooseMonsterDestination(int row) {
    if (!RowInUse(row) || !Monster[row].obj) return;
    MonsterData& m = Monster[row];
    // A monster with a live target gets its goal from the target in PlanMonsterPath, so it needs
    // no wander point.
    if (m.monsterNumber != kPetNumber && LiveTarget(m) != -1 && !(m.flags & MONF_NONCOMBAT)) return;
    if ((m.flags & MONF_KEEPS_POST) || m.bodyState == -1) return;
    if (m.rec && (m.rec->data.recordFlags & (MONREC_MOUNTABLE | MONREC_MOUNT_UNSEATED))) return;
    if (FollowMaster(row)) return;
    GOBJ* o = m.obj;
    float dest[3] = {m.destination[0], m.destination[1], m.destination[2]};
    const int mode = MoveMode(m.liquidFlags);
    if (mode == 0) {
        // With the height made equal, a walker arrives by horizontal distance alone.
        dest[1] = o->centre[1];
    } else if (mode == 1) {
        const float stored = dest[1];
        float floor[3] = {dest[0], dest[1], dest[2]};
        DropPointToFloor(gWorldGrid, floor, 0);
        TraceCreatureSegment(o, dest, floor);
        dest[1] = floor[1] + static_cast<float>(ModelHeight(m) + static_cast<int>(o->halfHeight));
        // The height compared is at least the stored one and the clearance over the floor, but not
        // above the body. With floor 0, model height 1000, half height 500 and stored height 600
        // it is 1500, or 1200 for a body at 1200.
        dest[1] = std::min(std::max(dest[1], stored), o->centre[1]);
    }
    if (Distance3(dest, o->centre) > kDestinationReached) return;
    const int piece = FindBSPAtPoint(o->centre);
    bool found = false;
    if (piece > 1 && gSpokeNumber == 45) {
        found = PointRoundProp(m);
    } else if (piece >= 0 && BSPMapTable[piece].map) {
        float out[3];
        if (NavPnt_FindFleePoint(o->centre, out, BSPMapTable[piece].map, GetMonsterPathFlags(row))) {
            std::memcpy(m.destination, out, sizeof out);
            found = true;
        }
    }
    if (!found) RandomWanderPoint(m);
    // Timer and navigation are reset together so that the old path is not followed toward the new
    // destination.
    m.planTimer = 0;
    PathAI_ClearNav(&m.path);
}
