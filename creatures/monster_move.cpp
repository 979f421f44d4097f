// The movement step of the controlled character: speed, evasion timers, climbs, turning, the
// move through the creature mover, the flight ceiling, the terrain window, riders, the step
// smoothing and the swim tilt of the model. Falls, water sounds and the body animations are
// in the neighbouring files.
#include "creatures/monster_move.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/pc_orders.h"
#include "characters/pc_traits.h"
#include "characters/spoke_character_services.h"
#include "creatures/attack_defence.h"
#include "creatures/climbing.h"
#include "creatures/creature_upkeep.h"
#include "creatures/monster_move_local.h"
#include "net/combat_messages.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "render/mouse_fields.h"
#include "script/scene_areas.h"
#include "shell/camera.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terrain_map.h"
#include "world/world_collision.h"

// One pitch per party row, 0 to 248. SwimLean raises it, MoveMonsterStep eases it back toward 0 on
// each full step, and SwimTilt turns it into a model offset.
float gPCSwimPitch[kPartyRows] = {};
float gMoveSpeed = 0.9f;
int32_t gWaterSound[3] = {-1, -1, -1};
int32_t gPCFidgetClock = 0;

namespace monster_move {
int32_t gIdleDelay = 0;
int32_t gFidgetLimit = 2000;
int32_t gFidgetRow = 0;
int32_t gFidgetColumn = 0;
}  // namespace monster_move

using namespace monster_move;

namespace {

constexpr int kConditionHaste = 7;
constexpr int kConditionHover = 30;
constexpr float kHasteFactor = 1.35f;
constexpr float kRunFactor = 1.75f;
constexpr float kUnderwaterFactor = 0.75f;
constexpr float kAimPitchLimit = 248.0f;
constexpr float kSteepDescentPitch = 160.0f;
constexpr float kStepAllowance = 768.0f;
constexpr float kCeilingFloorOffset = 1536.0f;
constexpr float kCeiling = 196608.0f;
// This lies 512 above kCeiling. A flyer that starts its step between the two is still set straight
// to the ceiling, and only one starting above this height sinks gradually.
constexpr float kCeilingSinkFrom = 197120.0f;
constexpr float kCeilingSinkRate = 1024.0f;
constexpr float kLagRiseAirborne = 3112.0f;
constexpr float kLagRiseCap = 1556.0f;
constexpr float kLagLow = -192.0f;
constexpr int kFastLagSpoke = 38;
constexpr int kResultBlocked = 8;
// This bit is outside LIQF_FRAME_BITS (0xC0), so MoveMonsterStep must clear it itself at the start
// of each step. kSteepDescent (0x80) is inside that mask and goes with the creature update.
constexpr uint16_t kVerticalSteering = 0x200;
constexpr uint16_t kSteepDescent = 0x80;

// There is one set for all rows, not one per row, so the smoothing carries over when another row
// is moved unless MonsterMove_Reset runs in between.
float s_lag[3] = {};   // the step smoothing
float s_tilt[3] = {};  // the swim tilt

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

bool MoveInput(const float* move) { return move[0] != 0 || move[1] != 0 || move[2] != 0; }

// The first matching case wins, so a row with a contact target gets 2.0 even when hasted. Only
// haste also scales the caller's move; the armour factor is just returned.
float SpeedFactor(int row, float* move) {
    const MonsterData& R = Monster[row];
    if (R.contactTarget != -1) return 2.0f;
    if (Monster_HasCondition(R, kConditionHaste)) {
        Vec3_Scale(move, kHasteFactor);
        return kHasteFactor;
    }
    return std::clamp(GetArmourSkillFactor(row), 0.75f, 1.25f);
}

// The controller's three evasion timers run out with the body's evading flag.
void CountEvasionTimers(GOBJ* body) {
    // When one timer runs out it clears the flag for all of them. With a 16 ms frame, timers of
    // 100, 10 and 50 become 84, 0 and 0, and the first is zeroed on the next call.
    for (int32_t& t : gMoveCtl.dashMs) {
        if (t == 0) continue;
        if (!(body->motionState & BODYM_DASH)) {
            t = 0;
        } else if (t > gFrameMs) {
            t -= gFrameMs;
        } else {
            t = 0;
            body->motionState &= static_cast<uint16_t>(~BODYM_DASH);
        }
    }
}

void ClearRouteKeys(MonsterData& m) {
    m.path.currentNav = m.path.reachedNav = m.path.waitingNav = 0;
}

// The pending order holds the body while the player gives no input; any input cancels it.
bool OrderHolds(int row, const float* turn, const float* move) {
    // Input counts as none while every component is below 1. The move arrives already scaled by
    // haste, so 0.8 becomes 1.08 and cancels the order. On a ladder or in a scene area the move is
    // zeroed beforehand, so only turning can cancel it.
    if (!PCOrder_Pending(row)) return false;
    bool small = true;
    for (int i = 0; i < 3; ++i) small = small && std::fabs(move[i]) < 1 && std::fabs(turn[i]) < 1;
    if (small) return true;
    PCOrder_Clear(row);
    return false;
}

void Turn(StepState& s, const float* turn) {
    // While the left button holds mouse look, the turn goes to the camera and the body keeps its
    // heading. This is tested before the ladder and scene modes, so the camera still turns in
    // those.
    if (gMouseLookLeftHold) {
        gCameraYawLag += turn[1];
        gCameraTurning = 1;
        return;
    }
    gCameraTurning = 0;
    if (s.mode & (kModeLadder | kModeScene)) return;
    // The direction has a dead zone of 4 either way: a turn of 3 still rotates the body but is
    // reported as 0.
    s.turnDirection = turn[1] < -4 ? -1 : turn[1] > 4 ? 1 : 0;
    for (int i = 0; i < 3; ++i) s.M->angles[i] += turn[i];
    s.M->angles[1] = AngleNormalize(s.M->angles[1]);
    // ApplyMove uses this matrix to take the move into the world, so it has to match the new yaw
    // before the move is applied.
    UpdateMonsterMatrix(s.mover);
}

// Flying keeps under a ceiling above the floor.
void FlightCeiling(StepState& s) {
    float* p = s.M->position;
    float floor[3];
    Copy3(floor, p);
    DropPointToFloor(gWorldGrid, floor, kCeilingFloorOffset);
    if (p[1] <= floor[1] + kCeiling) return;
    // With the floor at 0, a rise from 196000 to 196700 is cut to 196607. A step that began at
    // 198000 instead loses 1024 units per second, about 16 in a 16 ms frame, so a floor that drops
    // away does not snap the flyer down.
    if (s.start[1] > floor[1] + kCeilingSinkFrom)
        p[1] = std::max(p[1] - kCeilingSinkRate * gFrameSec, floor[1] + kCeilingFloorOffset);
    else
        p[1] = floor[1] + kCeiling - 1.0f;
}

bool InTerrainWindowGame() { return gNetState.running && gSpokeHasTerrain; }

void ClampToTerrainWindow(float* p) {
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    TerrQuad_GetBlockWindowBounds(gTerrWindowX, gTerrWindowZ, &x0, &z0, &x1, &z1);
    p[0] = std::clamp(p[0], static_cast<float>(x0), static_cast<float>(x1));
    p[2] = std::clamp(p[2], static_cast<float>(z0), static_cast<float>(z1));
}

// 0 is neither flying nor submerged, 1 flying with the head out, 2 head under without flying, 3
// both. Feet alone do not count, so wading gives 0.
int SwimState(const MonsterData& m) {
    const bool head = m.liquidFlags & LIQF_HEAD;
    if (m.liquidFlags & LIQF_FLYING) return head ? 3 : 1;
    return head ? 2 : 0;
}

void ApplyMove(StepState& s, float* move) {
    MonsterData& M = *s.M;
    // 1. Underwater, running.
    if (M.liquidFlags & LIQF_HEAD) {
        // Only the two horizontal components are slowed; the vertical one keeps its full value.
        move[0] *= kUnderwaterFactor;
        move[2] *= kUnderwaterFactor;
    } else if (!(M.liquidFlags & LIQF_FEET) && gMoveKeys[MOVE_FORWARD_MARKER] && gMoveKeys[MOVE_FORWARD]) {
        // Running needs both keys and dry feet, so wading rules it out as well as swimming.
        s.running = true;
        s.body->motionState |= MOTION_RUNNING;
        Vec3_Scale(move, kRunFactor);
    }
    // 2. Into the world.
    float local[3], world[3];
    // The speed is applied to a copy, so the input sums tested below use the move without
    // gMoveSpeed.
    Copy3(local, move);
    Vec3_Scale(local, gMoveSpeed);
    Vec3_TransformOut(local, M.matrix, world);
    Vec3_Add(M.position, world);
    // 3. Steep descent.
    if (world[1] < 0 && gPCLookAngles[s.row][0] > kSteepDescentPitch) M.liquidFlags |= kSteepDescent;
    // 4. Swim state.
    s.swim = SwimState(M);
    // The sum is taken after the underwater factor: an input of 1.2 forward with the head under
    // counts as 0.9 and does not set the steering bit.
    const float sum = std::fabs(move[0]) + std::fabs(move[1]) + std::fabs(move[2]);
    if (s.swim != 0 && sum >= 1) M.liquidFlags |= kVerticalSteering;
    if (s.swim == 0 && Monster_HasCondition(M, kConditionHover) && (M.liquidFlags & LIQF_FEET) && sum >= 1)
        M.liquidFlags |= kVerticalSteering;
    // 5 - 8.
    M.angles[0] = M.angles[2] = 0;
    if (s.swim == 1) FlightCeiling(s);
    KeepMoveAboveTerrain(s.start, M.position);
    if (InTerrainWindowGame()) ClampToTerrainWindow(M.position);
    // 9, 10. The collision move, with the creature mover's physics.
    Vec3_SubOut(M.position, s.start, M.stepOffset);
    MoveRequest request{};
    Copy3(request.start, s.start);
    request.object = s.body;
    request.stepHeight = kStepAllowance;
    request.flags = MOVEREQ_BOX | MOVEREQ_PHYSICS | MOVEREQ_KEEP_CHAIN;
    // This is read before the move so that only the change from ground to air records a takeoff,
    // not every airborne frame.
    const bool wasAirborne = s.body->motionState & MOTION_AIRBORNE;
    ClearMovedChain();
    MoveObject(&request);
    if (!wasAirborne && (s.body->motionState & MOTION_AIRBORNE) && gJumpKind >= 0 && gJumpKind < 4)
        gMoveCtl.takeoff[gJumpKind] = 1;
    // 11. The pushed chain.
    if (gNetState.running && gNetState.isHost) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    // The chain is cleared before MoveObject and kept by the request flag, so it holds just this
    // move's objects. The host's message and the riders must both use it before it is cleared
    // again.
    MoveMovedChainRiders(gMovedChainHead);
    ClearMovedChain();
    // 12. A move of less than a unit across the ground counts as blocked too.
    const bool went = std::hypot(M.position[0] - s.start[0], M.position[2] - s.start[2]) >= 1.0f;
    gMoveCtl.moving = (request.result & kResultBlocked) || !went ? 0 : 1;
}

void KeepInTerrainWindow(StepState& s) {
    if (!InTerrainWindowGame()) return;
    float* p = s.M->position;
    float clamped[3];
    Copy3(clamped, p);
    ClampToTerrainWindow(clamped);
    if (clamped[0] == p[0] && clamped[2] == p[2]) return;
    // The body must leave the grid under its old base before that base is overwritten, and is
    // linked again only at the clamped place. A position already inside the window returns earlier
    // and skips this.
    REMOLIST(s.body, s.body->base);
    Copy3(p, clamped);
    Copy3(s.body->base, p);
    GOBJ_SetPosition(s.body, p);
    ADDOLIST(s.body, p);
}

// The model lags behind the position and catches up, so a stair does not jerk it. Only rises add
// vertical lag: a step up of 100 on the ground in a 16 ms frame gives -100, then recovers 2.4 to
// -97.6. Anything beyond -192 is cut off.
void SmoothSteps(StepState& s) {
    const float* D = s.D;
    s_lag[0] = ApproachValue(s_lag[0] - D[0], 0, 10);
    s_lag[2] = ApproachValue(s_lag[2] - D[2], 0, 10);
    if (D[1] > 0) s_lag[1] -= D[1];
    if (s.body->motionState & MOTION_AIRBORNE) {
        s_lag[1] += kLagRiseAirborne * gFrameSec;
    } else {
        const float rate = gSpokeNumber == kFastLagSpoke ? 1.75f : 1.5f;
        s_lag[1] += std::min(std::fabs(s_lag[1]), kLagRiseCap) * gFrameSec * rate;
    }
    s_lag[1] = std::clamp(s_lag[1], kLagLow, 0.0f);
    Copy3(s.R->bodyPositionOffset, s_lag);
}

// Swim lean, moving case only: forward underwater, the body below the surface.
void SwimLean(StepState& s) {
    MonsterData& R = *s.R;
    if (!gMoveKeys[MOVE_FORWARD] || R.riddenMount != -1) return;
    if (R.actionState == ACTION_ATTACKING || R.actionState == ACTION_CASTING || R.actionState == ACTION_BASHING) return;
    if (!(s.M->liquidFlags & LIQF_HEAD)) return;
    float& pitch = gPCSwimPitch[s.row];
    // Looking level gives 64. A look pitch of 200 gives 264, clamped to 248, and -100 gives -36,
    // clamped to 0. With the head under but the body's top not below the surface, the pitch just
    // goes on decaying.
    if (R.position[1] + R.height < R.liquidSurface) pitch = gPCLookAngles[s.row][0] + 64;
    pitch = std::clamp(pitch, 0.0f, kAimPitchLimit);
}

void SwimTilt(StepState& s) {
    MonsterData& R = *s.R;
    // Full pitch shifts the model by one body height; a height of 200 at pitch 124 gives 100.
    const float t = R.height * gPCSwimPitch[s.row] / kAimPitchLimit;
    float Q[3] = {0, 0, 0};
    if (t != 0) {
        float p[3];
        PointAtHeading(R.position, p, R.angles[1], t, 512);
        Vec3_SubOut(p, R.position, Q);
    }
    s_tilt[0] = ApproachValue(s_tilt[0], Q[0], 2);
    s_tilt[2] = ApproachValue(s_tilt[2], Q[2], 2);
    s_tilt[1] = ApproachValue(s_tilt[1], t, 1);
    // SmoothSteps overwrites the offset every step, so the tilt has to be added after it.
    Vec3_Add(R.bodyPositionOffset, s_tilt);
}

}  // namespace

// Moves party row `row` one frame and returns the distance covered, or 0 when the row is unusable,
// a climb or order takes the frame, or the row sneaks or is frozen. Input first passes the climb,
// scene and order checks, then turns and moves the mover, which is the row or its mount. The
// resulting displacement drives smoothing, sounds, falls and animation. Both `turn` and `move` are
// changed for the caller.
float MoveMonsterStep(int row, float* turn, float* move) {
    if (!Monster_RowInTable(row) || row >= kPartyRows || !Monster[row].inUse || !Monster[row].obj) return 0.0f;
    MonsterData& R = Monster[row];
    StepState s{};
    s.row = row;
    s.R = &R;

    // 1 - 3.
    s.speed = SpeedFactor(row, move);
    CountEvasionTimers(R.obj);
    R.liquidFlags &= static_cast<uint16_t>(~kVerticalSteering);

    // 4. A ledge climb takes the frame, or waits.
    if (R.obj->motionState & MOTION_LEDGE) {
        if (UpdateLedgeClimb(row) == 1) return 0.0f;
        s.mode |= kModeLedgeWaits;
    }
    // 5 - 7.
    Copy3(s.start, R.position);
    // A waiting ledge climb has already set a mode bit, so the ladder is not tried in that frame.
    if (s.mode == 0 && UpdateLadderClimb(row) == 1) {
        s.mode = kModeLadder;
        move[0] = move[1] = move[2] = 0;
    }
    if (SceneArea_CheckCreature(row)) {
        s.mode |= kModeScene;
        move[0] = move[1] = move[2] = 0;
    }
    // 8. A pending order.
    if (OrderHolds(row, turn, move)) return 0.0f;

    // 9. The mover.
    s.mover = row;
    const int mount = R.riddenMount;
    // From here M and body belong to the mount if there is a usable one, while R stays the rider,
    // who owns the look angles, swim pitch and model offset. An unusable mount leaves the row
    // moving itself.
    if (mount != -1 && Monster_RowInTable(mount) && Monster[mount].inUse && Monster[mount].obj) s.mover = mount;
    s.M = &Monster[s.mover];
    s.body = s.M->obj;
    ClearRouteKeys(R);
    if (s.mover != row) {
        s.M->liquidFlags &= static_cast<uint16_t>(~kVerticalSteering);
        ClearRouteKeys(*s.M);
    }

    // 10, 11.
    AddPCAimAngles(row, turn);
    s.M->angles[0] = s.M->angles[2] = 0;
    // The pitch has just gone into the aim, so it is removed here and the body itself only yaws.
    turn[0] = turn[2] = 0;
    if (MoveInput(move) || turn[1] != 0) R.secondRow = -1;

    // 12 - 14.
    Turn(s, turn);
    int bits = 0;
    UpdateMonsterLiquidFlags(s.mover, &bits, &s.headChanged);
    s.body->motionState &= static_cast<uint16_t>(~MOTION_RUNNING);
    // The ladder's move of this frame counts as the frame's displacement (the climbing state).
    if (!(s.mode & kModeLadder)) Copy3(s.start, s.M->position);
    s.swim = SwimState(*s.M);

    // 15, 16.
    if (!(s.mode & (kModeLadder | kModeScene))) ApplyMove(s, move);
    KeepInTerrainWindow(s);
    // 17.
    if (s.mover != row) MoveMountRiders(s.mover, s.M->mountIndex);

    // 18 - 20.
    Vec3_SubOut(s.M->position, s.start, s.D);
    SmoothSteps(s);
    gPCSwimPitch[row] = ApproachValue(gPCSwimPitch[row], 0, 2);
    // Only a rise counts toward the distance, and not while flying with the head out. A
    // displacement of (3, 12, 4) gives 13, but (3, -40, 4) gives 5, so a plain drop does not look
    // like walking.
    const float up = (s.D[1] > 0 && s.swim != 1) ? s.D[1] : 0.0f;
    s.distance = std::sqrt(s.D[0] * s.D[0] + up * up + s.D[2] * s.D[2]);
    s.groundDistance = std::sqrt(s.D[0] * s.D[0] + s.D[2] * s.D[2]);

    // 21, 22.
    WaterSound(s);
    Falls(s);
    // 23.
    if ((R.flags & MONF_SNEAK) || gMoveFrozen) return 0.0f;

    // 24 - 26.
    const float still = (s.running ? 300.0f : 150.0f) * gFrameSec;
    // The limit is a speed: at 16 ms it is 2.4 units walking and 4.8 running. A landing takes the
    // moving branch even without distance.
    if (s.landing == 0 && s.distance < still) {
        ChooseStandingAnimation(s);
    } else {
        ChooseMovingAnimation(s);
        SwimLean(s);
    }
    SwimTilt(s);
    return s.distance;
}

void AddPCAimAngles(int row, const float* delta) {
    if (row < 0 || row >= kPartyRows) return;
    float* aim = gPCLookAngles[row];
    aim[0] += delta[0];
    // Each limit is checked only when the aim moves toward it: 240 plus 20 stops at 248.
    if (delta[0] > 0 && aim[0] > kAimPitchLimit) aim[0] = kAimPitchLimit;
    if (delta[0] <= 0 && aim[0] < -kAimPitchLimit) aim[0] = -kAimPitchLimit;
    aim[2] += delta[2];
}

void KeepMoveAboveTerrain(const float* start, float* end) {
    if (!gSpokeHasTerrain) return;
    float ground[3];
    Copy3(ground, end);
    if (!TerrainHeightAt(ground, 0) || !(ground[1] > end[1])) return;
    float d[3], up[3];
    Vec3_SubOut(end, start, d);
    const float length = Vec3_Length(d);
    Vec3_SubOut(ground, start, up);
    Vec3_NormalizeSafe(up);
    // The move keeps its length but is turned toward the ground point. From (0, 0, 0) to (100, 0,
    // 0) with ground at 75, the direction is (0.8, 0.6) and the end becomes (80, 60, 0). Without
    // terrain height there, the end is left alone.
    for (int i = 0; i < 3; ++i) end[i] = start[i] + length * up[i];
}

float ScaleByFrameTime(float value) { return value * gFrameSec; }

// Restores the starting values of the smoothing, swim, sound and fidget state; gMoveSpeed keeps
// whatever it was set to.
void MonsterMove_Reset() {
    std::memset(s_lag, 0, sizeof s_lag);
    std::memset(s_tilt, 0, sizeof s_tilt);
    std::memset(gPCSwimPitch, 0, sizeof gPCSwimPitch);
    gWaterSound[0] = gWaterSound[1] = gWaterSound[2] = -1;
    gIdleDelay = 0;
    gPCFidgetClock = 0;
    gFidgetLimit = 2000;
    gFidgetRow = gFidgetColumn = 0;
}
