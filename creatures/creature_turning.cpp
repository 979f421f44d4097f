// Turning toward a heading, facing tests, and the maneuver and approach points of a creature.
#include "creatures/creature_turning.h"

#include <cmath>

#include "creatures/monster_data.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "script/npc_dialog_rec.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {
constexpr int kHeldStatuses[] = {0, 3, 12, 13};  // statuses that keep a creature from turning
constexpr float kAligned = 8.0f, kNearlyAligned = 128.0f;
constexpr float kManeuverStep = 1024.0f;  // how far a side-step or back-off goes
constexpr float kFlyBelowTop = 128.0f;    // a flier aims this far below the target's top

// Maneuver bits.
constexpr uint16_t kBackOff = 0x1, kSideLeft = 0x2, kSideRight = 0x4, kPointSet = 0x8;

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// Returns a pointer into live data, not a copy, so the value follows the body or row when it
// moves. Without a body object the row's position stands in.
const float* Centre(const MonsterData& m) { return m.obj ? m.obj->centre : m.position; }

// The statuses hold only a creature below LIFE_DEAD in the life states; from there on they are
// ignored and turning goes on.
bool Held(const MonsterData& m) {
    if (m.lifeState >= LIFE_DEAD) return false;
    for (int s : kHeldStatuses)
        if (m.statuses[s].value != 0) return true;
    return false;
}

// True when brush models stop the line from `from` to `to`.
bool ModelsBlock(const float* from, const float* to) {
    // Without a world grid there is nothing to test against, and the line counts as open.
    if (!gWorldGrid) return false;
    // The clip call works on a copy of the end point, so the caller's point cannot change.
    float end[3] = {to[0], to[1], to[2]};
    return BSP_ClipMoveModels(gWorldGrid, from, end, 0, 0) != 0;
}

bool PeacefulNpc(const MonsterData& m) { return m.npc && m.npc->hostileTo == -1; }
}  // namespace

// A row outside the table takes kind 0 and so the default rate, one and a half turns a second.
float MonsterTurnRate(int row) {
    switch (Monster_RowInTable(row) ? Monster[row].modelKind : 0) {
        case 16:
            return 1024.0f;
        case 25:
        case 45:
            return 768.0f;
        case 36:
        case 51:
            return 512.0f;
        default:
            return 1536.0f;
    }
}

int TurnMonsterToward(int row, float angle) {
    if (!Monster_RowInTable(row)) return -1;
    MonsterData& m = Monster[row];
    float& yaw = m.angles[1];
    float& ramp = m.turnRamp;
    if (Held(m)) {
        // The ramp runs back to 0 from either side at one unit a second, so a creature held only
        // briefly resumes with part of its turning speed.
        if (ramp > 0.0f)
            ramp = std::fmax(ramp - gFrameSec, 0.0f);
        else if (ramp < 0.0f)
            ramp = std::fmin(ramp + gFrameSec, 0.0f);
    } else {
        const float d = AngleDifference(yaw, angle);
        const float rate = MonsterTurnRate(row);
        // The sign of the ramp is the direction of the turn. A change of direction first drops it
        // to 0, so the creature builds up speed again instead of swinging back at full rate.
        if (d > 0.0f) {
            if (ramp < 0.0f) ramp = 0.0f;
            ramp = std::fmin(ramp + gFrameSec, 1.0f);
            // At rate 1536, a frame of 0.05 s and ramp 0.5 the step is 38.4. With only 20 left the
            // step becomes 20, so the yaw lands on the heading without passing it.
            yaw -= std::fmin(rate * gFrameSec * ramp, d);
        } else if (d < 0.0f) {
            if (ramp > 0.0f) ramp = 0.0f;
            ramp = std::fmax(ramp - gFrameSec, -1.0f);
            // Both values are negative here, so fmax picks the smaller step, and subtracting it
            // raises the yaw.
            yaw -= std::fmax(rate * gFrameSec * ramp, d);
        } else {
            ramp = 0.0f;
        }
    }
    const float left = std::fabs(AngleDifference(yaw, angle));
    yaw = AngleNormalize(yaw);
    UpdateMonsterMatrix(row);
    if (left < kAligned) return 1;
    return left < kNearlyAligned ? 0 : -1;
}

int TurnMonsterTowardRow(int row, int other) {
    // The 0 for a turn that did not happen is also the result for nearly aligned, so a caller
    // cannot tell the two apart.
    if (other == row || !InUse(row) || !InUse(other) || (Monster[other].flags & MONF_INACTIVE)) return 0;
    const GOBJ* body = Monster[row].obj;
    const GOBJ* toward = Monster[other].obj;
    if (!body || !toward) return 0;
    return TurnMonsterToward(row, HeadingTo(body->centre, toward->centre));
}

int IsMonsterFacing(int row, int other, float limit) {
    if (!Monster_RowInTable(row) || !Monster_RowInTable(other)) return 0;
    const MonsterData& m = Monster[row];
    // Measures between row positions, unlike TurnMonsterTowardRow, and so needs no body objects.
    return std::fabs(AngleDifference(m.angles[1], HeadingTo(m.position, Monster[other].position))) < limit ? 1 : 0;
}

void StartMonsterManeuver(int row, int target) {
    if (target < 0 || !Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    // A rider's mount does the moving, so the point is worked out for the mount, while the
    // fallback point and planTimer below belong to the row itself.
    const int mover = m.riddenMount != row && InUse(m.riddenMount) ? m.riddenMount : row;
    if (!InUse(target) || UpdateMonsterManeuverPoint(mover, row, target) == -1) {
        const float* c = Centre(m);
        for (int i = 0; i < 3; ++i) m.maneuverPoint[i] = c[i];
    }
    m.planTimer = 0;
}

int UpdateMonsterManeuverPoint(int mover, int row, int target) {
    if (!Monster_RowInTable(mover) || !Monster_RowInTable(row) || !Monster_RowInTable(target)) return -1;
    MonsterData& mv = Monster[mover];
    MonsterData& m = Monster[row];
    const MonsterData& t = Monster[target];
    const uint16_t bits = mv.maneuverBits;
    if (bits != 0) {
        // One rule is followed at a time: left before right before backing off, so bits 0x5 mean
        // left.
        const uint16_t rule = (bits & kSideLeft) ? kSideLeft : (bits & kSideRight) ? kSideRight : (bits & kBackOff);
        if (rule != 0 && (bits & kPointSet)) return 0;  // the stored point stands
        bool usable = false;
        if (rule != 0) {
            float* point = mv.maneuverPoint;
            if (rule == kBackOff)
                PointAwayFrom(Centre(mv), Centre(t), point, kManeuverStep);
            else
                PointBeside(Centre(mv), Centre(t), point, rule == kSideRight ? 1 : 0);
            // The point must be clear of brush models, and MoveCreatureObject must return 0 for
            // it. The second test runs only if the first passes.
            usable = !ModelsBlock(Centre(mv), point) && MoveCreatureObject(mover, point) == 0;
        }
        if (usable) {
            mv.maneuverBits |= kPointSet;
            return 0;
        }
        // A point that cannot be used ends the maneuver for both mount and rider, and the code
        // goes on to a plain approach.
        mv.maneuverBits = 0;
        m.maneuverBits = 0;
    }
    if (!(m.flags & MONF_MUST_FACE)) return -1;
    float distance = 0.0f;
    // A peaceful NPC stops short of a hero by both radii plus 128: two radii of 40 give 208.
    // Others aim for the target's centre.
    if (PeacefulNpc(mv) && target < kPartyRows && mv.obj && t.obj) distance = mv.obj->radius + t.obj->radius + 128.0f;
    GetApproachPoint(mover, target, mv.maneuverPoint, distance);
    // Only the height is replaced. A target centred at 500 with a half height of 200 gives 572.
    if ((mv.liquidFlags & LIQF_FLYING) && t.obj)
        mv.maneuverPoint[1] = t.obj->centre[1] + t.obj->halfHeight - kFlyBelowTop;
    return 0;
}

void GetApproachPoint(int mover, int target, float* point, float distance) {
    if (!Monster_RowInTable(mover) || !Monster_RowInTable(target) || !point) return;
    const float* from = Centre(Monster[mover]);
    const float* to = Centre(Monster[target]);
    PointTowards(from, to, point, distance);
    // Falling back to the centre drops the wanted distance as well. The centre itself is not
    // tested, so this point can still lie behind a brush model.
    if (ModelsBlock(from, point))
        for (int i = 0; i < 3; ++i) point[i] = to[i];
}
