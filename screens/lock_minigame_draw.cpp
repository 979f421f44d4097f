// The lock and trap minigame's panel: texts, force bar, buttons, the pin row with its sweep
// and cover, the targets and the tool places; it registers the screen's mouse fields.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "render/card_draw.h"
#include "render/card_pending.h"
#include "render/gui_text.h"
#include "render/virtual_screen.h"
#include "screens/lock_minigame.h"
#include "screens/screen_text.h"
#include "shell/hud_state.h"

namespace {
// Draws the game's panel in virtual coordinates and registers a mouse field for each part that can
// be clicked at that moment. LockPick_Draw gets most of its state as arguments, but reads the
// pins, targets and sweep position from globals and the hover light from gHud.highlight, which the
// previous frame's mouse step wrote. It also advances the sweep, so it must be called once a
// frame, after the old fields have been cleared. The small helpers draw symbols, texts and
// rectangles and word the chance line.
constexpr int kPage = 24;
constexpr int kCommonPage = 6;
constexpr int kAreaPanel = 138;
constexpr int kAreaClose = 139;
constexpr int kAreaButtonLit = 140;
constexpr int kAreaForceBar = 141;
constexpr int kAreaTarget = 142;
constexpr int kAreaHover = 27;  // page 6: the icon hover ring
constexpr int kPanelX = 760;
constexpr int kSymbolSide = 38;
constexpr int kSymbolX0 = 406, kSymbolPitch = 40;
constexpr int kSymbolDark = 16, kSymbolLit = 56, kSymbolMatched = 96;
// The pins, the cover and the sweep bar all start here, so the bar's right edge lies over the pin
// that a click is tested against.
constexpr int kPinX = 812;
constexpr int kCellPitch = 54;
constexpr int kForceBarWidth = 155;
constexpr int kIconLast = 670;
constexpr uint32_t kSweepColour = 0x80E00000u;
// Fonts.
constexpr int kFontTitle = 41, kFontLabel = 33, kFontValue = 34, kFontStatus = 35, kFontMiddle = 31;

void Symbol(int symbol, int x, int y, int styleY) {
    if (symbol < 0 || symbol >= kLockSymbols) return;
    QRTZ_GUI_DrawArea(kPage, x, y, symbol * kSymbolPitch + kSymbolX0, styleY, kSymbolSide, kSymbolSide);
}

void Text(int font, int id, int x, int y) {
    char text[kScreenTextBytes];
    ScreenText_Title(id, text);
    GUIText_DrawWhite(font, text, x, y);
}

// The highlight word holds a flag for the group and the index in its low byte: 0x40001 lights the
// second target and no tool or button.
bool Lit(int32_t flag, int index) {
    const int32_t h = gHud.highlight;
    return (h & flag) && (h & 0xFF) == index;
}

// A black or coloured rectangle over virtual coordinates.
void Rect(int x, int y, int w, int h, uint32_t argb) {
    Card_DrawColourRect(static_cast<float>(GUI_ScaleX(x)), static_cast<float>(GUI_ScaleY(y)),
                        static_cast<float>(GUI_ScaleW(w)), static_cast<float>(GUI_ScaleY(h)), argb);
}

// The chance word with its figures: "<word> (d%/F%)".
void ChanceLine(int pick, int forceChance, int targets, char* out, int outBytes) {
    // A single target raises the shown figure by 40, so a pick chance of 45 reads 85 and takes the
    // word 5229. The caller's pick stays as it was. Figures above 99 keep the first word.
    int d = pick + (targets == 1 ? 40 : 0);
    int word = 5229;
    if (d < 1) {
        d = 1;
        word = 5232;
    } else if (d > 99) {
        d = 99;
    } else {
        word = d < 25 ? 5232 : d < 50 ? 5231 : d < 75 ? 5230 : 5229;
    }
    char name[kScreenTextBytes];
    ScreenText_Title(word, name);
    char figures[48];
    std::snprintf(figures, sizeof figures, " (%d%c%c%d%c)", d, '%', '/', forceChance, '%');
    const std::string line = std::string(name) + figures;
    std::snprintf(out, static_cast<size_t>(outBytes), "%s", line.c_str());
}
}  // namespace

void LockPick_Draw(int row, int kind, int level, int force, int pick, int forceChance, int jam, int targets,
                   float speed, int sweeping, int32_t countdown, int reveal, const int* tools, int selected) {
    const GUIArea& panel = gGUIAreas[kAreaPanel];
    // Centres the panel on virtual height 512: a panel 400 high starts at 312. The other heights
    // are offsets from m.
    const int m = 512 - panel.height / 2;
    const bool lock = kind == 0;
    char text[kScreenTextBytes];
    // 1-4. Panel, title, labels and values.
    QRTZ_GUI_DrawAreaId(kPage, kAreaPanel, kPanelX, m);
    ScreenText_Title(lock ? 5075 : 5076, text);
    ScreenText_Centred(kFontTitle, text, 944, m + 46);
    Text(kFontLabel, lock ? 5238 : 5111, 826, m + 90);
    Text(kFontLabel, 5112, 826, m + 108);
    Text(kFontLabel, 5113, 826, m + 126);
    Text(kFontLabel, 5228, 826, m + 144);
    Text(kFontValue, lock ? (jam == -1 ? 5077 : 5078) : 9800 + kind, 919, m + 90);
    std::snprintf(text, sizeof text, "%d", level);
    GUIText_DrawWhite(kFontValue, text, 919, m + 108);
    ChanceLine(pick, forceChance, targets, text, sizeof text);
    GUIText_DrawWhite(kFontValue, text, 919, m + 126);
    // 5. Force bar.
    if (force > 0) {
        const GUIArea& bar = gGUIAreas[kAreaForceBar];
        // A force of 40 fills 62 of 155. Force can pass 100, so the bar is capped, while the
        // figure below shows the full value.
        const int width = std::clamp(force * kForceBarWidth / 100, 1, kForceBarWidth);
        QRTZ_GUI_DrawArea(kPage, kPanelX + 156, m + 134, bar.srcX, bar.srcY, width, bar.height);
    }
    std::snprintf(text, sizeof text, "%d%c", force, '%');
    ScreenText_Centred(kFontValue, text, 993, m + 144);
    // 6. Buttons.
    const GUIArea& lit = gGUIAreas[kAreaButtonLit];
    for (int i = 0; i < 3; ++i) {
        const int y0 = m + 335 + 26 * i;
        const bool live = !(i < 2 && (sweeping || countdown != 0 || (lock && jam == -1)));
        // A dead button keeps its caption but gets no light and no field, so the mouse cannot
        // reach it.
        if (live) {
            if (Lit(kLockLightButton, i)) QRTZ_GUI_DrawAreaId(kPage, kAreaButtonLit, 985, y0);
            Mouse_AddField(kLockFieldButton + i, 985, y0, lit.width, lit.height);
        }
        ScreenText_Upper(i == 0 ? (lock ? 5079 : 5080) : i == 1 ? 5081 : 5083, text);
        ScreenText_Centred(kFontValue, text, 1038, y0 + 16);
    }
    // 7. Close box.
    const GUIArea& close = gGUIAreas[kAreaClose];
    if (gHud.highlight & kLockLightClose) QRTZ_GUI_DrawAreaId(kPage, kAreaClose, kPanelX + 324, m + 32);
    Mouse_AddField(kLockFieldClose, kPanelX + 324, m + 32, close.width, close.height);
    // 8. Status line.
    if (countdown != 0) {
        // Rounds up to whole seconds: 3000 shows 3, 2000 shows 2, and the last millisecond still
        // shows 1, never 0.
        std::snprintf(text, sizeof text, "%d", (countdown - 1) / 1000 + 1);
        ScreenText_Centred(kFontStatus, text, 851, m + 188);
        ScreenText_Centred(kFontStatus, text, 1046, m + 188);
        ScreenText_Title(5235, text);
    } else if (sweeping) {
        ScreenText_Title(5237, text);
        ScreenText_Centred(kFontStatus, text, 851, m + 188);
        ScreenText_Centred(kFontStatus, text, 1046, m + 188);
        ScreenText_Title(5236, text);
    } else {
        ScreenText_Title(5233, text);
    }
    ScreenText_Centred(kFontMiddle, text, 944, m + 188);
    // 9. The tool row's caption.
    ScreenText_Title(5234, text);
    ScreenText_Centred(kFontMiddle, text, 882, m + 342);
    // 10. Sweep and pin row.
    LockPick_AdvanceSweep(speed, sweeping);
    const int swept = static_cast<int>(std::trunc(gLockSweepPos));
    for (int p = 0; p < kLockPins; ++p) {
        const bool on = sweeping && p <= swept / kLockPinWidth;
        Symbol(gLockPinSymbol[p], kPinX + kLockPinWidth * p, m + 205, on ? kSymbolLit : kSymbolDark);
    }
    // 11. Cover before the sweep, the sweep bar while it runs.
    const int rowWidth = static_cast<int>(kLockSweepEnd);
    if (!sweeping) {
        // The cover is black and fades with the countdown, and the reveal chance thins it further.
        // With a reveal of 40 the alpha is 153 when idle, 25 at 1500 ms and 0 at 1200 ms. At 100
        // there is no cover at all.
        const int alpha = (countdown != 0 ? countdown * 255 / kLockCountdownMs : 255) - reveal * 255 / 100;
        if (alpha > 0) Rect(kPinX, m + 205, rowWidth, kSymbolSide, static_cast<uint32_t>(alpha) << 24);
    } else {
        Rect(kPinX, m + 205, std::clamp(swept, 1, rowWidth), kSymbolSide, kSweepColour);
    }
    // 12. Targets.
    const GUIArea& cell = gGUIAreas[kAreaTarget];
    for (int j = 0; j < targets && j < kLockTargetMax; ++j) {
        const int x = kPinX + kCellPitch * j, y = m + 259;
        const bool matched = (gLockTargets[j].flags & LOCKTARGET_MATCHED) != 0;
        QRTZ_GUI_DrawAreaId(kPage, kAreaTarget, x, y);
        Symbol(gLockTargets[j].symbol, x + 8, y + 8, matched && sweeping ? kSymbolMatched : kSymbolLit);
        // A matched target loses its field, and before the sweep no target has one, which agrees
        // with the checks in ClickTarget.
        if (sweeping && !matched) {
            if (Lit(kLockLightTarget, j)) QRTZ_GUI_DrawAreaId(kCommonPage, kAreaHover, x + 1, y + 1);
            Mouse_AddField(kLockFieldTarget + j, x, y, cell.width, cell.height);
        }
    }
    // 13. Tool places.
    for (int j = 0; j < kLockTools; ++j) {
        const int slot = tools ? tools[j] : -1;
        // The slots were found at the start of the run, but the item is read afresh, so a slot
        // emptied since then shows no tool.
        if (slot < 0 || slot >= kInventorySlots || row < 0 || row >= kPartySize) continue;
        const int32_t item = gPCData[row].inventory[slot].itemId;
        if (item == 0) continue;
        const int x = 804 + kCellPitch * j, y = m + 352;
        const int icon = Item_Def(item).iconId;
        QRTZ_GUI_DrawIcon(icon >= 0 && icon <= kIconLast ? icon : 0, x, y);
        if (selected == j) QRTZ_GUI_DrawAreaId(kCommonPage, kAreaHover, x + 1, y + 1);
        // Tools can be changed during the countdown but not in the sweep, so the mouse cannot
        // alter the speed of a running sweep.
        if (!sweeping) {
            if (Lit(kLockLightTool, j)) QRTZ_GUI_DrawAreaId(kCommonPage, kAreaHover, x + 1, y + 1);
            Mouse_AddField(kLockFieldTool + j, x, y, cell.width, cell.height);
        }
    }
    // 14. The hint of a single target.
    if (targets == 1) {
        Text(kFontValue, 5084, 886, m + 275);
        Text(kFontValue, 5085, 886, m + 300);
    }
}
