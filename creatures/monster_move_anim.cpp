// The body animations the hero's movement step chooses: idle poses, fidgets and turning on
// the spot while standing; walking, running, swimming, wading, hovering, jumping, rolling,
// falling and landing while moving.
#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_move.h"
#include "creatures/monster_move_local.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "render/mouse_fields.h"
#include "shell/camera.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/player_targets.h"
#include "shell/random.h"

namespace monster_move {

namespace {

// Picks the body animation of the controlled character for one movement step.
// ChooseStandingAnimation serves a step at rest and ChooseMovingAnimation a step in motion; both
// read StepState and keep their choice in bodyState and moveState of the mover's row. A moving
// step starts an animation only when moveState changes, so a write to moveState also decides
// whether the next step starts one. Each moving step restarts gIdleDelay, which then holds back
// idle poses, fidgets and turning on the spot. The landing result of Falls must already be in
// s.landing when the moving choice runs.
constexpr int kConditionHover = 30;
constexpr int32_t kIdleDelayMs = 200;
// Each row has just one code that needs a weapon, 37 or 38, so an unarmed hero still finds three
// others in it.
constexpr int kFidgets[2][4] = {{32, 37, 33, 39}, {38, 33, 32, 39}};
constexpr int kNoWeaponSlot = 405;

// Movement states and the state animation each starts.
enum : int16_t {
    // Differs from every state a step can pick, so storing it makes the animation start again even
    // if the same movement goes on.
    MS_CHOOSE = -1,
    MS_STAND = 0,
    MS_WALK = 1,
    MS_RUN = 2,
    MS_HOVER = 4,
    MS_WALK_RIGHT = 5,
    MS_WALK_LEFT = 6,
    MS_WALK_BACK = 7,
    MS_JUMP = 8,
    MS_SWIM = 10,
    MS_FALL = 11,
    MS_LAND = 15,
    MS_LADDER = 19,
    MS_WADE = 20,
    MS_ROLL_FORWARD = 21,
    MS_ROLL_RIGHT = 22,
    MS_ROLL_LEFT = 23,
    MS_JUMP_RIGHT = 24,
    MS_JUMP_LEFT = 25,
    MS_JUMP_BACK = 26,
    MS_LAND_HARD = 30,
    MS_LAND_HURT = 31,
    MS_HOVER_RIGHT = 32,
    MS_HOVER_LEFT = 33,
    MS_HOVER_BACK = 34,
};

// MS_STAND and MS_CHOOSE have no entry and give -1, on which the caller leaves the playing
// animation alone.
int StateAnimation(int row, int state) {
    switch (state) {
        case MS_WALK: return 1;
        case MS_RUN: return 2;
        case MS_HOVER: return 88;
        case MS_WALK_RIGHT: return 3;
        case MS_WALK_LEFT: return 4;
        case MS_WALK_BACK: return 5;
        case MS_JUMP: return gPCWeaponStyle[row] == 6 ? 159 : 6;
        case MS_SWIM: return 99;
        case MS_FALL: return 158;
        case MS_LAND: return 8;
        case MS_LADDER: return 80;
        case MS_WADE: return 100;
        case MS_ROLL_FORWARD: return 130;
        case MS_ROLL_RIGHT: return 131;
        case MS_ROLL_LEFT: return 132;
        case MS_JUMP_RIGHT: return 128;
        case MS_JUMP_LEFT: return 129;
        case MS_JUMP_BACK: return 133;
        case MS_LAND_HARD: return 153;
        case MS_LAND_HURT: return 154;
        case MS_HOVER_RIGHT: return 163;
        case MS_HOVER_LEFT: return 164;
        case MS_HOVER_BACK: return 165;
        default: return -1;
    }
}

// While one of these states holds, a standing step returns early, so the idle pose does not cut
// the landing short.
bool Landing(int state) { return state == MS_LAND || state == MS_LAND_HARD || state == MS_LAND_HURT; }

// Only rows below kPartySize have their slots looked up; other rows count as unarmed.
bool HoldsWeapon(int row) {
    const int16_t slot = row < kPartySize ? gPCData[row].weaponSlots[0] : -1;
    return slot != -1 && slot != kNoWeaponSlot;
}

// The next fidget of the table; the weapon gestures only with a weapon.
int NextFidget(int row) {
    // The position moves on before the weapon test, so a refused gesture is stepped over. Unarmed
    // at row 0, column 1, code 37 is refused, the next pass returns 33 and the column is left at
    // 3.
    for (;;) {
        const int code = kFidgets[gFidgetRow][gFidgetColumn];
        if (++gFidgetColumn > 3) {
            gFidgetColumn = 0;
            gFidgetRow = static_cast<int32_t>(Rand_Below(2));
        }
        if ((code != 37 && code != 38) || HoldsWeapon(row)) return code;
    }
}

}  // namespace

// The numbered steps go from the most binding to the least, and a step that starts an animation or
// must let one play returns, so later steps cannot override it.
void ChooseStandingAnimation(StepState& s) {
    MonsterData& M = *s.M;
    GOBJ* body = s.body;
    // 1. A contact dash ends.
    if (gMoveCtl.walkToFlag) {
        gMoveCtl.walkToFlag = 0;
        // The contact target is cleared only after its use, and on both rows, because the hero and
        // the mover differ when mounted.
        if (s.R->contactTarget != -1) PCUseItemOnContact(s.row, s.R->contactTarget);
        s.R->contactTarget = M.contactTarget = -1;
    }
    // 2. No evasion.
    body->motionState &= static_cast<uint16_t>(~BODYM_DASH);
    // A timer left above 0 would make the next moving step choose a roll again.
    for (int32_t& t : gMoveCtl.dashMs) t = 0;
    // 3. The end of a movement.
    if (M.bodyState == BODY_MOVING) {
        gIdleDelay = kIdleDelayMs;
        const int16_t m = M.moveState;
        if (Landing(m)) return;
        if (m == MS_JUMP || m == MS_FALL || (body->motionState & MOTION_LANDED)) {
            // Still in the air, the movement ends without a landing animation. Otherwise the
            // landed flag is used up and animation 8 starts, while bodyState stays BODY_MOVING so
            // that the next standing step sees the landing state and lets it play.
            if ((body->motionState & MOTION_AIRBORNE) && !(body->motionState & MOTION_LANDED)) {
                M.bodyState = BODY_NORMAL;
                M.moveState = MS_STAND;
                gPCFidgetClock = 0;
            } else {
                body->motionState &= static_cast<uint16_t>(~MOTION_LANDED);
                M.moveState = MS_LAND;
                SetMonsterStateAnim(s.mover, 8, 1, s.speed);
                return;
            }
        } else if (m == MS_JUMP_RIGHT || m == MS_JUMP_LEFT || m == MS_JUMP_BACK) {
            // bodyState stays BODY_MOVING, so the next standing step comes through this block
            // again, now with MS_STAND, and finishes the movement there.
            M.moveState = MS_STAND;
            return;
        } else {
            M.bodyState = BODY_NORMAL;
            M.moveState = MS_STAND;
            gPCFidgetClock = 0;
        }
    }
    // 4, 5.
    if (gIdleDelay > gFrameMs) {
        gIdleDelay -= gFrameMs;
        return;
    }
    gIdleDelay = 0;
    if (M.bodyState != BODY_NORMAL || s.mode != 0) return;
    // 6 - 8.
    ZEMModel* model = body->model;
    const int g = GetBaseAnimGroup(model);
    const int u = GetTurnAnimDirection(model);
    if (u > 0 || s.turnDirection != 0) gPCFidgetClock = 0;
    bool wrongPose;
    if (gSoftTarget != -1)
        wrongPose = (g == 1 || g == 3) && ChooseIdleAnimSlot(s.mover) != GetBaseAnimSlot(model);
    else
        wrongPose = g == 2 || g == 6;
    bool busy = false;
    if (M.actionState != ACTION_FREE) {
        busy = true;
        gPCFidgetClock = 0;
        // During an action a group 1 pose is not corrected; the change of idle slot waits until
        // the action is over.
        if (g == 1) wrongPose = false;
    }
    if (s.swim != 0 || Monster_HasCondition(M, kConditionHover)) {
        busy = true;
        gPCFidgetClock = 0;
    }
    // 9 - 11.
    if (g == 0 || s.headChanged || wrongPose) {
        SetMonsterStateAnim(s.mover, 0, 1, s.speed);
        return;
    }
    if (g != 1 || busy) return;
    // The fidget clock runs only while no turn animation plays, and each fidget draws a new limit
    // of 2000 to 3999 ms.
    if (u <= 0) {
        gPCFidgetClock += gFrameMs;
        if (gPCFidgetClock > gFidgetLimit) {
            gPCFidgetClock = 0;
            gFidgetLimit = 2000 + static_cast<int32_t>(Rand_Below(2000));
            SetMonsterActionAnim(s.mover, NextFidget(s.row), 0, 1, s.speed);
            return;
        }
    }
    // The test of u keeps a turn animation that is already playing from being restarted every
    // frame.
    if (s.turnDirection == -1 && u != 2) SetMonsterStateAnim(s.mover, 36, 1, s.speed);
    if (s.turnDirection == 1 && u != 1) SetMonsterStateAnim(s.mover, 35, 1, s.speed);
}

// The branches are in order of priority: landing, far fall, air, roll, forward or ladder, then
// back and sideways. A held forward key therefore cannot replace a jump or roll with a run.
void ChooseMovingAnimation(StepState& s) {
    MonsterData& M = *s.M;
    GOBJ* body = s.body;
    // 1 - 3.
    gIdleDelay = kIdleDelayMs;
    if (!gMouseLookLeftHold) gCameraTurning = 0;
    // A head that enters or leaves liquid takes over whatever the body state was, so the swim or
    // dry animation is chosen anew.
    if (M.bodyState == BODY_NORMAL || M.bodyState == BODY_RESTING || s.headChanged) {
        M.bodyState = BODY_MOVING;
        M.moveState = MS_CHOOSE;
    }
    if (M.bodyState != BODY_MOVING) return;
    const int16_t m = M.moveState;
    int16_t next = m;
    const bool head = M.liquidFlags & LIQF_HEAD, feet = M.liquidFlags & LIQF_FEET;
    const bool hover = Monster_HasCondition(M, kConditionHover);
    const uint8_t* jump = gMoveCtl.takeoff;  // forward, left, right, back
    // A landing value of 1 means touch-down only together with MOTION_LANDED; without that flag
    // the fall is still under way and the next branch shows it.
    if (s.landing > 1 || (body->motionState & MOTION_LANDED)) {
        // 4. Landing.
        body->motionState &= static_cast<uint16_t>(~(MOTION_LANDED | MOTION_AIRBORNE));
        for (int i = 0; i < 4; ++i) gMoveCtl.takeoff[i] = 0;
        if (s.landing == 3)
            next = MS_LAND_HURT;
        else if (s.landing == 2)
            next = MS_LAND_HARD;
        else if (s.landing == 1)
            next = MS_LAND;
        else if (m == MS_JUMP || m == MS_JUMP_BACK)
            next = MS_LAND;
        else if (m == MS_JUMP_RIGHT || m == MS_JUMP_LEFT)
            next = MS_STAND;
    } else if (s.landing == 1) {
        next = MS_FALL;
    } else if (body->motionState & MOTION_AIRBORNE) {
        next = jump[TAKEOFF_FORWARD]  ? MS_JUMP
               : jump[TAKEOFF_RIGHT]  ? MS_JUMP_RIGHT
               : jump[TAKEOFF_LEFT]   ? MS_JUMP_LEFT
               : jump[TAKEOFF_BACK]   ? MS_JUMP_BACK
                                      : MS_JUMP;
    } else if (gMoveCtl.dashMs[DASH_FORWARD] > 0 || gMoveCtl.dashMs[DASH_RIGHT] > 0 ||
               gMoveCtl.dashMs[DASH_LEFT] > 0) {
        next = gMoveCtl.dashMs[DASH_FORWARD] > 0 ? MS_ROLL_FORWARD
               : gMoveCtl.dashMs[DASH_RIGHT] > 0 ? MS_ROLL_RIGHT
                                                 : MS_ROLL_LEFT;
    } else if (gMoveKeys[MOVE_FORWARD] || (s.mode & kModeLadder)) {
        if ((s.mode & kModeLadder) && s.R->climb.phase == 0)
            next = MS_LADDER;
        else if (head)
            next = MS_SWIM;
        else if (feet && !hover)
            next = M.position[1] - s.floor[1] <= 128.0f ? MS_WADE : MS_SWIM;
        else if (hover)
            next = MS_HOVER;
        else
            next = s.running ? MS_RUN : MS_WALK;
    } else {
        if (!Landing(m)) next = MS_STAND;
        if (m == MS_JUMP || m == MS_JUMP_BACK) {
            next = MS_LAND;
        } else if (!head) {
            if (gMoveKeys[MOVE_BACK])
                next = hover ? MS_HOVER_BACK : MS_WALK_BACK;
            else if (gMoveStrafeRight && !gMoveStrafeLeft)
                next = hover ? MS_HOVER_RIGHT : MS_WALK_RIGHT;
            else if (gMoveStrafeLeft)
                next = hover ? MS_HOVER_LEFT : MS_WALK_LEFT;
        }
    }
    M.moveState = next;
    // An unchanged state leaves its animation running instead of restarting it each frame.
    if (next == m) return;
    const int code = StateAnimation(s.row, next);
    if (code >= 0) SetMonsterStateAnim(s.mover, code, 1, s.speed);
}

}  // namespace monster_move
