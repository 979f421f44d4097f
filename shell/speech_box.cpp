// The speech box and the per-frame driver of the message windows.
#include "shell/speech_box.h"

#include <cstring>

#include "render/gui_text.h"
#include "render/virtual_screen.h"
#include "screens/hud_pages.h"
#include "screens/tooltips.h"
#include "shell/dialog_queue.h"
#include "shell/frame_clock.h"

SpeechBlock gSpeechBlocks[kSpeechBlocks];
SpeechBox gSpeechBox;
// SpeechBox_Build does nothing while this is nonzero and sets it to 1 once it has lines to draw,
// so no second box is built until it is back at 0.
int32_t gSpeechBoxFrameCount = 0;
int32_t gSpeechBoxHide = 0;

namespace {

constexpr int kBoxCentreX = 640;
constexpr int kBoxTop = 120;
constexpr int kBoxPadWidth = 30;
constexpr int kBoxPadHeight = 36;
constexpr int kBoxLineStep = 18;
constexpr int kBoxTextX = 13;
constexpr int kBoxTextY = 25;
constexpr int kBoxMargin = 8;  // the box stays this far inside the virtual screen
constexpr int kBoxStyle = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLineFonts[kSpeechBoxLineFonts] = {kDialogFont, kDialogFont, kDialogFont, kDialogFont,
                                                 kDialogFont, kDialogFont, kDialogFont, kDialogFont};

enum WindowMode { WINDOWS_NONE = 0, WINDOWS_LOG = 1, WINDOWS_SPEECH = 2 };

// Lines beyond kSpeechBoxLines are dropped. The text need not be terminated, as SpeechBox_Build
// passes pieces with their length.
void AppendBoxLine(const char* text, int length) {
    if (gSpeechBox.count >= kSpeechBoxLines) return;
    char* line = gSpeechBox.lines[gSpeechBox.count];
    std::memcpy(line, text, static_cast<size_t>(length));
    line[length] = '\0';
    gSpeechBox.width[gSpeechBox.count] = GUIText_Width(kDialogFont, line);
    ++gSpeechBox.count;
}

// The lower bound is tested last, so it wins when the range is empty. A box larger than the screen
// keeps its top left corner at the margin.
int Clamp(int v, int low, int high) {
    if (v > high) v = high;
    if (v < low) v = low;
    return v;
}

}  // namespace

void SpeechBlocks_Clear() {
    std::memset(gSpeechBlocks, 0, sizeof gSpeechBlocks);
    std::memset(&gSpeechBox, 0, sizeof gSpeechBox);
}

void SpeechBox_Clear() {
    std::memset(&gSpeechBlocks[kSpeechBoxBlock], 0, sizeof gSpeechBlocks[kSpeechBoxBlock]);
    std::memset(&gSpeechBox, 0, sizeof gSpeechBox);
}

bool SpeechBox_HasText() { return gSpeechBlocks[kSpeechBoxBlock].text[0][0] != '\0'; }

SpeechBoxPlace SpeechBox_Build(int block) {
    if (gSpeechBoxFrameCount != 0 || block < 0 || block >= kSpeechBlocks) return {};
    std::memset(&gSpeechBox, 0, sizeof gSpeechBox);
    const SpeechBlock& b = gSpeechBlocks[block];
    for (int i = 0; i < kSpeechBlockLines && b.text[i][0] != '\0'; ++i) {
        const char* text = b.text[i];
        const int length = static_cast<int>(std::strlen(text));
        char current[kDialogLineBytes];
        int used = 0, at = 0;
        // Runs are byte pairs: a zero first byte ends the table, and the second byte is a count of
        // characters. For HELLO WORLD, lengths 6, 0, 5 give the box lines "HELLO " and "WORLD".
        // Two zero lengths in a row give an empty line.
        for (int p = 0; p + 1 < kRunTableBytes && b.runs[i][p] != 0; p += 2) {
            int n = b.runs[i][p + 1];
            if (n == 0) {  // a run of length 0 ends a box line
                AppendBoxLine(current, used);
                used = 0;
                continue;
            }
            // A run is cut to what is left of the text and then to the room in the buffer, keeping
            // one byte for the terminator.
            if (n > length - at) n = length - at;
            if (n > kDialogLineBytes - 1 - used) n = kDialogLineBytes - 1 - used;
            std::memcpy(current + used, text + at, static_cast<size_t>(n));
            used += n;
            at += n;
        }
        // The last line needs no closing run of length 0.
        if (used > 0) AppendBoxLine(current, used);
    }
    if (gSpeechBox.count == 0) return {};
    int widest = 0;
    for (int i = 0; i < gSpeechBox.count; ++i)
        if (gSpeechBox.width[i] > widest) widest = gSpeechBox.width[i];
    gSpeechBoxFrameCount = 1;
    // A widest line of 200 puts the left edge at 640 - 100 = 540, before SpeechBox_Draw keeps the
    // box on the screen.
    return SpeechBox_Draw(kBoxCentreX - widest / 2, kBoxTop);
}

SpeechBoxPlace SpeechBox_Draw(int x, int y) {
    int font[kSpeechBoxLines];
    int widest = 0;
    const int count = gSpeechBox.count < kSpeechBoxLines ? gSpeechBox.count : kSpeechBoxLines;
    for (int i = 0; i < count; ++i) {
        char* line = gSpeechBox.lines[i];
        font[i] = kDialogFont;
        const unsigned char lead = static_cast<unsigned char>(line[0]);
        // A first byte of 1 to 7 picks the line's font and is then removed from the stored line.
        // Moving strlen bytes from the second one carries the terminator along.
        if (lead >= 1 && lead <= 7) {
            font[i] = kLineFonts[lead];
            std::memmove(line, line + 1, std::strlen(line));
        }
        const int w = GUIText_Width(font[i], line);
        if (w > widest) widest = w;
    }
    if (widest <= 0) return {};
    // Three lines with a widest of 200 give a box of 230 by 90.
    const int width = widest + kBoxPadWidth, height = kBoxLineStep * count + kBoxPadHeight;
    // A negative coordinate gives the far edge instead: x = -1000 with a width of 230 becomes 770,
    // so the right edge is at 1000. The size must be known first.
    if (x < 0) x = -x - width;
    if (y < 0) y = -y - height;
    x = Clamp(x, kBoxMargin, kVirtualWidth - kBoxMargin - width);
    y = Clamp(y, kBoxMargin, kVirtualHeight - kBoxMargin - height);
    UI_DrawFrameBox(x, y, width, height, kBoxStyle);
    for (int i = 0; i < count; ++i)
        GUIText_Draw(font[i], gSpeechBox.lines[i], x + kBoxTextX, y + kBoxTextY + kBoxLineStep * i, kWhite);
    return {x, y, width, height};
}

// Returns the button id, possibly changed by the chat log or the speech box. While the player is
// busy the message log takes the place of both, and the speech box text is thrown away.
int DialogWindows_Update(int buttonId) {
    int result = buttonId;
    int mode;
    if (Dialog_PlayerBusy()) {
        mode = WINDOWS_LOG;
    } else {
        mode = SpeechBox_HasText() ? WINDOWS_SPEECH : WINDOWS_NONE;
        result = ChatLog_Draw(buttonId);
    }
    if (mode == WINDOWS_LOG) {
        SpeechBox_Clear();
        if (gDialogQueue.count > 0 && gDialogQueue.entries[0].kind == DIALOG_SPEECH_BOX) gDialogQueue.state = -1;
    }
    if (gDialogHoldTimer == 0) {
        if (mode == WINDOWS_NONE) {
            SpeechBlocks_Clear();
            return result;
        }
    } else if (gDialogHoldTimer > 0) {
        if (gDialogHoldTimer - gFrameMs <= 0) {
            gDialogHoldTimer = 0;
            SpeechBox_Clear();
            // The box disappears in the very frame its time is up, while in log mode the log is
            // still drawn below.
            if (mode == WINDOWS_SPEECH) {
                SpeechBlocks_Clear();
                return result;
            }
        } else {
            gDialogHoldTimer -= gFrameMs;
        }
    }
    if (mode == WINDOWS_LOG) {
        MsgLog_Draw();
    } else if (mode == WINDOWS_SPEECH) {
        // The box, drawn over everything before it, takes every click on it.
        const SpeechBoxPlace box = SpeechBox_Build(kSpeechBoxBlock);
        if (box.width > 0) result = UI_FrameBoxPlate(result, result, box.x, box.y, box.width, box.height, kBoxStyle);
    }
    return result;
}
