// The requesters: a picture window near the bottom of the screen with up to three lines
// of text and two buttons, for messages that need a click and for yes/no questions.
#pragma once

#include <cstdint>

struct Bmp16;

constexpr int kMsgReqButtonPictures = 8;   // four pairs (released, pressed)
constexpr int kMsgReqButtonTop = 56;       // buttons sit this far below the window's top
constexpr int kMsgReqSlots = 3;
constexpr int kMsgReqSlotX[kMsgReqSlots] = {37, 150, 262};
constexpr int kMsgReqClickDelayMs = 500;   // time between the click and the requester closing
constexpr int kMsgReqTextFont = 13;
constexpr int kMsgReqLineBytes = 256;

// The pictures, loaded by the start-up as masked 16-bit images.
extern Bmp16* gMsgReqWindowPicture;
extern Bmp16* gMsgReqButtonPictures[kMsgReqButtonPictures];
// 1 once the message requester has been shown; cleared when a stay in the world begins
// or ends.
extern int32_t gRequesterShown;

// Loads "INTERFACE/MSGREQ00.BMP" and the eight button pictures; frees them.
void MsgReq_LoadPictures();
void MsgReq_FreePictures();

struct MsgReqWindow {
    int32_t x, y, width, height;
    uint16_t* saved;  // the canvas area under the window, or null
};

MsgReqWindow* MsgReqWindow_Create(int x, int y, int save);
void MsgReqWindow_Destroy(MsgReqWindow* window);
void MsgReqWindow_Flush(MsgReqWindow* window);
void MsgReqWindow_DrawBackground(int x, int y);
void MsgReq_DrawButton(int pair, int slot, int windowX, int windowY, int pressed, int show);
int MsgReq_AddButtons(int firstField, int windowX, int windowY, int leftPair, int rightPair);
// Cuts `text` at its first '~' and copies what follows into `rest` (empty when none).
void Str_SplitAtTilde(char* text, char* rest);

// Returns when a button has been clicked.
void MsgReq_Show(const char* text);
// 1 for Yes, 0 for No.
int MsgReq_Ask(const char* text);
// The loop of both requesters with the mouse step given (Mouse_Update in the game): the
// step returns + field number (1-based) for a click. Returns the choice.
int MsgReq_Run(const char* text, bool ask, int (*mouseStep)(int mode));
// The window position of a requester on the current screen.
void MsgReq_Layout(int* x, int* y);
