// Ladder and ledge climbs of the controlled character.
#include "creatures/climbing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/creature_anims.h"
#include "creatures/creature_turning.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/object_stream_messages.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "objects/spoke_object_services.h"
#include "render/model_manager.h"
#include "net/pc_action_request.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/player_input.h"
#include "shell/move_controller.h"
#include "shell/spoke_tables.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {

constexpr uint16_t kLadderUp = MOTION_MOVE_A;    // 0x2000
constexpr uint16_t kLadderDown = MOTION_MOVE_B;  // 0x4000
constexpr uint16_t kHandAboveLedge = CMOVE_LEDGE_CLEAR;  // liquid flag 0x8000
constexpr float kStepAllowance = 768.0f;
constexpr float kLadderLeaveReach = 1024.0f;
constexpr float kLadderWalkSpeed = 3072.0f;
constexpr float kLadderClimbSpeed = 2560.0f;
constexpr float kLadderPointReached = 256.0f;
constexpr float kHandReach = 64.0f;
constexpr float kLiftSpeed = 3200.0f;
constexpr float kLiftFall = 0.35f * 4096.0f;
constexpr int16_t kClimbMoveState = 14;
constexpr float kClimbPhase1 = 1200.0f;
constexpr float kClimbPhase2 = 1400.0f;
constexpr float kClimbEnd = 1866.6666666666667f;
constexpr float kClimbRiseStart = 533.3333f;
constexpr float kClimbRiseRate = 0.0011538462f;  // reaches 1 at 1400 ms
constexpr float kClimbOverRate = 0.00075f;       // reaches 1 at the end
constexpr float kOverLift = 512.0f;
// Indexed by the climb phase, 0 to 2. The first entry is also the hand that the grab looks for.
const char* const kPhaseBones[3] = {"Bip01 L Hand", "Bip01 R Calf", "Bip01 L Toe0"};

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

// The body moved by a climb: out of the grid at its old place, into it at the new one.
void PlaceBody(MonsterData& m, const float* from) {
    GOBJ* body = m.obj;
    // The body must be unlinked at the place where it was linked, so callers save the old position
    // before they change m.position.
    REMOLIST(body, from);
    Copy3(body->base, m.position);
    GOBJ_SetPosition(body, m.position);
    ADDOLIST(body, m.position);
}

// The world object a ladder's world tag names, or null.
GOBJ* LadderObject(int32_t worldTag) {
    return worldTag != 0 ? WorldObject_Get(ObjTag_ToWorldIndex(WorldTag_Lookup(worldTag))) : nullptr;
}

// The ladder's world objects (up to four) are left out of creature collision, or put back.
void MarkLadderObjects(int ladder, bool climbing) {
    const LadderRow* L = Ladder_Row(ladder);
    if (!L) return;
    for (int32_t tag : L->tags) {
        GOBJ* o = LadderObject(tag);
        if (!o) continue;
        if (climbing)
            o->flags |= GOBJF_NOPICK;
        else
            o->flags &= ~GOBJF_NOPICK;
    }
}

GOBJ* FirstLadderObject(int ladder) {
    const LadderRow* L = Ladder_Row(ladder);
    return L ? LadderObject(L->tags[0]) : nullptr;
}

// Back or a strafe key asks to leave at any time. Forward does so just outside phase 0 and within
// 1024 of the climb point, measured without height, so holding forward does not drop the climber
// halfway up.
bool WantsOffLadder(const MonsterData& m) {
    if (gMoveKeys[MOVE_BACK] || gMoveStrafeRight || gMoveStrafeLeft) return true;
    if (!gMoveKeys[MOVE_FORWARD] || m.climb.phase == 0) return false;
    return std::hypot(m.climb.point[0] - m.position[0], m.climb.point[2] - m.position[2]) < kLadderLeaveReach;
}

// The collision move of a climb step, with the pushed chain handed on.
int MoveClimber(MonsterData& m, const float* from, uint8_t flags, int32_t* blockTag) {
    MoveRequest request{};
    Copy3(request.start, from);
    request.object = m.obj;
    request.stepHeight = kStepAllowance;
    request.flags = static_cast<uint8_t>(flags | MOVEREQ_KEEP_CHAIN);
    // The chain of pushed objects is global. It is cleared first so that it holds this move's
    // objects alone, then sent by the host and used to carry the riders before it is cleared
    // again.
    ClearMovedChain();
    MoveObject(&request);
    if (gNetState.running && gNetState.isHost) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    MoveMovedChainRiders(gMovedChainHead);
    ClearMovedChain();
    if (blockTag) *blockTag = request.blockTag;
    return request.result;
}

// Sets the body on the ledge height, relinked in the grid.
void SetOnLedgeHeight(MonsterData& m) {
    const float from[3] = {m.position[0], m.position[1], m.position[2]};
    m.position[1] = m.climb.point[1];
    PlaceBody(m, from);
}

// Must run before a bone position is read, so that the bone matches the body's current position
// and angles.
void PlaceModel(int row, MonsterData& m) {
    float at[3], angles[3];
    for (int i = 0; i < 3; ++i) {
        at[i] = m.position[i] + m.bodyPositionOffset[i];
        angles[i] = m.angles[i] + gPCAimOffset[row][i];
    }
    SetZEMModelPlacement(m.obj->model, at, angles);
}

}  // namespace

// Finds the blocker by making a real collision move and then undoing it. 0 means that nothing
// blocked, and also that the row has no body to test.
int32_t GetStandingBlocker(int row, const float* point) {
    if (!Monster_RowInTable(row) || !Monster[row].obj) return 0;
    MonsterData& m = Monster[row];
    const float kept[3] = {m.position[0], m.position[1], m.position[2]};
    int32_t tag = 0;
    MoveClimber(m, point, MOVEREQ_BOX, &tag);
    // A test only: the body stays where it stood.
    const float moved[3] = {m.position[0], m.position[1], m.position[2]};
    // The tested position is saved above because PlaceBody needs it to unlink the body before
    // linking it at the old place.
    Copy3(m.position, kept);
    PlaceBody(m, moved);
    return tag;
}

// Returns 1 when it has moved the body this frame. The phases are -1, walking level until under or
// over the climb point; 0, climbing to its height; 1, walking on to the destination; and 2, done.
int UpdateLadderClimb(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].obj) return 0;
    MonsterData& m = Monster[row];
    GOBJ* body = m.obj;
    // 1, 2.
    if (!(body->motionState & (kLadderUp | kLadderDown))) return 0;
    // The climber lets go just where it can stand; otherwise the climb goes on. The test comes
    // before the ladder's objects are taken out of collision, so they can block it too.
    if (WantsOffLadder(m) && GetStandingBlocker(row, m.position) == 0) {
        body->motionState &= static_cast<uint16_t>(~(kLadderUp | kLadderDown));
        return 0;
    }
    // 3, 4.
    const int ladder = m.climb.ladder;
    // There must be no early return between here and the matching call at the end, or the ladder's
    // objects would stay out of collision.
    MarkLadderObjects(ladder, true);
    // The climber is turned to the ladder while approaching and climbing, but no longer once it
    // walks off.
    if (m.climb.phase <= 0) {
        if (GOBJ* first = FirstLadderObject(ladder)) TurnMonsterToward(row, AngleNormalize(first->angles[1] + 512));
    }
    // 5, 6. Toward the climb point.
    float v[3];
    Vec3_SubOut(m.climb.point, m.position, v);
    if (m.climb.phase == -1) v[1] = 0;
    const float speed = m.climb.phase == 0 ? kLadderClimbSpeed : kLadderWalkSpeed;
    const float length = Vec3_Length(v);
    const float step = speed * gFrameSec;
    // Limits the move to one frame's distance without overshooting: at 0.05 seconds a climb step
    // is 128, and a remaining 100 is taken whole.
    if (length > step) Vec3_Scale(v, step / length);
    const float from[3] = {m.position[0], m.position[1], m.position[2]};
    Vec3_Add(m.position, v);
    Vec3_SubOut(m.position, from, m.stepOffset);
    MoveClimber(m, from, MOVEREQ_BOX, nullptr);
    // Keeps time spent on the ladder from counting as a fall.
    body->fallTimer = 0;
    // 7, 8. Phases.
    float r[3];
    Vec3_SubOut(m.climb.point, m.position, r);
    // Height counts just in phase 0, where reaching the point means reaching the end of the
    // ladder.
    if (m.climb.phase != 0) r[1] = 0;
    if (Vec3_Length(r) < kLadderPointReached) ++m.climb.phase;
    if (m.climb.phase >= 1) {
        const uint16_t flag = (body->motionState & kLadderUp) ? kLadderUp : kLadderDown;
        // The target changes to the destination as soon as the climb is over, and phase 1 repeats
        // the copy each frame.
        if (m.climb.phase == 1) Copy3(m.climb.point, m.destination);
        // Dropping the direction flag ends the climb, since the next call returns at its first
        // test.
        if (m.climb.phase >= 2) body->motionState &= static_cast<uint16_t>(~flag);
    }
    // 9.
    MarkLadderObjects(ladder, false);
    return 1;
}

void FinishLedgeClimb(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].obj) return;
    MonsterData& m = Monster[row];
    if (!(m.obj->motionState & MOTION_LEDGE)) return;
    m.obj->motionState &= static_cast<uint16_t>(~MOTION_LEDGE);
    // Marks that no timed climb is running, so UpdateLedgeClimb begins the next one with a grab.
    m.climb.phase = -1;
    const float from[3] = {m.position[0], m.position[1], m.position[2]};
    Copy3(m.position, m.climb.point);
    PlaceBody(m, from);
}

// Works in two stages: first it waits for or lifts the hand to the ledge, then a timed climb
// carries the body up and over.
int UpdateLedgeClimb(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].obj) return 0;
    MonsterData& m = Monster[row];
    GOBJ* body = m.obj;
    const float* L = m.climb.point;
    // 1, 2.
    if (!(body->motionState & MOTION_LEDGE)) return 0;
    // All three must hold. A climber that something else has put into another state goes back to
    // the grab test instead of continuing on the old timer.
    const bool running = m.bodyState == BODY_MOVING && m.moveState == kClimbMoveState && m.climb.phase != -1;
    if (running) {
        m.climb.timer += gFrameMs;
    } else {
        // 3. The grab: where is the hand?
        const bool airborne = body->motionState & MOTION_AIRBORNE, landed = body->motionState & MOTION_LANDED;
        if (!airborne && !landed) {
            body->motionState &= static_cast<uint16_t>(~MOTION_LEDGE);
            return 0;
        }
        float hand[3];
        Copy3(hand, m.position);
        if (body->model) {
            PlaceModel(row, m);
            GetZEMModelBonePositionByName(body->model, kPhaseBones[0], hand, nullptr);
        }
        // More than 64 above the ledge is too high to grab. In the air the flag records this and
        // the wait goes on; a body that has landed is set on the ledge height at once.
        if (hand[1] > L[1] + kHandReach) {
            if (!landed) {
                m.liquidFlags |= kHandAboveLedge;
                return 0;
            }
            SetOnLedgeHeight(m);
        } else if (hand[1] < L[1]) {
            // The hand is below the ledge now but was above it earlier, so it fell past the edge
            // between frames and still catches it.
            if (m.liquidFlags & kHandAboveLedge) {
                SetOnLedgeHeight(m);
            } else {
                const float t = body->fallTimer, dt = gFrameSec;
                // The grab is given up once the fall outweighs the lift. The frame time cancels
                // out: 1433.6 x t x t passes 3200 at about 1.49 seconds.
                if (kLiftFall * t * t * dt > kLiftSpeed * dt) {
                    body->motionState &= static_cast<uint16_t>(~MOTION_LEDGE);
                    return 0;
                }
                const float from[3] = {m.position[0], m.position[1], m.position[2]};
                // The lift weakens as the timer runs: at 1 second the body rises at 3200 - 1433.6
                // = 1766.4 per second.
                m.position[1] += kLiftSpeed * dt - kLiftFall * t * t * dt;
                body->fallTimer += dt;
                PlaceBody(m, from);
                return 1;
            }
        }
        // 4. The climb starts.
        m.liquidFlags &= static_cast<uint16_t>(~CMOVE_KNOCKBACK);
        body->motionState &= static_cast<uint16_t>(~(MOTION_LANDED | MOTION_JUMP_REQUEST | MOTION_AIRBORNE |
                                                     MOTION_DESCENDING | MOTION_RUNNING_JUMP | MOTION_NO_HORIZONTAL));
        m.bodyState = BODY_MOVING;
        m.moveState = kClimbMoveState;
        SetMonsterStateAnim(row, 29, 1, 1.0f);
        // Phase and timer start at 0, and this same frame goes on into the timed part below.
        m.climb.phase = 0;
        m.climb.timer = 0;
    }
    // 5. Phase by time.
    const float T = static_cast<float>(m.climb.timer);
    if (T >= kClimbEnd) {
        FinishLedgeClimb(row);
        return 0;
    }
    m.climb.phase = static_cast<int16_t>(T < kClimbPhase1 ? 0 : T < kClimbPhase2 ? 1 : 2);
    // 6. Up.
    const float from[3] = {m.position[0], m.position[1], m.position[2]};
    // Unlinked here and linked again after both clips, so no return may come in between.
    REMOLIST(body, from);
    // A share of the gap still left, applied anew each frame, so the body closes in faster than a
    // straight line. It is 0 until 533 ms and 0.5 at about 967.
    const float k = std::max((T - kClimbRiseStart) * kClimbRiseRate, 0.0f);
    m.position[1] = std::min(m.position[1] + (L[1] - m.position[1]) * k, L[1]);
    // 7. Over the edge, clipped against the piece.
    const float k2 = std::max((T - kClimbRiseStart) * kClimbOverRate, 0.0f);
    // Raised by 512 so that the sideways move passes over the edge; the second clip then lowers
    // the body again, to the ledge height at most.
    const float over[3] = {m.position[0], m.position[1] + kOverLift, m.position[2]};
    float to[3] = {over[0] + (L[0] - m.position[0]) * k2, over[1], over[2] + (L[2] - m.position[2]) * k2};
    BSP_ClipMoveModels(gWorldGrid, over, to, 1, 0);
    Copy3(m.position, to);
    m.position[1] = std::min(to[1] - kOverLift, L[1]);
    BSP_ClipMoveModels(gWorldGrid, to, m.position, 1, 0);
    Copy3(body->base, m.position);
    GOBJ_SetPosition(body, m.position);
    ADDOLIST(body, m.position);
    // 8. The model keeps the phase's bone on the ledge edge.
    if (body->model) {
        PlaceModel(row, m);
        float root[3], bone[3];
        // Both bones are read from the placement just made. The root sets all three offsets, then
        // the phase's bone replaces the height, and the next PlaceModel uses the result.
        if (GetZEMModelBonePositionByName(body->model, "ROOTNODE", root, nullptr))
            Vec3_SubOut(L, root, m.bodyPositionOffset);
        if (GetZEMModelBonePositionByName(body->model, kPhaseBones[m.climb.phase], bone, nullptr))
            m.bodyPositionOffset[1] = L[1] - bone[1];
    }
    return 1;
}
