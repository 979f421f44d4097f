// The console command table and its handlers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/net_state.h"
#include "net/revive_request.h"
#include "render/cursor.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/virtual_screen.h"
#include "shell/bindings.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"

namespace {

constexpr int kBindWordMaxChars = 34;  // one word of a bound command
constexpr int kBindTextBytes = 128;    // the joined command, a blank after every word

bool InMenu() { return gInputContext == kInputMenu; }

// In a menu a press marks the menu key (once until released); true when it did.
bool MenuPress(int slot) {
    if (!InMenu()) return false;
    // Marked only while the slot is 0, so repeated presses of a held key change nothing until
    // ClearSlot.
    if (gMenuKeys[slot] == 0) gMenuKeys[slot] = 3;
    return true;
}

// While movement is frozen the press goes to gMoveKeysHeld and the live keys stay untouched.
void PlayPress(int slot) { (gMoveFrozen ? gMoveKeysHeld : gMoveKeys)[slot] = 1; }

// Clears all three arrays because a menu or a freeze may have begun or ended since the press, so
// its mark can be in any of them.
void ClearSlot(int slot) { gMoveKeys[slot] = gMoveKeysHeld[slot] = gMenuKeys[slot] = 0; }

// A press in play within kDoubleTapMs of the previous one requests a dash.
void TapTest(uint32_t* lastPress, int tap) {
    uint32_t now = gFrameClockNow;
    // The unsigned difference stays right when the clock wraps. Presses exactly kDoubleTapMs apart
    // are already too late, and a press in a menu stores 0 below.
    if (now - *lastPress < kDoubleTapMs && !InMenu()) gMoveTaps[tap] = 1;
    *lastPress = InMenu() ? 0 : now;
}

// While this holds, +moveleft and +moveright act as +lookleft and +lookright.
bool TurningApplies() { return gCombatMode == 1 && !gMouseLookRight && !gMouseLookLeftHold; }

void Cmd_Bind() {
    if (gConArgc < 3) return;
    int key = KeyName_ToCode(gConArgv[1]);
    if (!key) return;
    char text[kBindTextBytes] = {};
    size_t length = 0;
    for (int i = 2; i < gConArgc; ++i) {
        size_t word = std::strlen(gConArgv[i]);
        // The blank after the word counts too, and one byte stays free for the terminator. Three
        // words of 34 take 105 of the 127 usable bytes, so a fourth may have at most 21
        // characters.
        if (word > static_cast<size_t>(kBindWordMaxChars) || length + word + 1 > sizeof text - 1) {
            DebugLog("bind %s: command too long, not bound", gConArgv[1]);
            return;
        }
        std::memcpy(text + length, gConArgv[i], word);
        length += word;
        text[length++] = ' ';
    }
    // Turns the last blank into the terminator; length is above 0 because at least one word was
    // joined.
    text[length - 1] = 0;
    // The last argument is true for '+' commands, whose rows in the table have a release handler.
    Binding_Set(key, text, text[0] == '+');
}

void Cmd_Unbind() {
    if (gConArgc < 2) return;
    int key = KeyName_ToCode(gConArgv[1]);
    char text[kBindingTextBytes];
    if (key && Binding_GetCommand(key, text)) Binding_Remove(key);
}

void Cmd_Exec() {
    if (gConArgc < 2) return;
    Console_ExecScript(gConArgv[1]);
}

void ForwardPress() {
    gForwardHeld = 1;
    gAutoRun = 0;
    TapTest(&gLastForwardPress, 0);
    if (!MenuPress(MOVE_FORWARD)) PlayPress(MOVE_FORWARD);
    // Both markers are set even in a menu or while frozen, and ForwardRelease leaves them set.
    gMoveKeys[MOVE_FORWARD_MARKER] = 1;
    gMoveForwardMarker = 1;
}
void ForwardRelease() {
    gForwardHeld = 0;
    ClearSlot(MOVE_FORWARD);
}

void BackPress() {
    gAutoRun = 0;
    if (!MenuPress(MOVE_BACK)) PlayPress(MOVE_BACK);
}
void BackRelease() { ClearSlot(MOVE_BACK); }

void LookLeftPress() {
    if (!MenuPress(MOVE_TURNLEFT)) gMoveKeys[MOVE_TURNLEFT] = 1;
}
// Also the release of +moveleft, whose press may have set either slot depending on combat mode and
// mouse look at that moment, so both are cleared.
void LookLeftRelease() {
    ClearSlot(MOVE_TURNLEFT);
    ClearSlot(MOVE_LEFT);
}
void LookRightPress() {
    if (!MenuPress(MOVE_TURNRIGHT)) gMoveKeys[MOVE_TURNRIGHT] = 1;
}
// Clears both slots because it also ends +moveright.
void LookRightRelease() {
    ClearSlot(MOVE_TURNRIGHT);
    ClearSlot(MOVE_RIGHT);
}

void MoveLeftPress() {
    // Returns before gAutoRun and the tap timer are touched, so turning neither stops auto-run nor
    // counts towards a dash.
    if (TurningApplies()) return LookLeftPress();
    gAutoRun = 0;
    TapTest(&gLastLeftPress, 2);
    if (!MenuPress(MOVE_LEFT)) PlayPress(MOVE_LEFT);
}
void MoveRightPress() {
    if (TurningApplies()) return LookRightPress();
    gAutoRun = 0;
    TapTest(&gLastRightPress, 1);
    if (!MenuPress(MOVE_RIGHT)) PlayPress(MOVE_RIGHT);
}

void JumpPress() {
    if (MenuPress(MOVE_JUMP)) return;
    // A jump pressed while frozen is dropped, not kept in gMoveKeysHeld as PlayPress would do.
    if (!gMoveFrozen) gMoveKeys[MOVE_JUMP] = 1;
    gMoveKeysHeld[MOVE_JUMP] = 0;
}

void LookUpPress() {
    // Goes straight to gMoveKeys, so the look keys register even while gMoveFrozen is set.
    if (!MenuPress(MOVE_LOOKUP)) gMoveKeys[MOVE_LOOKUP] = 1;
}
void LookUpRelease() { ClearSlot(MOVE_LOOKUP); }
void LookDownPress() {
    if (!MenuPress(MOVE_LOOKDOWN)) gMoveKeys[MOVE_LOOKDOWN] = 1;
}
void LookDownRelease() { ClearSlot(MOVE_LOOKDOWN); }

// The word's address is a template argument, so the table can hold a plain function without
// parameters for each word.
template <int32_t* Word>
void SetWord() {
    *Word = 1;
}
template <int32_t* Word>
void ClearWord() {
    *Word = 0;
}

void NoEffect() {}

void CenterView() {
    if (!InMenu()) gReqCenterView = 1;
}

void ActionPress() { gActionButton |= 3; }
void ActionRelease() { gActionButton = 0; }

void BlockToggle() {
    if (gCombatMode != 1) return;
    gBlockingOn = !gBlockingOn;
    if (!gBlockingOn) gBlockTarget = -1;
    char text[32];
    std::snprintf(text, sizeof text, "Blocking: %s", gBlockingOn ? "ON" : "OFF");
    StatusText_Add(text);
}

void RunLock() {
    gAutoRun = !gAutoRun;
    // Comes after the flip so that the step sees the new value at once.
    Move_AutoRunStep();
}

void ReviveRequest() {
    if (gNetState.location == 1) NetMsg_REVIVEPC(gControlPC);
}

void CombatModeToggle() {
    if (gInLevel != 1) return;
    // Tests the mode before the flip, so the pointer is centred on leaving mode 0; the test after
    // the flip closes the pages on entering it.
    if (gCombatMode == 0) HUD_CentrePointer();
    gMouseLookRight = 0;
    gCombatMode = !gCombatMode;
    if (gCombatMode == 0) {
        HUD_ClosePages();
        HUD_ResetPointerWords();
    }
    gHudCombatModeChoice = gCombatMode;
}

void QuestLog() {
    gReqQuestLog = 1;
    gQuestLogCompanion = 0;
}

void ChatMode() {
    if (gNetState.running && gNetState.location == 1 && !InMenu()) gReqChatLine = 1;
}

}  // namespace

// Cmd_Find stops at the empty name, so that row must stay last; the extra array element is for it.
// Rows starting with '+' have a release handler and the others hold null, which makes
// ConLex_Process ignore their key-up. NoEffect rows keep a name known while running it does
// nothing.
const ConsoleCommand gConsoleCommands[kConsoleCommandCount + 1] = {
    {"bind", Cmd_Bind, nullptr},
    {"unbind", Cmd_Unbind, nullptr},
    {"unbindall", Bindings_Clear, nullptr},
    {"exec", Cmd_Exec, nullptr},
    {"+forward", ForwardPress, ForwardRelease},
    {"+back", BackPress, BackRelease},
    {"+moveleft", MoveLeftPress, LookLeftRelease},
    {"+moveright", MoveRightPress, LookRightRelease},
    {"jump", JumpPress, nullptr},
    {"+lookup", LookUpPress, LookUpRelease},
    {"+lookdown", LookDownPress, LookDownRelease},
    {"+lookleft", LookLeftPress, LookLeftRelease},
    {"+lookright", LookRightPress, LookRightRelease},
    {"+cam_zoomin", SetWord<&gCamZoomInKey>, ClearWord<&gCamZoomInKey>},
    {"+cam_zoomout", SetWord<&gCamZoomOutKey>, ClearWord<&gCamZoomOutKey>},
    {"+cam_viewdistin", SetWord<&gViewDistInKey>, ClearWord<&gViewDistInKey>},
    {"+cam_viewdistout", SetWord<&gViewDistOutKey>, ClearWord<&gViewDistOutKey>},
    {"+vanity_camera", NoEffect, NoEffect},
    {"centerview", CenterView, nullptr},
    {"camera_lock", NoEffect, nullptr},
    {"+actionbutton", ActionPress, ActionRelease},
    {"+blockbutton", BlockToggle, NoEffect},
    {"run_lock", RunLock, nullptr},
    {"object_action", SetWord<&gReqObjectAction>, nullptr},
    {"swap_weapon", SetWord<&gReqSwapWeapon>, nullptr},
    {"magic_display", SetWord<&gReqMagicDisplay>, nullptr},
    {"pc_revive", ReviveRequest, nullptr},
    {"combat_mode", CombatModeToggle, nullptr},
    {"equip_page", SetWord<&gReqEquipPage>, nullptr},
    {"pcstat_page", SetWord<&gReqStatsPage>, nullptr},
    {"quest_log", QuestLog, nullptr},
    {"game_menu", SetWord<&gReqGameMenu>, nullptr},
    {"mouse_menu", SetWord<&gReqMouseMenu>, nullptr},
    {"help_page", NoEffect, nullptr},
    {"automap_display", SetWord<&gReqAutomap>, nullptr},
    {"+map_zoomin", SetWord<&gMapZoomInKey>, ClearWord<&gMapZoomInKey>},
    {"+map_zoomout", SetWord<&gMapZoomOutKey>, ClearWord<&gMapZoomOutKey>},
    {"chat_mode", ChatMode, nullptr},
    {"fly", NoEffect, nullptr},
    {"debug", NoEffect, nullptr},
    {"genenc", NoEffect, nullptr},
    {"mon_freeze", NoEffect, nullptr},
    {"+run", NoEffect, NoEffect},
    {"sneak_mode", NoEffect, nullptr},
    {"pause_game", NoEffect, nullptr},
    {"", nullptr, nullptr},
};
