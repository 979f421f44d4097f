// The monster AI: the per-frame update of one monster or NPC row (rows 8 and up) — upkeep on
// every machine, gliding toward the host's position on a client, and with the world's
// authority targeting, destinations, steering with the movement state machine, collision
// movement and the combat decision — and the small operations only the steering uses.
#pragma once

#include <cstdint>

// Movement states of a creature row (moveState).
enum : int16_t {
    MOVE_NONE = -1,
    MOVE_STAND = 0,
    MOVE_WALK = 1,
    MOVE_RUN = 2,
    MOVE_FLY = 4,
    MOVE_SIDESTEP_A = 5,  // maneuver bit 2
    MOVE_SIDESTEP_B = 6,  // maneuver bit 4
    MOVE_BACK_OFF = 7,    // maneuver bit 1
    MOVE_AIRBORNE = 8,
    MOVE_LANDING = 15,
    MOVE_COMBAT_WALK = 17,
};

// Maneuver bits of a creature row (maneuverBits).
enum : uint16_t {
    MANEUVER_BACK_OFF = 0x1,
    MANEUVER_SIDESTEP_A = 0x2,
    MANEUVER_SIDESTEP_B = 0x4,
    MANEUVER_COMMITTED = 0x8,
};

// One frame of the row. `steps` (the driver's step count) is not used. Runs every frame for
// every row in use that is neither dormant nor in body state 17; cost is a liquid test, a
// collision move and, once a second, a path plan.
void UpdateMonsterAI(int row, int steps);

// Sets or clears the flying bit of the row's liquid flags.
void StartMonsterFlying(int row);
void StopMonsterFlying(int row);
// Ends walking (body state 1 to 0) and returns the model to its idle animation; `force` also
// restarts the idle animation of a row already standing.
void StopMonsterWalking(int row, int force, int blend);
// After a move that the entity `tag` blocked: counts how long the same blocker holds, and
// after 500 ms forces a new plan and lets two creatures of one side share targets or
// destinations.
void ResolveMonsterBlocked(int mover, int tag);
// Indoors only: keeps a walker from stepping off a drop of more than 1536 units by trying
// other headings up to half a turn either side. 1 when it changed or confirmed `to`, else 0.
int AvoidMonsterLedge(int mover, const float* from, float* to, float step, int heading);
// Turns the row by 512 per second (no matrix update).
void SpinMonster(int row);
// Counts cue `cue` of the row's shared monster sound record down by the frame time.
void TickMonsterSoundCue(int row, int cue);
// Restarts the cooldown of cue `cue` of the row's monster sound record: the cue's delay plus
// a random part of it (monster rows with a record only).
void ResetMonsterSoundCue(int row, int cue);
// The speed factor of a movement state for a creature of model kind `modelKind`.
float MonsterMoveStateFactor(int moveState, int modelKind);
