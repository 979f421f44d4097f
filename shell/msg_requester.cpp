// The message and question requesters.
#include "shell/msg_requester.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/bitmap_font.h"
#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/cursor.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/typed_text.h"
#include "render/image_load.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/idle.h"
#include "shell/sound_table.h"
#include "shell/str_helpers.h"

// Shows a modal message or question and waits for a click on one of two buttons. MsgReq_Run draws
// the window, text and buttons into gCanvas, then runs its own frame loop, which brings the canvas
// to the screen through the card or through dirty rectangles, depending on gD3DActive. A click is
// held for a short delay so the pressed button can be seen before the loop ends. The pictures must
// be loaded beforehand, because their sizes set the layout and the click areas.
Bmp16* gMsgReqWindowPicture = nullptr;
Bmp16* gMsgReqButtonPictures[kMsgReqButtonPictures] = {};
int32_t gRequesterShown = 0;

namespace {

constexpr int kSoundClick = 24;
constexpr int kSoundOpen = 25;
constexpr int kShowTextColour = 235;
constexpr int kAskTextColour = 15;

int PictureWidth(const Bmp16* b) { return b ? b->width : 0; }
int PictureHeight(const Bmp16* b) { return b ? b->height : 0; }

// With the card active, the canvas area is queued for copying to it; otherwise it is marked for
// the next screen update.
void ShowRect(int x, int y, int w, int h) {
    if (gD3DActive) Card_QueueCanvasCopy(x, y, w, h);
    else Screen_MarkDirty(x, y, w, h);
}

// Draws `line` centred on x `centre` at y.
void DrawCentred(const char* line, int centre, int y, int colour) {
    Font_DrawText(kMsgReqTextFont, line, centre - Font_TextWidth(kMsgReqTextFont, line) / 2, y, colour);
}

}  // namespace

void MsgReq_LoadPictures() {
    // Indexed by 2 * pair + pressed: pair 0 is yes, 1 is no, 2 is OK and 3 is no again. Every
    // entry is loaded and freed on its own, even where two share a file name.
    static const char* const kButtons[kMsgReqButtonPictures] = {
        "INTERFACE/MSGBUTTYES.BMP", "INTERFACE/MSGBUTTYES.BMP", "INTERFACE/MSGBUTTNO.BMP", "INTERFACE/MSGBUTTNO.BMP",
        "INTERFACE/MSGBUTTOK.BMP",  "INTERFACE/MSGBUTTOK.BMP",  "INTERFACE/MSGBUTTNO.BMP", "INTERFACE/MSGBUTTNO.BMP",
    };
    // Frees the earlier set first, so loading again does not leak it.
    MsgReq_FreePictures();
    gMsgReqWindowPicture = Bmp16_MaskLoad("INTERFACE/MSGREQ00.BMP", kImageMaskKey);
    for (int i = 0; i < kMsgReqButtonPictures; ++i) gMsgReqButtonPictures[i] = Bmp16_MaskLoad(kButtons[i], kImageMaskKey);
}

void MsgReq_FreePictures() {
    Bitmap_Free(gMsgReqWindowPicture);
    gMsgReqWindowPicture = nullptr;
    for (Bmp16*& b : gMsgReqButtonPictures) {
        Bitmap_Free(b);
        b = nullptr;
    }
}

MsgReqWindow* MsgReqWindow_Create(int x, int y, int save) {
    auto* w = static_cast<MsgReqWindow*>(std::calloc(1, sizeof(MsgReqWindow)));
    if (!w) FatalError("ERROR: MsgReqWindow Alloc Error");
    // The left edge moves to a multiple of 4 and the width makes up the difference, so the right
    // edge stays put: x 183 becomes 180 with a width 3 larger.
    const int rounded = x - x % 4;  // toward zero
    w->x = rounded;
    w->y = y;
    w->width = PictureWidth(gMsgReqWindowPicture) + (x - rounded);
    w->height = PictureHeight(gMsgReqWindowPicture);
    if (save && w->width > 0 && w->height > 0) {
        // Two bytes per pixel, as the canvas is 16-bit. The window owns this buffer until
        // MsgReqWindow_Destroy.
        w->saved = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(w->width) * static_cast<size_t>(w->height) * 2));
        if (!w->saved) FatalError("ERROR: MsgReqWindow SaveArea Malloc Error");
        Canvas_SaveArea(gCanvas, w->x, w->y, w->width, w->height, w->saved);
    }
    return w;
}

// Puts the old canvas content back only if it was saved at creation; otherwise the window's pixels
// stay in the canvas.
void MsgReqWindow_Destroy(MsgReqWindow* window) {
    if (!window) return;
    if (window->saved) {
        Canvas_RestoreArea(gCanvas, window->x, window->y, window->width, window->height, window->saved);
        ShowRect(window->x, window->y, window->width, window->height);
    }
    std::free(window->saved);
    std::free(window);
}

// With the card active this also ends the frame, so the caller must not call Card_EndFrame again
// in the same pass.
void MsgReqWindow_Flush(MsgReqWindow* window) {
    if (!window) return;
    if (gD3DActive) {
        Card_QueueCanvasCopy(window->x, window->y, window->width, window->height);
        Card_EndFrame();
    } else {
        Screen_MarkDirty(window->x, window->y, window->width, window->height);
    }
}

void MsgReqWindow_DrawBackground(int x, int y) { Canvas_BlitBmp16Keyed(gMsgReqWindowPicture, gCanvas, x, y); }

// Pair 2 pressed takes picture 5. With `show` 0 the button reaches only the canvas and appears
// with the next flush of the window.
void MsgReq_DrawButton(int pair, int slot, int windowX, int windowY, int pressed, int show) {
    if (pair < 0 || pair > 3 || slot < 0 || slot >= kMsgReqSlots) return;
    const Bmp16* picture = gMsgReqButtonPictures[2 * pair + (pressed ? 1 : 0)];
    const int x = windowX + kMsgReqSlotX[slot], y = windowY + kMsgReqButtonTop;
    Canvas_BlitBmp16Keyed(picture, gCanvas, x, y);
    if (show) ShowRect(x, y, PictureWidth(picture), PictureHeight(picture));
}

// The left field is added before the right one, and MsgReq_Run relies on that order when it reads
// click 1 as left and 2 as right. Both fields take the size of picture 0, so all buttons should be
// equally large.
int MsgReq_AddButtons(int firstField, int windowX, int windowY, int leftPair, int rightPair) {
    const int w = PictureWidth(gMsgReqButtonPictures[0]), h = PictureHeight(gMsgReqButtonPictures[0]);
    const int y = windowY + kMsgReqButtonTop;
    MouseField_Add(windowX + kMsgReqSlotX[0], y, windowX + kMsgReqSlotX[0] + w, y + h);
    MouseField_Add(windowX + kMsgReqSlotX[2], y, windowX + kMsgReqSlotX[2] + w, y + h);
    MsgReq_DrawButton(leftPair, 0, windowX, windowY, 0, 0);
    MsgReq_DrawButton(rightPair, 2, windowX, windowY, 0, 0);
    return firstField + 2;
}

void Str_SplitAtTilde(char* text, char* rest) {
    char* tilde = std::strchr(text, '~');
    if (!tilde) {
        rest[0] = 0;
        return;
    }
    *tilde = 0;
    // The extra byte carries the terminator along. `rest` must have room for everything after the
    // tilde.
    std::memmove(rest, tilde + 1, std::strlen(tilde + 1) + 1);
}

// The leftmost 12 pixels of the picture are left out of the centring. With a 400x100 picture on an
// 800x600 screen, x is 194 and y is 450; MsgReq_Run then centres its text on 194 + 12 + 194 = 400,
// the middle of the screen.
void MsgReq_Layout(int* x, int* y) {
    const int W = PictureWidth(gMsgReqWindowPicture), H = PictureHeight(gMsgReqWindowPicture);
    *x = gScreenWidth / 2 - (W - 12) / 2 - 12;
    *y = gScreenHeight - H - 50;
}

int MsgReq_Run(const char* text, bool ask, int (*mouseStep)(int mode)) {
    gOverlayPersist = 1;
    if (!ask) {
        Cursor_Set(MPNTR_PNTR);
        gRequesterShown = 1;
    }
    char lines[3][kMsgReqLineBytes] = {};
    std::snprintf(lines[0], sizeof lines[0], "%s", text ? text : "");
    Str_Capitalize(lines[0]);
    // "a~b~c" gives three lines in a message; a question keeps "a" and "b" and drops the rest.
    Str_SplitAtTilde(lines[0], lines[1]);
    if (!ask) Str_SplitAtTilde(lines[1], lines[2]);
    else {
        char dropped[kMsgReqLineBytes];
        Str_SplitAtTilde(lines[1], dropped);
    }
    Input_PollKeys();
    // Done before the first mouse step, so that an earlier click is not taken as the answer.
    Mouse_ResetButtons();
    int x = 0, y = 0;
    MsgReq_Layout(&x, &y);
    MsgReqWindow* window = MsgReqWindow_Create(x, y, 0);
    const int W = PictureWidth(gMsgReqWindowPicture);
    const int centre = x + 12 + (W - 12) / 2;
    const int leftPair = ask ? 0 : 2, rightPair = ask ? 1 : 2;
    const int textColour = ask ? kAskTextColour : kShowTextColour;

    // A question starts with the sound marked as played, so only messages make the opening sound.
    bool firstPass = true, taken = false, soundPlayed = ask;
    int choice = -1, countdown = 0;
    for (;;) {
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        // With the card, the window is redrawn only on the first pass and on the click; without
        // it, the buttons are redrawn on every pass.
        bool drawNow = firstPass || !gD3DActive;
        if (firstPass) {
            MsgReqWindow_DrawBackground(x, y);
            if (ask) {
                const int lineY[2] = {y + 18, y + 37};
                for (int i = 0; i < 2; ++i) {
                    const int lw = Font_TextWidth(kMsgReqTextFont, lines[i]);
                    ShowRect(centre - lw / 2, lineY[i], lw, 20);
                    DrawCentred(lines[i], centre, lineY[i], textColour);
                }
            } else {
                // Two lines start at y + 22; a third moves the block up to y + 14, and itself
                // lands at y + 44.
                const int top = lines[2][0] ? y + 14 : y + 22;
                DrawCentred(lines[0], centre, top, textColour);
                DrawCentred(lines[1], centre, top + 10, textColour);
                DrawCentred(lines[2], centre, top + 30, textColour);
            }
            MsgReq_AddButtons(0, x, y, leftPair, rightPair);
        }
        const int mouse = mouseStep(2);
        Input_UpdateFrame(2);
        bool done = false;
        // Only the first click counts. At 16 ms a frame, the 500 ms delay is down to 4 after 31
        // further passes, and the next one closes the window.
        if (!taken) {
            if (mouse == 1 || mouse == 2) {
                SFX_PlayIndex(kSoundClick, 0, 0, nullptr);
                countdown = kMsgReqClickDelayMs;
                choice = mouse == 1 ? 1 : 0;
                taken = true;
                drawNow = true;
            }
        } else if (countdown - gFrameMs <= 0) {
            done = true;
        } else {
            countdown -= gFrameMs;
        }
        if (drawNow) {
            // The choice is -1 until a click, so neither button is drawn pressed before then.
            MsgReq_DrawButton(leftPair, 0, x, y, choice == 1, 0);
            MsgReq_DrawButton(rightPair, 2, x, y, choice == 0, 0);
            firstPass = false;
            MsgReqWindow_Flush(window);
            if (!soundPlayed) {
                SFX_PlayIndex(kSoundOpen, 0, 0, nullptr);
                soundPlayed = true;
            }
        } else if (gD3DActive) {
            Card_EndFrame();
        }
        // A quit request leaves without waiting for the delay; with no click made, the result is
        // 0, the same as No.
        if (done || gQuitGame) break;
    }
    if (gD3DActive) {
        MsgReq_DrawButton(leftPair, 0, x, y, choice == 1, 1);
        MsgReq_DrawButton(rightPair, 2, x, y, choice == 0, 1);
    }
    MsgReqWindow_Destroy(window);
    gOverlayPersist = 0;
    return choice == 1 ? 1 : 0;
}

void MsgReq_Show(const char* text) { MsgReq_Run(text, false, Mouse_Update); }

int MsgReq_Ask(const char* text) { return MsgReq_Run(text, true, Mouse_Update); }
