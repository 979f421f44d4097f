// The status message box.
#include "shell/status_message.h"

#include <algorithm>
#include <cstring>

#include "render/bitmap_font.h"
#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/bindings.h"
#include "shell/debug_log.h"

char gMessageBuffer[kMessageBufferBytes];

namespace {
constexpr int kRowTop = 1;
constexpr int kRowStep = 8;
// Rows start at y 1, 9 and 17; 25 is not below the limit, which keeps the count to the three that
// the caller's array holds.
constexpr int kRowLimit = 25;  // a row starts only above this y
constexpr int kTextX = 7;
}  // namespace

// Splits the text at blanks, skipping those at the start of a row. Null counts as an empty text,
// and what does not fit in the third row is dropped.
int StatusMessage_SplitRows(const char* text, int rowWidth, char rows[3][256]) {
    int count = 0;
    const char* p = text ? text : "";
    for (int y = kRowTop; y < kRowLimit; y += kRowStep) {
        while (*p == ' ') ++p;
        int n = Font_CharsInWidth(kStatusFont, p, rowWidth);
        int drawn = n;
        if (static_cast<int>(std::strlen(p)) > n) {
            // Back to just after the last blank within the n characters (0 when none).
            int cut = n;
            while (cut > 0 && p[cut - 1] != ' ') --cut;
            // n is what the row consumes, trailing blanks included; drawn leaves those blanks out.
            n = cut;
            drawn = cut;
            while (drawn > 0 && p[drawn - 1] == ' ') --drawn;
        }
        // 255 characters and the closing zero fill a row of 256.
        drawn = std::min(drawn, 255);
        std::memcpy(rows[count], p, static_cast<size_t>(drawn));
        rows[count][drawn] = 0;
        ++count;
        p += n;
    }
    return count;
}

void ShowStatusMessage(const char* text, int wait) { ShowStatusMessageColor(text, wait, kStatusFrameColour); }

void ShowStatusMessageColor(const char* text, int wait, int colour) {
    DebugLog("%s", text ? text : "");
    const int w = gScreenWidth - 8;
    Canvas_FillRect(gCanvas, 4, 0, w, kStatusBoxHeight, kStatusFillColour);
    char rows[3][256];
    // Text starts at x 7 and keeps 7 pixels free on the right as well: a screen 640 wide leaves
    // 626.
    int count = StatusMessage_SplitRows(text, gScreenWidth - 14, rows);
    for (int i = 0; i < count; ++i)
        if (rows[i][0]) Font_DrawText(kStatusFont, rows[i], kTextX, kRowTop + i * kRowStep, kStatusTextColour);
    Canvas_DrawFrame(gCanvas, 4, 0, w, kStatusBoxHeight, colour);
    // Stays at 1 while the box waits for Enter, then drops to 0 whatever it was before.
    gOverlayPersist = 1;
    if (gD3DActive) Card_QueueCanvasCopy(4, 0, w, kStatusBoxHeight);
    else Screen_MarkDirty(4, 0, w, kStatusBoxHeight);
    if (wait) WaitForEnterKey();
    gOverlayPersist = 0;
}
