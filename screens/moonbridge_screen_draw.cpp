// The moonbridge travel page's panel: title, the shown destination with its runes and arrows,
// the three slots, the grid of known runes, the three buttons and the close field.
#include "render/card_pending.h"
#include "render/gui_text.h"
#include "render/string_files.h"
#include "screens/moonbridge_screen.h"
#include "screens/screen_text.h"

namespace {
constexpr int kPage = 29;
constexpr int kCommonPage = 6;
constexpr int kAreaPanel = 177;
constexpr int kAreaButtonLit = 178;
constexpr int kAreaSlot = 179;
constexpr int kAreaArrowLeft = 180;
constexpr int kAreaArrowRight = 181;
constexpr int kAreaClose = 182;
constexpr int kAreaHover = 27;  // page 6: the icon hover ring
// Rune icons: a row of columns 40 pixels apart, the placed look in the row below.
constexpr int kRuneSrcY = 520, kRunePlacedSrcY = 562, kRuneColumn = 40, kRuneSide = 38;
constexpr int kCell = 54;
constexpr int kFontTitle = 41, kFontName = 35, kFontButton = 34, kFontDimmed = 49;
constexpr int kFirstName = 8900;
constexpr int kButtonTexts[3] = {5263, 5264, 5265};

void Rune(int rune, int x, int y, bool placedLook) {
    if (rune < 0 || rune >= kMoonRunes) return;
    QRTZ_GUI_DrawArea(kPage, x, y, rune * kRuneColumn, placedLook ? kRunePlacedSrcY : kRuneSrcY, kRuneSide, kRuneSide);
}

// An area of the page that takes clicks: drawn lit while pointed at.
void Field(int area, int32_t code, int x, int y, bool drawAlways) {
    const GUIArea& a = gGUIAreas[area];
    if (drawAlways || gMoonbridgePage.hover == code) QRTZ_GUI_DrawAreaId(kPage, area, x, y);
    Mouse_AddField(code, x, y, a.width, a.height);
}
}  // namespace

void Moonbridge_Draw(int shown, int placedCount, const int* placed) {
    const GUIArea& panel = gGUIAreas[kAreaPanel];
    const int x0 = 640 - panel.width / 2, y0 = 512 - panel.height / 2, cx = 640;
    char text[kScreenTextBytes];
    QRTZ_GUI_DrawAreaId(kPage, kAreaPanel, x0, y0);
    ScreenText_Title(5066, text);
    ScreenText_Centred(kFontTitle, text, cx, y0 + 40);
    // The shown destination: its name, its runes and the arrows on either side.
    if (shown >= 0 && shown < kMoonbridgeDests) {
        ScreenText_Centred(kFontName, SysString(kFirstName + shown), cx, y0 + 84);
        for (int k = 0; k < kMoonSlots; ++k)
            Rune(gMoonbridgeDest[shown].runes[k], cx - 73 + kCell * k, y0 + 100, false);
    }
    Field(kAreaArrowLeft, kMoonFieldArrow, x0 + 60, y0 + 104, true);
    Field(kAreaArrowRight, kMoonFieldArrow + 1, x0 + panel.width - 90, y0 + 104, true);
    // The three slots with the placed runes.
    for (int k = 0; k < kMoonSlots; ++k) {
        const int x = cx - 80 + kCell * k, y = y0 + 160;
        QRTZ_GUI_DrawAreaId(kPage, kAreaSlot, x, y);
        if (placed && k < placedCount) Rune(placed[k], x + 7, y + 7, false);
    }
    // The known runes in a 3 x 3 grid: placed ones in their placed look, ringed.
    for (int rune = 0; rune < kMoonRunes; ++rune) {
        if (!(gMoonRunes[rune] & MOONRUNE_KNOWN)) continue;
        const int x = cx - 80 + kCell * (rune % 3), y = y0 + 236 + kCell * (rune / 3);
        if (gMoonRunes[rune] & MOONRUNE_PLACED) {
            Rune(rune, x + 7, y + 7, true);
            QRTZ_GUI_DrawAreaId(kCommonPage, kAreaHover, x + 1, y + 1);
        } else {
            Rune(rune, x + 7, y + 7, false);
            if (gMoonbridgePage.hover == kMoonFieldRune + rune)
                QRTZ_GUI_DrawAreaId(kCommonPage, kAreaHover, x + 1, y + 1);
            Mouse_AddField(kMoonFieldRune + rune, x, y, kCell, kCell);
        }
    }
    // The buttons: travel (dimmed until three runes are placed), clear, close.
    const GUIArea& lit = gGUIAreas[kAreaButtonLit];
    for (int i = 0; i < 3; ++i) {
        const int x = x0 + 45 + 145 * i, y = y0 + panel.height - 50;
        Field(kAreaButtonLit, kMoonFieldButton + i, x, y, false);
        ScreenText_Upper(kButtonTexts[i], text);
        const int font = i == 0 && placedCount < kMoonSlots ? kFontDimmed : kFontButton;
        ScreenText_Centred(font, text, x + lit.width / 2, y + 20);
    }
    Field(kAreaClose, kMoonFieldClose, x0 + panel.width - 40, y0 + 10, false);
}
