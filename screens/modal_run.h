// The modal screen dispatcher of a stay in the world: a screen code runs its screen while the
// world goes on behind it, and a screen's result may name the next screen to run. Also the
// per-hero screen-mode bytes the review message keeps in step, and the canvas fill.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Screen codes of Modal_Run.
enum : int {
    MODAL_HELP = 5,         // the help pages (with the welcome popup at a new game's start)
    MODAL_TEXTBOX = 9,      // the text box of the pending text number
    MODAL_CHAT = 11,        // the chat line
    MODAL_LEAVE = 16,       // leave the world (the game is won): nothing is drawn
    MODAL_MOONBRIDGE = 17,  // the moonbridge travel page of the pending request
    MODAL_SAVELOAD = 19,    // the save and load screen, every card closed around it
    MODAL_KEEP = 20,        // nothing: the result stays what it was
};
constexpr int32_t kModalChainBit = 0x10000;  // a result with this bit and a code runs that screen next
constexpr int kModalFillColour = 191;        // the canvas fill after a screen
constexpr int kEndMovieCounterWon = 5;       // the stay's end-movie counter after code 16

// Screen-mode byte of each party row: 0 in the game, 2 in a modal screen (1 and 3 while a
// request is on its way).
constexpr uint8_t kScreenModeGame = 0;
constexpr uint8_t kScreenModeModal = 2;
extern uint8_t gPCScreenMode[kPartySize];
// The world flag byte code 16 sets in single player and on the host (the game is won).
extern uint8_t gGameWonFlag;

// Runs screen `code` for party row `row` (its record `record`) and every screen its results
// chain to; returns the last screen's result. Tells the controlling machine before and after,
// holds random encounters off in single player, and fills the canvas with colour 191 at the
// end. When the level loop must stop before the screen opens, no screen runs (code 16 still
// leaves the world) and the result is 1.
int Modal_Run(PCRecord* record, int row, int code);
// Draws modal frames until party row `row`'s screen-mode byte is `mode`; when the level loop
// must stop meanwhile, sets the byte itself. 1 when it had to, else 0.
int PC_SetScreenMode(int row, int mode);
// Fills the whole software canvas with palette colour `colour`.
void UI_FillScreen(int colour);

// Test seams: a screen of Modal_Run (row, the result so far) -> its result, replaceable per
// code 0..20 (returns the previous one); and the modal frame PC_SetScreenMode draws (1 when
// the level loop must stop).
using ModalScreenFn = int (*)(int row, int result);
ModalScreenFn Modal_SetScreenForTest(int code, ModalScreenFn fn);
extern int (*gScreenModeFrame)(int row);
