/*
 * Turns held keys, dash taps and jump presses into one movement request for a creature body.
 * Move_CombineInputs has to run first, because the update reads the strafe and turn values it
 * stores. Move_UpdatePlayer then smooths one speed per direction in gMoveCtl, adds the speeds into
 * per-frame sums and copies those to gMoveRequest. On the ground the direction blocks drive the
 * speeds, and in the air JumpStep takes over the same speeds, so motion carries across take-off
 * and landing. A walk target is handled after the request is written, since it replaces the
 * forward and vertical parts.
 */
#include "shell/move_controller.h"

#include <cmath>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spoke_character_services.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/creature_targets.h"
#include "objects/gobj.h"
#include "render/mouse_fields.h"
#include "render/view.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/player_input.h"

MoveController gMoveCtl = {};
int32_t gMoveStrafeLeft = 0, gMoveStrafeRight = 0, gMoveTurnLeft = 0, gMoveTurnRight = 0;
float gMoveRequest[3] = {0.0f, 0.0f, 0.0f};
// Indexed by step phase. Phases 0 and 10 hold 0, and these are the two phases StepPhase settles
// on, so a change to the table must keep its zeros there.
const float kStepBobTable[kBobPhases] = {0, 1, 2, 3.5f, 5, 6.5f, 7, 6, 4, 2, 0, -2, -4, -3, -2, -1};

namespace {
constexpr int kDashSkillSide = 3;     // moveleft / moveright dashes from this skill
constexpr int kDashSkillForward = 2;  // forward dashes from this skill
constexpr int kMoveSkill = 32;        // the skill of the hero record that steers dashes and jumps
constexpr int kBackTrait = 3;
constexpr float kBackFactorCap = 1.5f;
constexpr int32_t kStepTickMs = 30;
constexpr float kLean = 64.0f;
constexpr float kOffsetRate = 256.0f;  // 1024ths per second
constexpr float kLookKeyRate = 128.0f;
constexpr float kWalkToSpeed = 24576.0f;
constexpr float kContactRange = 256.0f;
constexpr uint32_t kConditionSwim = 1u << 30;

bool Held(int slot) { return gMoveKeys[slot] || gMoveKeysHeld[slot]; }

// Moves a smoothed speed towards its target at the smoothing rate, never past it.
void Approach(float* speed, float target) {
    // Above 0.2 s of frame time the factor passes 1: at 0.3 s it is 1.5, so a speed of 10 heading
    // for 20 would become 25. The check below brings it back to 20.
    float next = *speed + (target - *speed) * gFrameSec * kMoveSmoothRate;
    if ((target >= *speed && next > target) || (target <= *speed && next < target)) next = target;
    *speed = next;
}

float BackFactor(int row, int skill) {
    // Skill 0 gives 1.1 and skill 4 reaches the cap of 1.5; with the trait, skill 3 already does.
    // The factor scales plain strafing as well as walking back.
    float f = 1.1f + 0.1f * static_cast<float>(skill);
    if (PC_TestTraitAlive(row, kBackTrait)) f += 0.1f;
    return f > kBackFactorCap ? kBackFactorCap : f;
}

// One strafe side. `sign` is +1 for right, -1 for left.
void StrafeStep(float* speed, int active, int dashMs, float factor, int sign) {
    // An inactive side keeps a target of 0 and still adds its speed to the sum, so the body glides
    // to a stop instead of halting at once.
    float target = 0.0f;
    if (active) {
        const bool forward = Held(MOVE_FORWARD), back = Held(MOVE_BACK);
        if (forward || back) {
            target = gFrameSec * kMoveSideSpeed * 0.5f;
            if (*speed < kMoveStartSpeed) *speed = kMoveStartSpeed;
            // Forward-right leans +64 and back-right -64, mirrored for left. Forward decides when
            // both are held. The left side is stepped after the right, so its lean stands when
            // both sides are active.
            gMoveCtl.offsetTarget[1] = (forward ? kLean : -kLean) * static_cast<float>(sign);
        } else {
            target = gFrameSec * kMoveSideSpeed * (dashMs > 0 ? 1.5f : factor);
        }
    }
    Approach(speed, target);
    gMoveCtl.sumSide += *speed * static_cast<float>(sign);
}

// Step phase: advances while the body moves with a key held, settles to 0 or 10 when it stops.
void StepPhase(int ticks) {
    int32_t& phase = gMoveCtl.stepPhase;
    if (gMoveCtl.moving) {
        if (gMoveKeys[0] || gMoveKeys[1] || gMoveKeys[2] || gMoveKeys[3]) phase = (phase + ticks) % kBobPhases;
        return;
    }
    // One phase per tick, by the shorter way to a rest point: 1 to 5 count down to 0, 6 to 9 count
    // up to 10, and 11 to 15 run on and wrap, so 13 takes three ticks to reach 0.
    for (int i = 0; i < ticks; ++i) {
        if (phase >= 1 && phase <= 5)
            --phase;
        else if (phase >= 6 && phase <= 9)
            ++phase;
        else if (phase >= 11)
            phase = (phase + 1) % kBobPhases;
    }
}

void JumpStep(MonsterData& m, GOBJ* obj, int skill) {
    uint16_t& body = obj->motionState;
    if (body & BODYM_DASH) {
        // The press is used up during a dash, so it does not turn into a jump once the dash ends.
        gMoveKeys[MOVE_JUMP] = 0;
        return;
    }
    const bool airborne = body & BODYM_AIRBORNE;
    if (gMoveKeys[MOVE_JUMP]) {
        gMoveKeys[MOVE_JUMP] = 0;
        if (!airborne) {
            bool jump = true;
            // Forward is tested first, so a forward-left jump needs no skill, while a pure side
            // jump needs 1 and a pure back jump 4. With no direction held the jump is allowed.
            if (Held(MOVE_FORWARD))
                jump = true;
            else if (Held(MOVE_LEFT) || Held(MOVE_RIGHT))
                jump = skill >= 1;
            else if (Held(MOVE_BACK))
                jump = skill >= 4;
            if (jump) body |= BODYM_JUMP_REQUEST;
        }
    } else if (!airborne) {
        // Clearing the flags on the ground keeps an old direction from steering a later flight.
        for (uint8_t& t : gMoveCtl.takeoff) t = 0;
    }
    if (!airborne) return;
    int dir = -1;
    for (int i = 0; i < 4 && dir < 0; ++i)
        if (gMoveCtl.takeoff[i]) dir = i;
    // With no take-off direction set, the flight gets no push from here.
    if (dir < 0) return;
    // Indexed by MoveTakeoff, so the order must match that enum and not the field order in
    // MoveController.
    float* speeds[4] = {&gMoveCtl.speedForward, &gMoveCtl.speedLeft, &gMoveCtl.speedRight, &gMoveCtl.speedBack};
    float* speed = speeds[dir];
    float target, rate;
    if (body & BODYM_LANDING) {
        target = 0.0f;
        rate = (dir == TAKEOFF_LEFT || dir == TAKEOFF_RIGHT) ? 10.0f : 2.0f;
    } else {
        switch (dir) {
            case TAKEOFF_FORWARD:
                target = gFrameSec * kMoveForwardSpeed * ((body & BODYM_LONG_JUMP) ? 1.35f : 1.0f);
                rate = 6.0f;
                break;
            case TAKEOFF_BACK:
                target = gFrameSec * kMoveBackSpeed * 4.0f;
                rate = 6.0f;
                break;
            default:
                target = gFrameSec * kMoveSideSpeed * 6.0f;
                rate = 3.5f;
                break;
        }
        if (*speed < kMoveStartSpeed) *speed = kMoveStartSpeed;
    }
    *speed = ApproachValue(*speed, target, rate);
    switch (dir) {
        case TAKEOFF_FORWARD:
            gMoveCtl.sumForward += *speed;
            break;
        case TAKEOFF_RIGHT:
            gMoveCtl.sumSide += *speed;
            break;
        case TAKEOFF_LEFT:
            gMoveCtl.sumSide -= *speed;
            break;
        default:
            gMoveCtl.sumForward -= *speed;
            break;
    }
    (void)m;
}

float LookPitch(int row) { return (row >= 0 && row < kPartySize) ? gPCLookAngles[row][0] : Monster[row].angles[0]; }

void WalkToTarget(int row) {
    MonsterData& m = Monster[row];
    gMoveCtl.walkToFlag = 0;
    const int target = m.walkTarget;
    if (target == -1) return;
    // A target row that has left the table or is no longer in use ends the walk before its data is
    // read.
    if (!Monster_RowInTable(target) || !Monster[target].inUse) {
        m.walkTarget = -1;
        return;
    }
    const MonsterData& t = Monster[target];
    // The forward block has already run in this call, so the movement comes from the request
    // written below and not from this key.
    gMoveKeys[MOVE_FORWARD] = 1;
    gMoveKeys[MOVE_FORWARD_MARKER] = 1;
    gMoveCtl.walkToFlag = 1;
    const float reach = (m.obj ? m.obj->radius : 0.0f) + (t.obj ? t.obj->radius : 0.0f);
    float goal[3];
    PointTowards(m.position, t.position, goal, reach);
    float delta[3];
    Vec3_SubOut(goal, m.position, delta);
    const float distance = Vec3_Length(delta);
    float step = gFrameSec * kWalkToSpeed;
    // Limits the step to what is left: at 0.02 s a full step is about 491, but with 300 to go it
    // is 300, so the body does not run past the goal.
    if (step > distance) step = distance;
    m.angles[1] = HeadingTo(m.position, t.position);
    gMoveRequest[2] = step;
    // Height changes in proportion to the step: 100 up over a distance of 500 with a step of 50
    // gives 10. At distance 0 the division is skipped.
    gMoveRequest[1] = distance > 0.0f ? delta[1] * step / distance : 0.0f;
    // Measured to the goal: the goal itself lies the two radii short of the target.
    if (std::sqrt(delta[0] * delta[0] + delta[2] * delta[2]) < kContactRange) {
        // The walk is closed before the item is used, so a new walk target set during that call
        // would not be overwritten here. The local copy of the row stays valid after the field is
        // cleared.
        m.contactTarget = target;
        m.walkTarget = -1;
        PCUseItemOnContact(row, target);
    }
}

void ApproachOffsets(MonsterData& m) {
    // A constant rate, unlike the smoothed speeds: a full lean of 64 builds up or fades in a
    // quarter of a second, and each step stops exactly on the target.
    const float step = kOffsetRate * gFrameSec;
    for (int i = 0; i < 3; ++i) {
        float& a = m.bodyOffsetAngles[i];
        const float t = gMoveCtl.offsetTarget[i];
        if (a < t)
            a = (a + step > t) ? t : a + step;
        else if (a > t)
            a = (a - step < t) ? t : a - step;
    }
}
}  // namespace

void Move_CombineInputs() {
    gMoveStrafeLeft = gMoveKeys[MOVE_LEFT] || gMoveKeysHeld[MOVE_LEFT];
    gMoveStrafeRight = gMoveKeys[MOVE_RIGHT] || gMoveKeysHeld[MOVE_RIGHT];
    gMoveTurnLeft = gMoveKeys[MOVE_TURNLEFT];
    gMoveTurnRight = gMoveKeys[MOVE_TURNRIGHT];
}

void Move_ResetKeys() {
    // Leaves gMoveKeysHeld alone, so a direction set there still counts as held after the reset.
    for (int i = 0; i <= MOVE_JUMP; ++i) gMoveKeys[i] = 0;
    gMoveKeys[MOVE_TURNRIGHT] = gMoveKeys[MOVE_TURNLEFT] = 0;
    gMoveKeys[MOVE_FORWARD_MARKER] = static_cast<uint8_t>(gMoveForwardMarker);
    gMoveStrafeLeft = gMoveStrafeRight = gMoveTurnLeft = gMoveTurnRight = 0;
}

float ApproachValue(float current, float target, float rate) {
    float x = gFrameSec * rate;
    // The cap makes a long frame land on the target instead of passing it. At 0.05 s and rate 6, x
    // is 0.3, so 10 heading for 20 becomes 13.
    if (x > 1.0f) x = 1.0f;
    return current * (1.0f - x) + target * x;
}

void Move_ResetController() {
    // The empty initialiser would set the switch back to its default of 1, so the current value is
    // carried over.
    const int32_t bob = gMoveCtl.stepBobOn;
    gMoveCtl = {};
    gMoveCtl.stepBobOn = bob;
    gMoveRequest[0] = gMoveRequest[1] = gMoveRequest[2] = 0.0f;
}

void Move_UpdatePlayer(GOBJ* obj) {
    if (!obj || ObjTag_Class(obj->tag) != OBJCLASS_MONSTER) return;
    const int row = ObjTag_ToRow(obj->tag);
    if (row < 0) return;
    MonsterData& m = Monster[row];
    MoveController& c = gMoveCtl;
    uint16_t& body = obj->motionState;

    // 1. Frame sums, auto-run, a body that cannot move does not jump.
    c.sumSide = c.sumVertical = c.sumForward = c.sumTurnLeft = c.sumTurnRight = 0.0f;
    Move_AutoRunStep();
    if (!CanMonsterMove(row)) gMoveKeys[MOVE_JUMP] = 0;

    // 2. Body offset targets.
    c.offsetTarget[0] = m.bodyOffsetBase;
    c.offsetTarget[1] = c.offsetTarget[2] = 0.0f;

    // 3. Skill drops the dashes it does not allow.
    const bool pc = row < kPartySize;
    // Rows outside the party count as skill 0, which refuses them pure side and back jumps, but
    // their dash taps are not dropped.
    const int skill = pc ? gPCData[row].skills[kMoveSkill].level : 0;
    if (pc) {
        if (skill < kDashSkillSide) gMoveTaps[1] = gMoveTaps[2] = 0;
        if (skill < kDashSkillForward) gMoveTaps[0] = 0;
    }

    // 4. At most one dash starts: forward, then left, then right.
    const int tapOf[kDashKinds] = {0, 2, 1};  // gMoveTaps holds forward, right, left
    for (int d = 0; d < kDashKinds; ++d) {
        // Setting the body flag inside the loop is what blocks the later kinds when several taps
        // arrive together.
        if (gMoveTaps[tapOf[d]] && !(body & BODYM_DASH)) {
            body |= BODYM_DASH;
            c.dashMs[d] = kDashMs;
        }
    }
    // Taps are used up even when a dash was already running, so none waits for its end.
    gMoveTaps[0] = gMoveTaps[1] = gMoveTaps[2] = 0;

    // 5. After-dash timers.
    for (int d = 0; d < kDashKinds; ++d) {
        if (c.dashMs[d] > 0)
            c.afterDashMs[d] = kAfterDashMs;
        else
            c.afterDashMs[d] = c.afterDashMs[d] > gFrameMs ? c.afterDashMs[d] - gFrameMs : 0;
    }

    // 6. Jumping in water or while climbing pushes straight up.
    if (gMoveKeys[MOVE_JUMP] && (m.liquidFlags & (MOVEF_IN_WATER | MOVEF_FLY)) && !(m.liquidFlags & MOVEF_JUMP_TAKEN)) {
        m.velocity[0] = m.velocity[2] = 0.0f;
        m.velocity[1] = (m.liquidFlags & MOVEF_IN_WATER) ? 3072.0f : 2048.0f;
        m.liquidFlags |= MOVEF_JUMP_TAKEN;
    }

    // 7. Step-bob ticks.
    int ticks = 0;
    if (c.stepBobOn) {
        // Carrying the remainder keeps the bob rate independent of frame length: 20 ms left over
        // plus a 16 ms frame gives one tick and leaves 6 ms.
        const int32_t total = c.stepRemainderMs + gFrameMs;
        ticks = total / kStepTickMs;
        c.stepRemainderMs = total % kStepTickMs;
    }

    // Read after the dash step, so a dash started in this call already shuts out the other
    // directions. A skipped direction keeps its smoothed speed but adds nothing to the sums.
    const bool airborne = body & BODYM_AIRBORNE;
    const bool dashing = body & BODYM_DASH;
    const float factor = BackFactor(row, skill);

    // 8. Forward.
    if (!airborne && (!dashing || c.dashMs[DASH_FORWARD] > 0)) {
        float target = 0.0f;
        // The running dash timer stands in for the key, so the body keeps going forward after the
        // key is released.
        if (Held(MOVE_FORWARD) || c.dashMs[DASH_FORWARD] > 0) {
            target = gFrameSec * kMoveForwardSpeed;
            if (c.speedForward < kMoveStartSpeed) c.speedForward = kMoveStartSpeed;
        }
        Approach(&c.speedForward, target);
        c.sumForward += c.speedForward;
    }
    // 9. Back.
    if (!airborne && !dashing) {
        float target = 0.0f;
        if (Held(MOVE_BACK)) {
            target = gFrameSec * kMoveBackSpeed * factor;
            if (c.speedBack < kMoveBackStartSpeed) c.speedBack = kMoveBackStartSpeed;
        }
        Approach(&c.speedBack, target);
        c.sumForward -= c.speedBack;
    }
    // 10, 11. Strafing.
    if (!airborne && (!dashing || c.dashMs[DASH_RIGHT] > 0))
        StrafeStep(&c.speedRight, gMoveStrafeRight || c.dashMs[DASH_RIGHT] > 0 || gMoveKeysHeld[MOVE_RIGHT],
                   c.dashMs[DASH_RIGHT], factor, 1);
    if (!airborne && (!dashing || c.dashMs[DASH_LEFT] > 0))
        StrafeStep(&c.speedLeft, gMoveStrafeLeft || c.dashMs[DASH_LEFT] > 0 || gMoveKeysHeld[MOVE_LEFT],
                   c.dashMs[DASH_LEFT], factor, -1);

    // 12. Step phase.
    if (c.stepBobOn) StepPhase(ticks);

    // 13. Jumps.
    JumpStep(m, obj, skill);

    // 14. Key turning.
    if (!airborne) {
        // At 400 units per second a full turn of 1024 takes 2.56 s; holding both keys cancels out.
        c.sumTurnRight = gMoveTurnRight ? gFrameSec * kMoveTurnRate : 0.0f;
        c.sumTurnLeft = gMoveTurnLeft ? gFrameSec * kMoveTurnRate : 0.0f;
        gMouseTurn[1] += c.sumTurnRight - c.sumTurnLeft;
    }
    // 15. Look keys.
    if (gMoveKeys[MOVE_LOOKUP]) gMouseTurn[0] -= gFrameSec * kLookKeyRate;
    if (gMoveKeys[MOVE_LOOKDOWN]) gMouseTurn[0] += gFrameSec * kLookKeyRate;

    // 16. Swimming, climbing and flying move along the look pitch.
    const float pitch = LookPitch(row);
    // A quarter turn is 256, so pitch 64 with a forward sum of 40 gives -10, which is downward.
    // The forward sum itself is not reduced.
    if (!airborne && ((m.liquidFlags & MOVEF_IN_WATER) ||
                      ((m.conditionMask & kConditionSwim) && pitch >= 0.0f && (m.liquidFlags & MOVEF_CLIMB)) ||
                      (m.liquidFlags & MOVEF_FLY)))
        c.sumVertical = -pitch * c.sumForward / 256.0f;

    // 17. The request.
    gMoveRequest[0] = c.sumSide;
    gMoveRequest[1] = c.sumVertical;
    gMoveRequest[2] = c.sumForward;

    // 18. Walking to a creature.
    WalkToTarget(row);

    // 19, 20.
    ApproachOffsets(m);
    gMainView.angles[2] = 0.0f;
}
