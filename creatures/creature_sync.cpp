// Keeping a creature's body object in step with its row, and returning a row to rest.
#include <cstring>

#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "world/bsp.h"

namespace {

// The angles here count 1024 to a full turn, so the largest turn of 128 is an eighth of a turn and
// takes a quarter of a second to reach from rest.
constexpr float kBodyTurnRate = 512.0f;  // 1024ths of a turn per second
constexpr float kDiagonalTurn = 64.0f;
constexpr float kBackwardTurn = 128.0f;

// How far the controlled body turns away from its heading while it strafes, eased toward
// the aim the held keys give.
float gBodyTurnOffset;

// Right wins when both strafe keys are held, and strafing alone gives no turn. Moving back flips
// the sign: right with forward aims at 64, right with back at -128.
float BodyTurnAim() {
    const int side = gMoveStrafeRight ? 1 : gMoveStrafeLeft ? -1 : 0;
    if (side == 0) return 0.0f;
    if (gMoveKeys[MOVE_FORWARD]) return side * kDiagonalTurn;
    if (gMoveKeys[MOVE_BACK]) return -side * kBackwardTurn;
    return 0.0f;
}

// Moves the shared offset by at most one frame's step and stops on the aim. At 0.05 s a frame the
// step is 25.6, so an aim of 64 is reached from 0 as 25.6, 51.2, 64.
void EaseBodyTurn() {
    const float aim = BodyTurnAim();
    const float step = gFrameSec * kBodyTurnRate;
    if (gBodyTurnOffset < aim)
        gBodyTurnOffset = gBodyTurnOffset + step > aim ? aim : gBodyTurnOffset + step;
    else if (gBodyTurnOffset > aim)
        gBodyTurnOffset = gBodyTurnOffset - step < aim ? aim : gBodyTurnOffset - step;
}

}  // namespace

void SyncMonsterObject(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (!m.inUse || !m.obj || (m.flags & MONF_INACTIVE) || m.bodyState == BODY_SKIP_UPDATE) return;
    GOBJ* obj = m.obj;
    // The row's angles are copied afresh on every call, so the offset added below neither piles up
    // nor reaches the row's own yaw.
    std::memcpy(obj->angles, m.angles, sizeof obj->angles);
    if (row == gControlPC) {
        EaseBodyTurn();
        obj->angles[1] += gBodyTurnOffset;
    }
    for (int i = 0; i < 3; ++i) obj->base[i] = m.position[i] + m.modelOffset[i];
    GOBJ_SetMatrixFromAngles(obj);
    // The base and angles must be final by now, because the object is relinked in the world grid
    // with both.
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    if (obj->model) UpdateZEMModelControls(obj->model);
}

void ResetMonsterActions(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.actionAnimCode = m.stateAnimCode = -1;
    m.fireSword = -1;
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
    m.maneuverBits = 0;
    m.turnRamp = 0.0f;
    m.holdStill = m.maneuverCooldown = m.blockingTime = m.fleeTime = 0;
    m.knockBack.direction[0] = 0.0f;
    m.knockBack.timer = 0;
    m.noRun = m.jumpCooldown = 0;
    m.comboCode = 0;
    m.comboDelay = m.comboWindow = m.finisherCode = m.finisherWindow = 0;
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    // The old controls are freed before the two animation calls below; freeing them afterwards
    // would act on what those calls had just set up.
    if (m.obj && m.obj->model) FreeZEMModelControls(m.obj->model);
    AnimateMonsterAttachments(row, 0, 4, 0, 0.0f, 0.0f);
    SetMonsterStateAnim(row, 0, 0, 1.0f);
}
