/*
 * Runs modal screens for a party row while world frames go on being drawn. Modal_Run announces the
 * screen, waits in PC_SetScreenMode for the row's mode byte, then calls functions from a table by
 * code, each result able to name the next code. The table is filled by a static object's
 * constructor, and codes without an entry answer 1. The screens take their requests from globals
 * of the stay, such as the pending text and gate, and leaving the world is done by setting the
 * game state there.
 */
#include "screens/modal_run.h"

#include "creatures/random_encounters.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/review_messages.h"
#include "render/canvas_draw.h"
#include "render/modal_frame.h"
#include "render/overlay.h"
#include "screens/chat_line.h"
#include "screens/help_screen.h"
#include "screens/moonbridge_screen.h"
#include "screens/save_load.h"
#include "screens/text_box.h"
#include "shell/game_loop.h"
#include "shell/hud_state.h"
#include "shell/stay.h"

uint8_t gPCScreenMode[kPartySize] = {};
uint8_t gGameWonFlag = 0;

namespace {

constexpr int kModalCodes = MODAL_KEEP + 1;  // codes 0..20 have a table entry

int RunHelp(int row, int) { return Help_Run(row); }

int RunTextBox(int row, int) {
    const int result = TextBox_Run(row, gStayTextBoxText);
    // Cleared after the screen has run, so the same text is not still pending for a later text
    // box.
    gStayTextBoxText = 0;
    return result;
}

int RunChat(int row, int) { return Chat_Run(row); }

// Leaving the world after the game is won: the stay leaves with the end movies.
int RunLeave(int, int) {
    gGameState = GS_HOSTQUIT;
    gEndMovieCounter = kEndMovieCounterWon;
    if (!Net_IsJoiner()) gGameWonFlag = 1;
    return 1;
}

int RunMoonbridge(int row, int) { return Moonbridge_Run(row, gStayScreen17Gate, gStayScreen17Bits); }

int RunSaveLoad(int row, int) {
    HUD_ClosePages();
    const int result = SaveLoad_Run(row, 1, 0);
    HUD_ClosePages();
    return result;
}

int KeepResult(int, int result) { return result; }

ModalScreenFn sScreens[kModalCodes] = {};

struct ScreenTable {
    ScreenTable() {
        sScreens[MODAL_HELP] = RunHelp;
        sScreens[MODAL_TEXTBOX] = RunTextBox;
        sScreens[MODAL_CHAT] = RunChat;
        sScreens[MODAL_LEAVE] = RunLeave;
        sScreens[MODAL_MOONBRIDGE] = RunMoonbridge;
        sScreens[MODAL_SAVELOAD] = RunSaveLoad;
        sScreens[MODAL_KEEP] = KeepResult;
    }
} sScreenTable;

int RunScreen(int row, int code, int result) {
    ModalScreenFn fn = code >= 0 && code < kModalCodes ? sScreens[code] : nullptr;
    return fn ? fn(row, result) : 1;
}

int DrawScreenModeFrame(int row) {
    ModalFrame_DrawWorld(row);
    return ModalFrame_End();
}

}  // namespace

int (*gScreenModeFrame)(int row) = DrawScreenModeFrame;

ModalScreenFn Modal_SetScreenForTest(int code, ModalScreenFn fn) {
    if (code < 0 || code >= kModalCodes) return nullptr;
    ModalScreenFn previous = sScreens[code];
    sScreens[code] = fn;
    return previous;
}

// Only the forced branch writes the byte here; otherwise the change has to come while a frame
// runs. `mode` must fit a byte, or the comparison never comes true.
int PC_SetScreenMode(int row, int mode) {
    if (row < 0 || row >= kPartySize) return 0;
    int forced = 0;
    while (gPCScreenMode[row] != mode) {
        if (gScreenModeFrame(row)) {
            gPCScreenMode[row] = static_cast<uint8_t>(mode);
            forced = 1;
        }
    }
    return forced;
}

void UI_FillScreen(int colour) {
    if (gCanvas) Canvas_FillRect(gCanvas, 0, 0, gCanvas->width, gCanvas->height, colour);
}

int Modal_Run(PCRecord*, int row, int code) {
    if (row < 0 || row >= kPartySize) return 1;
    const int32_t host = NetMsg_HostPlayerId();
    NetMsg_REVIEW(host, row, REVIEW_ENTER);
    const int forced = PC_SetScreenMode(row, kScreenModeModal);
    // Code 0 has no table entry, so a forced stop runs no screen and gives 1. Leaving still runs,
    // as it only sets state and draws nothing.
    if (forced && code != MODAL_LEAVE) code = 0;
    const bool single = !gNetState.running;
    if (single) gEncountersBlocked = 1;
    int result = 0;
    for (;;) {
        result = RunScreen(row, code, result);
        // A screen that keeps the result it was given ends the chain: its result would
        // otherwise name the same screens again without end.
        if (code == MODAL_KEEP || !(result & kModalChainBit) || (result & 0xFFFF) == 0) break;
        // A result of 0x1000B has the chain bit and 0x0B in its low half, so code 11, the chat
        // line, runs next and is handed that result.
        code = result & 0xFFFF;
    }
    if (single) gEncountersBlocked = 0;
    UI_FillScreen(kModalFillColour);
    gHudRedrawFlag = 0;
    // After a forced stop the way back is skipped, since it would draw more frames for a level
    // loop that has to end.
    if (!forced) {
        NetMsg_REVIEW(host, row, REVIEW_LEAVE);
        PC_SetScreenMode(row, kScreenModeGame);
    }
    NetMsg_REVIEW(host, row, REVIEW_PLAY);
    return result;
}
