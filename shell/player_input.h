// The console command set and the input state it writes: the movement key states, the
// one-shot request words the level frame consumes, and the combat, blocking and auto-run
// switches. The handlers do no game work; the consumers act on the words.
#pragma once

#include <cstdint>

#include "shell/bindings.h"

// Movement key slots.
enum MoveSlot : int {
    MOVE_FORWARD = 0,
    MOVE_BACK = 1,
    MOVE_RIGHT = 2,
    MOVE_LEFT = 3,
    MOVE_JUMP = 6,
    MOVE_LOOKUP = 7,
    MOVE_LOOKDOWN = 8,
    MOVE_TURNRIGHT = 9,
    MOVE_TURNLEFT = 10,
    MOVE_FORWARD_MARKER = 11,
};
constexpr int kMoveSlots = 12;
constexpr uint32_t kDoubleTapMs = 300;  // a second press within this makes a dash request

extern uint8_t gMoveKeys[kMoveSlots];      // play set
extern uint8_t gMoveKeysHeld[kMoveSlots];  // presses while movement is frozen
extern uint8_t gMenuKeys[kMoveSlots];      // menus: 3 on a press (bit 0 until read), 0 on release
extern uint8_t gMoveTaps[3];               // dash requests: forward, right, left
extern int32_t gMoveForwardMarker;         // what slot 11 is restored from

extern int32_t gAutoRun;
extern int32_t gForwardHeld;
extern uint32_t gLastForwardPress, gLastRightPress, gLastLeftPress;
extern int32_t gCombatMode;  // 0: the mouse turns the view; 1: free pointer
extern int32_t gBlockingOn;

// Request words, set by their commands and cleared by their consumers.
extern int32_t gReqStatsPage, gReqMagicDisplay, gReqAutomap, gReqSwapWeapon, gReqGameMenu;
extern int32_t gReqEquipPage, gReqMouseMenu, gReqQuestLog, gReqChatLine;
extern int32_t gQuestLogCompanion;  // cleared by the quest-log command
extern int32_t gReqObjectAction;
extern int32_t gActionButton;  // press ORs in 3, release 0
extern int32_t gReqCenterView;
// Held from press to release.
extern int32_t gMapZoomInKey, gMapZoomOutKey, gCamZoomInKey, gCamZoomOutKey, gViewDistInKey, gViewDistOutKey;

constexpr int kConsoleCommandCount = 45;
// The command table in its fixed order, closed by a row with an empty name.
extern const ConsoleCommand gConsoleCommands[kConsoleCommandCount + 1];

// Clears the page and chat request words (spoke load, InitLevel, every modal frame).
void ClearInputCommands();
// Nonzero: clears the menu key states; 0: clears their unread bits only.
void Move_ClearKeyStates(int all);
// Keeps the forward key on while auto-run is set, or stops forward when neither auto-run
// nor the forward key holds it. Run by +run_lock and at the start of every movement step.
void Move_AutoRunStep();
