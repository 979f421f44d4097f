/*
 * Turns the frame's movement request and mouse turn into one creature step, and keeps the two key
 * sets apart while the character blocks. Freezing copies slots 0 to 6 into gMoveKeysHeld and
 * zeroes the play set; from then on the blocking walk reads the held set, until the restore copies
 * it back. gMoveFrozen guards both directions, so a repeated call changes nothing. Player_Move
 * also runs the combat music delay and adds up the distance that leads to the next encounter
 * check.
 */
#include "shell/player_move.h"

#include <cstring>

#include "creatures/creature_anims.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/mouse_fields.h"
#include "shell/bindings.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/move_controller.h"
#include "shell/music.h"
#include "shell/player_input.h"

int32_t gMoveFrozen = 0;
int32_t gCombatMusicDelayMs = 0;
int32_t gCombatMusicStart = 0;
int32_t gCombatMusicTrack = 7;
float gEncounterWalked = 0.0f;

namespace {
constexpr int kFrozenSlots = 7;  // slots 0..6
constexpr uint16_t kStateTopBit = 0x8000;
constexpr int32_t kRightPressed = 0x2, kRightDown = 0x8;
constexpr uint32_t kObjNoMove = 0x1000;
constexpr uint32_t kObjNoModel = 0x8000;
constexpr float kCombatWalkShare = 0.1f;

struct BlockWalk {
    int slot;
    float scale;
    int16_t state;
    int animation;
};
// First match wins: forward, left, right, back.
constexpr BlockWalk kBlockWalks[] = {
    {MOVE_FORWARD, 1.0f, 27, 62},
    {MOVE_LEFT, 0.6f, 28, 42},
    {MOVE_RIGHT, 0.6f, 29, 43},
    {MOVE_BACK, 1.0f, 16, 44},
};
constexpr int kBlockIdleAnimation = 14;

// A delay above 0 means a change of music is pending, and 0 means none is. With 20 ms left and a
// 33 ms frame the count falls to -13, is set to 0, and the change happens once. With the music off
// the delay stands still.
void CombatMusicStep() {
    if (!gMusicOn || gCombatMusicDelayMs <= 0) return;
    gCombatMusicDelayMs -= gFrameMs;
    if (gCombatMusicDelayMs > 0) return;
    gCombatMusicDelayMs = 0;
    if (gCombatMusicStart) {
        Music_StartCombat(gCombatMusicTrack);
        // The start flag is used up here, so a later delay ends the music unless the flag is set
        // again.
        gCombatMusicStart = 0;
    } else {
        Music_EndCombat();
    }
}

// The walking keys while blocking; returns true when one is held.
bool BlockingWalk(int row, bool special, float* move) {
    MonsterData& m = Monster[row];
    for (const BlockWalk& w : kBlockWalks) {
        const uint8_t held = gMoveFrozen ? gMoveKeysHeld[w.slot] : gMoveKeys[w.slot];
        if (!held) continue;
        for (int i = 0; i < 3; ++i) move[i] *= w.scale;
        // The animation is set only when the state changes; otherwise a held key would set it
        // again every frame.
        if (special && m.moveState != w.state) {
            m.moveState = w.state;
            SetMonsterStateAnim(row, w.animation, 1, 1.0f);
        }
        return true;
    }
    // These four are the states the table above assigns, so releasing the keys leaves any other
    // state alone.
    if (special && (m.moveState == 16 || m.moveState == 27 || m.moveState == 28 || m.moveState == 29)) {
        m.moveState = 0;
        SetMonsterStateAnim(row, kBlockIdleAnimation, 1, 1.0f);
    }
    return false;
}
}  // namespace

bool BlockKeyHeld() {
    static constexpr char kBlockCommand[] = "+blockbutton";
    // The compare covers only the 12 characters of the command, so a binding with more text after
    // it also matches.
    for (const KeyBinding* node = gBindingList; node; node = node->next)
        if (node->down && std::strncmp(node->text, kBlockCommand, sizeof kBlockCommand - 1) == 0) return true;
    return false;
}

void Move_FreezeInput() {
    // A second freeze would copy the already zeroed play keys over the saved ones and lose them.
    if (!gMoveFrozen) {
        for (int i = 0; i < kFrozenSlots; ++i) {
            gMoveKeysHeld[i] = gMoveKeys[i];
            gMoveKeys[i] = 0;
        }
        gMoveKeysHeld[MOVE_FORWARD_MARKER] = gMoveKeys[MOVE_FORWARD_MARKER];
        gMoveKeys[MOVE_FORWARD_MARKER] = 1;
        Move_CombineInputs();
    }
    gMoveFrozen = 1;
}

void Move_RestoreInput() {
    if (!gMoveFrozen) return;
    for (int i = 0; i < kFrozenSlots; ++i) gMoveKeys[i] = gMoveKeysHeld[i];
    // A jump pressed during the block is dropped, so it does not go off when the block ends.
    gMoveKeys[MOVE_JUMP] = 0;
    gMoveKeys[MOVE_FORWARD_MARKER] = gMoveKeysHeld[MOVE_FORWARD_MARKER];
    Move_CombineInputs();
    gMoveFrozen = 0;
}

void Player_Move(int row) {
    CombatMusicStep();
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];

    // 1, 2. Can the body move, and is it in a special (blocking) state.
    bool able = CanMonsterMove(row);
    const bool special = gMoveFrozen || (static_cast<uint16_t>(m.moveState) & kStateTopBit);

    // 3. The blocking walk.
    float move[3] = {gMoveRequest[0], gMoveRequest[1], gMoveRequest[2]};
    const bool right = gMouseFlags & (kRightPressed | kRightDown);
    // With gCombatMode 0 the right button is enough; in the other mode it also needs gBlockingOn.
    // A held walking key then overrides a refusal by CanMonsterMove.
    if (special || (right && (gCombatMode == 0 || gBlockingOn)) || BlockKeyHeld()) {
        if (BlockingWalk(row, special, move)) able = true;
    }

    // 4. What may not move or turn.
    float turn[3] = {gMouseTurn[0], gMouseTurn[1], gMouseTurn[2]};
    const uint32_t objFlags = m.obj ? m.obj->flags : 0;
    bool moveCleared = false;
    if (m.holdStill || !able || m.lifeState != LIFE_ACTIVE || (objFlags & kObjNoMove)) {
        move[0] = move[1] = move[2] = 0.0f;
        moveCleared = true;
    }
    // kObjNoMove stops turning in every case, while kObjNoModel stops it only if the move was not
    // already cleared above.
    if ((objFlags & kObjNoMove) || ((objFlags & kObjNoModel) && !moveCleared)) turn[0] = turn[1] = turn[2] = 0.0f;

    // 5. The step.
    const float d = MoveMonsterStep(row, turn, move);

    // 6. Walking brings the next encounter check nearer, ten times slower in a fight.
    gEncounterWalked += gCombatFlag ? d * kCombatWalkShare : d;
    const float limit = static_cast<float>(gEncounterTiming.distance + gEncounterDistanceOffset);
    if (gEncounterWalked > limit) {
        // The distance restarts on every machine, but only the one with world authority runs the
        // encounter update.
        gEncounterWalked = 0.0f;
        if (Net_HasWorldAuthority()) UpdateRandomEncounters(row, 1);
    }
}
