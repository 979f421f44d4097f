// Least form of the creature mover until the creature movement is built: the body turns
// and moves through MoveObject (world and other bodies, steps, no physics step: no jumps,
// falls or slopes).
#include "creatures/monster_move.h"

#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "render/mouse_fields.h"
#include "shell/camera.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {
constexpr float kLookPitchLimit = 248.0f;
constexpr float kRadiansPerUnit = 6.2831853f / 1024.0f;
constexpr float kMotionThreshold = 1.0f;  // a step shorter than this is standing still
constexpr float kCreatureStepHeight = 768.0f;
}  // namespace

float MoveMonsterStep(int row, float* turn, float* move) {
    if (!Monster_RowInTable(row)) return 0.0f;
    MonsterData& m = Monster[row];
    if (!m.inUse) return 0.0f;

    // Dash timers run here; the dash ends with the last of them.
    bool dashing = false;
    for (int32_t& t : gMoveCtl.dashMs) {
        t = t > gFrameMs ? t - gFrameMs : 0;
        dashing = dashing || t > 0;
    }
    if (m.obj && !dashing) m.obj->motionState &= static_cast<uint16_t>(~BODYM_DASH);
    if (m.obj) m.obj->motionState &= static_cast<uint16_t>(~BODYM_JUMP_REQUEST);

    const float before = m.angles[1];
    m.angles[1] = AngleNormalize(m.angles[1] + turn[1]);
    if (row < kPartyRows) {
        float p = gPCLookAngles[row][0] + turn[0];
        if (p < -kLookPitchLimit) p = -kLookPitchLimit;
        if (p > kLookPitchLimit) p = kLookPitchLimit;
        gPCLookAngles[row][0] = p;
    }
    if (gMouseLookLeftHold) {
        gCameraYawLag += AngleDifference(m.angles[1], before);
        gCameraTurning = 1;
    } else {
        gCameraTurning = 0;
    }

    const float h = m.angles[1] * kRadiansPerUnit;
    const float s = std::sin(h), c = std::cos(h);
    float to[3] = {m.position[0] + s * move[2] + c * move[0], m.position[1] + move[1],
                   m.position[2] + c * move[2] - s * move[0]};
    float from[3] = {m.position[0], m.position[1], m.position[2]};
    if (m.obj) {
        MoveRequest request{};
        std::memcpy(request.start, from, sizeof from);
        request.object = m.obj;
        request.stepHeight = kCreatureStepHeight;
        request.flags = MOVEREQ_BOX;
        std::memcpy(m.position, to, sizeof to);
        MoveObject(&request);
        m.obj->angles[1] = m.angles[1];
    } else {
        MoveWithCollision(gWorldGrid, from, to, 0, 0, 0);
        std::memcpy(m.position, to, sizeof to);
    }
    float delta[3];
    Vec3_SubOut(m.position, from, delta);
    const float distance = Vec3_Length(delta);
    gMoveCtl.moving = distance >= kMotionThreshold;
    return distance;
}

float gPCSwimPitch[kPartyRows] = {};
float gMoveSpeed = 0.9f;
int32_t gWaterSound[3] = {-1, -1, -1};
void AddPCAimAngles(int, const float*) {}
int ApplyFallDamage(int, int, int) { return 0; }
void KeepMoveAboveTerrain(const float*, float*) {}
float ScaleByFrameTime(float value) { return value * gFrameSec; }
void MonsterMove_Reset() {}
