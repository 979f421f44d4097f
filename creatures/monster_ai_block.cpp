// A creature blocked on its way: sharing targets and destinations with the creature in the
// way, and keeping walkers from stepping off high ledges indoors.
#include <cmath>
#include <cstring>

#include "creatures/monster_ai.h"
#include "creatures/monster_ai_local.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/world_collision.h"

using namespace monster_ai;

namespace {

// Deals with a creature that something stands in the way of, and with drops ahead of it. During a
// step, Walk hands its wished position to AvoidMonsterLedge, which may replace it before the
// collision move runs. After that move, Decide passes the blocking tag to ResolveMonsterBlocked,
// which times the contact in blockingTag and blockedTime and then lets the pair share a target, a
// destination or a path node. The results take effect in later updates, through the plan timer and
// path fields that targeting reads.
constexpr int32_t kBlockedLong = 500;  // ms the same blocker holds before the creatures act
constexpr float kSafeDrop = 1536.0f;   // a walker steps down at most this far indoors

bool Ally(const MonsterData& m) {
    return (m.flags & (MONF_PEACEFUL | MONF_NONCOMBAT)) || m.statuses[11].value || m.statuses[5].value ||
           m.statuses[8].value;
}

// The zeroed timer makes Target plan a path to the new target in the next update instead of
// waiting out the second.
void TakeTarget(int row, int target) {
    Monster[row].planTimer = 0;
    SetMonsterTarget(row, target, 1);
}

// Two creatures of one side that block each other share targets or, when idle, destinations.
void ShareWithBlocker(int mover, int other) {
    MonsterData& M = Monster[mover];
    MonsterData& O = Monster[other];
    const int mt = LiveTarget(M), ot = LiveTarget(O);
    // A row without a target takes the other's. When both have one, only the mover may change, and
    // only to a nearer target: with distances 3000 for the mover and 1200 for the other it
    // switches, the other way round nothing happens.
    if (mt != ot) {
        if (mt == -1)
            TakeTarget(mover, ot);
        else if (ot == -1)
            TakeTarget(other, mt);
        else if (O.targetDistance < M.targetDistance)
            TakeTarget(mover, ot);
        return;
    }
    if (mt != -1 || (M.flags & MONF_KEEPS_POST)) return;
    // Only the lower row copies, so two creatures blocking each other don't swap destinations: row
    // 12 takes over from row 15, while row 15 as mover goes on to the path nodes below.
    if (std::memcmp(M.destination, O.destination, sizeof M.destination) != 0 && mover < other) {
        std::memcpy(M.destination, O.destination, sizeof M.destination);
        // Destination heights are those of a creature's centre, so the copy is shifted by the
        // difference in half height: 900 against 600 adds 300.
        if (M.obj && O.obj) M.destination[1] += M.obj->halfHeight - O.obj->halfHeight;
        M.path.currentNav = O.path.currentNav;
        M.path.reachedNav = O.path.reachedNav;
        return;
    }
    // With a common path node the mover gives up its own claim to it, while the other creature
    // keeps the node.
    if (M.path.currentNav != 0 && M.path.currentNav == O.path.currentNav)
        M.path.currentNav = 0;
    else if (M.path.reachedNav != 0 && M.path.reachedNav == O.path.reachedNav)
        M.path.reachedNav = 0;
}

// The floor straight below `p` (its height written into floor[1]).
void FloorBelow(const float* p, float* floor) {
    std::memcpy(floor, p, 3 * sizeof(float));
    DropPointToFloor(gWorldGrid, floor, 0);
}

}  // namespace

void ResolveMonsterBlocked(int mover, int tag) {
    if (!RowInUse(mover)) return;
    MonsterData& M = Monster[mover];
    if (tag != M.blockingTag) {
        M.blockingTag = tag;
        M.blockedTime = 0;
        return;
    }
    // The first contact only stores the tag, and Decide clears the tag after an unblocked move, so
    // the time counts one unbroken contact. At 50 ms a frame, ten more frames fill the 500 ms and
    // the next one acts.
    if (M.blockedTime < kBlockedLong) {
        M.blockedTime += gFrameMs;
        return;
    }
    std::memset(M.path.lastGoal, 0, sizeof M.path.lastGoal);
    M.blockedTime = 0;
    if ((tag & 0x7F000000) != OBJTAG_MONSTER) return;
    const int other = tag & 0xFFFF;
    if (!RowInUse(other) || other == mover) return;
    // A party member in the way becomes the target of a hostile monster; NPCs and allied creatures
    // leave it alone.
    if (other < kPartyRows) {
        if (M.npcNumber == 0 && !Ally(M) && M.targetRow != other) TakeTarget(mover, other);
        return;
    }
    if (Ally(M) == Ally(Monster[other])) ShareWithBlocker(mover, other);
}

int AvoidMonsterLedge(int mover, const float* from, float* to, float step, int heading) {
    if (gSpokeHasTerrain || !RowInUse(mover)) return 0;
    GOBJ* obj = Monster[mover].obj;
    float t[3] = {to[0], to[1], to[2]};
    // The wished move is tried with collision first, so the floor is tested where the creature
    // would really end up.
    MoveWithCollision(gWorldGrid, from, t, 1, 0, 768.0f);
    float floor[3];
    FloorBelow(t, floor);
    const float lowest = from[1] - kSafeDrop;
    if (lowest < floor[1]) return 0;
    // Something solid to the creature trace, met above the limit on the way down, counts as ground
    // too.
    if (obj) {
        float hit[3] = {floor[0], floor[1], floor[2]};
        if (TraceCreatureSegment(obj, t, hit) && hit[1] > lowest) return 0;
    }
    if (step == 0) {
        std::memcpy(to, from, 3 * sizeof(float));
        return 1;
    }
    const float away = Distance3(from, to);
    for (int i = 0; i < 15; ++i) {
        // Candidates alternate sides and widen: 64, -64, 128, -128 and so on to -448 and 512. The
        // smallest detour that passes wins.
        const int offset = (i / 2 + 1) * 64 * ((i & 1) ? -1 : 1);
        float c[3];
        PointAtHeading(from, c, static_cast<float>(heading), step, static_cast<float>(offset));
        // A candidate farther from the wished point than the start is would lose ground, so it is
        // skipped.
        if (Distance3(c, to) > away) continue;
        float moved[3] = {c[0], c[1], c[2]};
        if (MoveWithCollision(gWorldGrid, from, moved, 1, 0, 768.0f) & MOVE_STOPPED) continue;
        float below[3];
        FloorBelow(c, below);
        bool usable = from[1] - below[1] <= kSafeDrop;
        if (!usable && gSpokeNumber == 45 && obj) {
            float hit[3] = {below[0], below[1], below[2]};
            usable = TraceCreatureSegment(obj, c, hit) && from[1] - hit[1] <= kSafeDrop;
        }
        if (usable) {
            std::memcpy(to, c, 3 * sizeof(float));
            return 1;
        }
    }
    // No heading will do, so the creature stays where it is; the 1 tells Walk to work out its
    // offset again, which then is zero.
    std::memcpy(to, from, 3 * sizeof(float));
    return 1;
}
