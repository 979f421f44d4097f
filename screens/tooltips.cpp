// The tooltip line store, its drawing, and the frame box of tooltips and message boxes.
#include "screens/tooltips.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "render/card_draw.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "shell/hud_state.h"
#include "shell/str_helpers.h"

// Holds the shared tooltip lines, measures them, places a box on the virtual screen and draws the
// frame and then the text. The Tip_ functions that append get their line from NextLine, which
// counts it as used. Tooltip_Show reads the store without emptying it, so a new tooltip has to
// start with Tip_Clear or the old lines come back. UI_DrawFrameBox also works without the store.
// UI_FrameBoxReach repeats its piece positions to find the area the art covers, so the two must be
// changed together.
char gTipLines[kTipLines][kTipLineBytes];
// Visible to other files, so the code here does not rely on its range: NextLine resets a negative
// count and Tooltip_Show caps a large one.
int32_t gTipLineCount = 0;
FrameBoxObserver gFrameBoxObserver = nullptr;

namespace {

constexpr int kTitleLineHeight = 24;
constexpr int kLineHeight = 16;
// The padding is split by kTextX and kTextY: 13 pixels left of the text and 29 right of the widest
// line, 25 above and 11 below.
constexpr int kBoxPadWidth = 42;
constexpr int kBoxPadHeight = 36;
constexpr int kTextX = 13, kTextY = 25;
constexpr int kScreenMargin = 8;
constexpr int kTipBoxStyle = 1;
constexpr uint32_t kWhite = 0xFFFFFF;

// Fonts by colour code 0..7: the title line's and the other lines'.
constexpr int kTitleFonts[8] = {38, 44, 38, 45, 46, 47, 48, 47};
// Codes 1 and 2 change a body line's font; code 0 and codes 3 to 7 share font 34.
constexpr int kBodyFonts[8] = {34, 36, 49, 34, 34, 34, 34, 34};

// The frame box: its page and areas.
constexpr int kFramePage = 11;
constexpr int kCornerTopLeft = 47, kCornerTopRight = 48, kCornerBottomLeft = 49, kCornerBottomRight = 50;
constexpr int kEdgeTop = 51, kEdgeBottom = 52, kEdgeLeft = 53, kEdgeRight = 54;
constexpr int kEndLeft = 164, kEndRight = 165, kOrnament = 166;
constexpr int kSmallCorners = 205;  // 205..208: top left, top right, bottom left, bottom right
constexpr int kOrnamentPiece = 114;
constexpr int kFillAlpha = 0xCC, kLightFillAlpha = 0x80;

// Hands out the next line and counts it at once, so the caller must write it, or text of an
// earlier tooltip shows through. Returns null when the store is full, and callers then drop their
// text.
char* NextLine() {
    if (gTipLineCount < 0) gTipLineCount = 0;
    if (gTipLineCount >= kTipLines) return nullptr;
    return gTipLines[gTipLineCount++];
}

int Clamp(int v, int low, int high) {
    if (v > high) v = high;
    // The low limit is applied last and wins when the limits cross. A box 1300 wide has a high
    // limit of 1280 - 8 - 1300 = -28, so it stays at 8 and runs off the right side instead.
    if (v < low) v = low;
    return v;
}

// Draws area `area` of the frame page at (x, y), cut to w x h of its size.
void DrawPiece(int area, int x, int y, int w, int h) {
    const GUIArea& a = gGUIAreas[area];
    // Cutting keeps the area's top left part and stops the copy from reaching into neighbouring
    // art on the page.
    if (w > a.width) w = a.width;
    if (h > a.height) h = a.height;
    if (w <= 0 || h <= 0) return;
    QRTZ_GUI_DrawArea(kFramePage, x, y, a.srcX, a.srcY, w, h);
}

// Tiles `area` from `from` over `length` pixels, across (horizontal) or down.
void TilePiece(int area, int x, int y, int length, bool across) {
    const GUIArea& a = gGUIAreas[area];
    const int step = across ? a.width : a.height;
    // A step of zero would keep the loop below from ending.
    if (step <= 0) return;
    for (int done = 0; done < length; done += step) {
        // The last tile is cut to what is left: a length of 100 with a 40-pixel tile draws 40, 40
        // and 20.
        const int left = length - done;
        if (across) DrawPiece(area, x + done, y, left, a.height);
        else DrawPiece(area, x, y + done, a.width, left);
    }
}

}  // namespace

void Tip_Clear() { gTipLineCount = 0; }

void Tip_Add(const char* text) {
    // A null text still uses up a line, which then shows as a gap.
    if (char* line = NextLine()) std::snprintf(line, kTipLineBytes, "%s", text ? text : "");
}

void Tip_AddF(const char* format, ...) {
    char* line = NextLine();
    if (!line) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, kTipLineBytes, format, args);
    va_end(args);
}

void Tip_AddText(int id, std::initializer_list<TextArg> args) {
    if (char* line = NextLine()) Text_Format(line, kTipLineBytes, SysString(id), args);
}

void Tip_AddCodedText(int code, int id, std::initializer_list<TextArg> args) {
    char* line = NextLine();
    if (!line) return;
    // The code takes the first byte, leaving room for 126 characters and the terminator.
    line[0] = static_cast<char>(code);
    Text_Format(line + 1, kTipLineBytes - 1, SysString(id), args);
}

int Tooltip_LineFont(int code, bool title) {
    if (code < 0 || code > 7) code = 0;
    return title ? kTitleFonts[code] : kBodyFonts[code];
}

int Tooltip_TierCode(int tier) {
    // Through kTitleFonts, tier 1 gets code 6 and font 48, tier 3 font 44, tier 4 font 45 and tier
    // 5 font 46. Other tiers, 2 among them, keep the plain title font 38.
    switch (tier) {
        case 1:
            return 6;
        case 3:
            return 1;
        case 4:
            return 3;
        case 5:
            return 4;
        default:
            return 0;
    }
}

void Tooltip_Place(int x, int y, int widest, int textHeight, int* outX, int* outY, int* outW, int* outH) {
    if (textHeight < kLineHeight) textHeight = kLineHeight;
    const int w = widest + kBoxPadWidth, h = textHeight + kBoxPadHeight;
    // A negative x is the right edge: -1260 with a width of 300 gives 1260 - 300 = 960. Zero still
    // counts as a left edge. The size must be known first, and the clamp follows so that it
    // applies to both forms.
    if (x < 0) x = -x - w;
    if (y < 0) y = -y - h;
    *outX = Clamp(x, kScreenMargin, kVirtualWidth - kScreenMargin - w);
    *outY = Clamp(y, kScreenMargin, kVirtualHeight - kScreenMargin - h);
    *outW = w;
    *outH = h;
}

void Tooltip_Show(int x, int y) {
    const int count = gTipLineCount < kTipLines ? gTipLineCount : kTipLines;
    char text[kTipLines][kTipLineBytes];
    int font[kTipLines], height[kTipLines];
    int widest = 0, textHeight = 0;
    for (int i = 0; i < count; ++i) {
        const char* line = gTipLines[i];
        int code = 0;
        if (line[0] >= 1 && line[0] <= 7) code = line[0], ++line;
        const size_t length = strnlen(line, kTipLineBytes - 1);
        // Works on a copy because the title casing changes the text in place. It runs before
        // measuring so that the width fits the text as drawn.
        std::memcpy(text[i], line, length);
        text[i][length] = '\0';
        Str_TitleCase(text[i]);
        font[i] = Tooltip_LineFont(code, i == 0);
        height[i] = i == 0 ? kTitleLineHeight : kLineHeight;
        // An empty line adds height but no width, so it works as a spacer.
        const int w = text[i][0] ? GUIText_Width(font[i], text[i]) : 0;
        if (w > widest) widest = w;
        textHeight += height[i];
    }
    if (widest <= 0) return;
    int bx = 0, by = 0, bw = 0, bh = 0;
    Tooltip_Place(x, y, widest, textHeight, &bx, &by, &bw, &bh);
    UI_DrawFrameBox(bx, by, bw, bh, kTipBoxStyle);
    int lineY = by + kTextY;
    for (int i = 0; i < count; ++i) {
        if (text[i][0]) GUIText_Draw(font[i], text[i], bx + kTextX, lineY, kWhite);
        lineY += height[i];
    }
}

FrameBoxReach UI_FrameBoxReach(int x, int y, int w, int h, int style) {
    FrameBoxReach r{x, y, x + w, y + h - 10};  // the fill
    // Widens the reach by the full size of an area placed at (ax, ay).
    auto take = [&r](int area, int ax, int ay) {
        r.x0 = std::min(r.x0, ax);
        r.y0 = std::min(r.y0, ay);
        r.x1 = std::max(r.x1, ax + gGUIAreas[area].width);
        r.y1 = std::max(r.y1, ay + gGUIAreas[area].height);
    };
    if (style == -1) {
        take(kSmallCorners, x, y);
        take(kSmallCorners + 3, x + w - 10, y + h - 20);
        return r;
    }
    // From here on the art starts 3 pixels left of the box and 4 above it, which is why the click
    // plate is built from the reach and not from w and h.
    take(kCornerTopLeft, x - 3, y - 4);
    take(kCornerBottomRight, x + w - 10, y + h - 20);
    if (style == 0) return r;
    take(kEndLeft, x - 9, y + h - 68);
    take(kEndRight, x + w - 58, y + h - 68);
    take(kOrnament, x - 9 + gGUIAreas[kEndLeft].width, y + h - gGUIAreas[kOrnament].height);
    return r;
}

int UI_FrameBoxPlate(int firstOwn, int nextField, int x, int y, int w, int h, int style) {
    const FrameBoxReach r = UI_FrameBoxReach(x, y, w, h, style);
    return MouseFields_TakeBox(firstOwn, nextField, static_cast<int>(kHudBoxPlate), r.x0, r.y0, r.x1 - r.x0,
                               r.y1 - r.y0);
}

void UI_DrawFrameBox(int x, int y, int w, int h, int style) {
    // Told before the texture test below, so it also hears of boxes drawn without their frame.
    if (gFrameBoxObserver) gFrameBoxObserver(x, y, w, h, style);
    const int alpha = style == -1 ? kLightFillAlpha : kFillAlpha;
    auto fill = [alpha](int rx, int ry, int rw, int rh) {
        if (rw <= 0 || rh <= 0) return;
        Card_DrawFilledRect(static_cast<float>(GUI_ScaleX(rx)), static_cast<float>(GUI_ScaleY(ry)),
                            static_cast<float>(GUI_ScaleW(rw)), static_cast<float>(GUI_ScaleY(rh)), 0, alpha);
    };
    // Three rectangles that meet without overlapping, since a translucent fill would be darker
    // where two cover each other. They leave the 10 x 10 corners open: a 200 x 100 box at (0, 0)
    // fills x 10..190 over y 0..90, and its sides over y 10..80.
    fill(x + 10, y, w - 20, h - 10);
    fill(x, y + 10, 10, h - 30);
    fill(x + w - 10, y + 10, 10, h - 30);
    // The frame page is resident from start-up; without it (a bare test set-up) the box
    // keeps its fill alone rather than warning every frame.
    if (!GUIPage_Texture(kFramePage)) return;
    if (style == -1) {
        QRTZ_GUI_DrawAreaId(kFramePage, kSmallCorners, x, y);
        QRTZ_GUI_DrawAreaId(kFramePage, kSmallCorners + 1, x + w - 10, y);
        QRTZ_GUI_DrawAreaId(kFramePage, kSmallCorners + 2, x, y + h - 20);
        QRTZ_GUI_DrawAreaId(kFramePage, kSmallCorners + 3, x + w - 10, y + h - 20);
        return;
    }
    // The top left corner's size is used for the edges at all four corners, so they meet cleanly
    // just when the corner areas are equal in size.
    const int cornerW = gGUIAreas[kCornerTopLeft].width, cornerH = gGUIAreas[kCornerTopLeft].height;
    const int left = x - 3, right = x + w - 10, top = y - 4, bottom = y + h - 20;
    TilePiece(kEdgeTop, left + cornerW, top, right - left - cornerW, true);
    // Lined up with the lower side of the corners, so an edge thinner than a corner still sits on
    // the outside.
    TilePiece(kEdgeBottom, left + cornerW, bottom + cornerH - gGUIAreas[kEdgeBottom].height,
              right - left - cornerW, true);
    TilePiece(kEdgeLeft, left, top + cornerH, bottom - top - cornerH, false);
    TilePiece(kEdgeRight, right + cornerW - gGUIAreas[kEdgeRight].width, top + cornerH, bottom - top - cornerH,
              false);
    QRTZ_GUI_DrawAreaId(kFramePage, kCornerTopLeft, left, top);
    QRTZ_GUI_DrawAreaId(kFramePage, kCornerTopRight, right, top);
    QRTZ_GUI_DrawAreaId(kFramePage, kCornerBottomLeft, left, bottom);
    QRTZ_GUI_DrawAreaId(kFramePage, kCornerBottomRight, right, bottom);
    if (style == 0) return;
    const int endLeft = x - 9, endRight = x + w - 58, endY = y + h - 68;
    const int ornamentFrom = endLeft + gGUIAreas[kEndLeft].width;
    const int ornamentY = y + h - gGUIAreas[kOrnament].height;
    // Over a span of 300 the copies start at 0, 114 and 228, and the last is cut to at most 72
    // pixels so that it ends at the right end piece.
    for (int at = ornamentFrom; at < endRight; at += kOrnamentPiece)
        DrawPiece(kOrnament, at, ornamentY, endRight - at, gGUIAreas[kOrnament].height);
    QRTZ_GUI_DrawAreaId(kFramePage, kEndLeft, endLeft, endY);
    QRTZ_GUI_DrawAreaId(kFramePage, kEndRight, endRight, endY);
}
