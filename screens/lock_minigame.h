// The lock and trap minigame: a player character facing a locked or trapped object picks the
// lock (or disarms the trap) in a timing game, forces it, or leaves. A row of seven pins runs
// under a sweep; the player clicks the targets whose symbols match the pin the sweep is over.
// The outcome goes to the host as a trap action request; the screen never changes the object
// itself. Random draws come from the game's generator, so a fixed seed plays a fixed game.
#pragma once

#include <cstdint>

constexpr int kLockPins = 7;       // positions of the pin row
constexpr int kLockSymbols = 9;    // pin symbols 0..8
constexpr int kLockTargetMax = 5;  // targets of one attempt
constexpr int kLockTools = 3;      // tool places: lockpicks, master lockpicks, magic lockpicks
constexpr int kLockPinWidth = 39;  // sweep values one pin position covers
constexpr float kLockSweepEnd = 272.0f;
constexpr int32_t kLockCountdownMs = 3000;

// Target flags.
constexpr int32_t LOCKTARGET_LIVE = 1;
constexpr int32_t LOCKTARGET_MATCHED = 2;

struct LockTarget {
    int32_t symbol;
    int32_t flags;
};
static_assert(sizeof(LockTarget) == 8);

extern int16_t gLockPinSymbol[kLockPins];  // the symbol at each pin position, -1 none
extern LockTarget gLockTargets[kLockTargetMax];
extern float gLockSweepPos;                       // 0 .. kLockSweepEnd
extern const int16_t gTrapPinMask[14];            // per trap kind: the symbols of its targets (bits 0..8)
extern const int16_t kLockToolItems[kLockTools];  // the tools' item ids, in place order

// Mouse field codes of the screen and the highlight words a hover writes.
constexpr int32_t kLockFieldTool = 0x10000;             // + place
constexpr int32_t kLockFieldTarget = 0x40A00;           // + target
constexpr int32_t kLockFieldButton = 0x400000 + 0xA00;  // + button 0 pick, 1 force, 2 leave
constexpr int32_t kLockFieldClose = 0x408A00;
constexpr int32_t kLockLightTool = 0x20000;
constexpr int32_t kLockLightTarget = 0x40000;
constexpr int32_t kLockLightButton = 0x40000000;
constexpr int32_t kLockLightClose = 0x20000000;

// One run of the screen: what the player faces and the chances worked out at its start.
struct LockPickGame {
    int row;
    int kind;  // 0 a lock, 1..13 a trap
    int level;
    int jam;     // -1 while the lock is jammed
    int base;    // pick base B
    int pick;    // pick chance P
    int reveal;  // reveal chance V
    int forceChance;
    float speed;        // sweep speed S, virtual pixels a second
    int force;          // force progress A
    int32_t countdown;  // ms before the sweep starts, 0 idle
    int sweeping;
    int targets;            // n
    int tools[kLockTools];  // inventory slots, -1 none
    int selected;           // tool place, -1 none
    int done;
};

// Runs the screen for party row `row` until the player leaves, the attempt ends, the level
// loop must stop or the character's life state leaves 0; then hand mode 2 and the row's
// action state cleared.
void LockPick_Run(int row);
// Lays the pins out for trap kind `kind` at level `level`; returns the number of targets.
int LockPick_SetupPins(int kind, int level);
// 10 for trait 17, 10 more for trait 27, 5 more for trait 39.
int LockPick_TraitBonus(int row);
// 120 - 1.12 x chance, at least 16 virtual pixels a second.
float LockPick_SweepSpeed(int chance);
// Sends result 0 and 2 with the tool's slot, 3 and 4 without; anything else sends nothing.
void LockPick_SendResult(int row, int result, int toolSlot);
// Draws the panel, advances the sweep and registers the mouse fields.
void LockPick_Draw(int row, int kind, int level, int force, int pick, int forceChance, int jam, int targets,
                   float speed, int sweeping, int32_t countdown, int reveal, const int* tools, int selected);

// The steps of a run, for the loop above and for tests.
// Reads the prompt of the row, clears its trap result, works out the chances, lays the pins
// out and fills the tool places. A kind outside 0..13 counts as a lock.
void LockPick_Start(LockPickGame& g, int row);
// The pick chance with the tool of quality `quality` (0 none) over base `base`.
int LockPick_ToolChance(int base, int quality);
// The frame's countdown step and a jam the host has answered meanwhile.
void LockPick_Tick(LockPickGame& g);
// Advances the sweep by `speed` x the frame time while `sweeping` is set (the first step of
// the pin row's drawing).
void LockPick_AdvanceSweep(float speed, int sweeping);
// A click on the field of `code`.
void LockPick_Click(LockPickGame& g, int32_t code);
// A failed attempt: the sweep ran out or a wrong target was clicked.
void LockPick_Fail(LockPickGame& g);
// One press of the force button.
void LockPick_Force(LockPickGame& g);
