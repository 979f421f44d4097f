#include "tools/kit/gui_pages.h"

#include <algorithm>
#include <cmath>

#include "render/gui_page_tables.h"
#include "screens/action_bar_art.h"
#include "shell/keybind_page.h"
#include "shell/options_page.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {

const int8_t kGUIAreaDemoPage[216] = {
    0,  0,  0,  0,  0,  0,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  6,  6,  6,  7,  6,
    6,  8,  8,  9,  9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 10, 5,  11, 11, 11, 11, 11, 11, 11,
    11, 12, 12, 12, 12, 12, 12, 12, 13, 5,  5,  5,  5,  5,  5,  5,  5,  14, 14, 14, 14, 14, 14, 14, 14, 5,  5,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16, 16, 8,  8,  17, 17, 17, 17, 17, 17, 18, 18,
    18, 18, 18, 18, 18, 8,  8,  19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 23, 23, 24, 24, 24, 24, 24, 24, 25, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 15, 15, 15, 15,
    15, 15, 11, 11, 11, 11, 28, 28, 28, 28, 28, 28, 28, 28, 28, 29, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30,
    30, 31, 31, 31, 31, 31, 31, 31, 31, 31, 26, 26, 36, 5,  5,  5,  11, 11, 11, 11, 37, 35, 38, 38, 26, 14, 14,
};
static_assert(sizeof kGUIAreaDemoPage == kGUIAreaCount);

namespace {

constexpr uint32_t kKeyGreen = 0x00FF00;
constexpr int kAreaDialCell = 25;  // frame 0 of the dial grid

constexpr int kAreaFrameEndLeft = 164, kAreaFrameEndRight = 165, kAreaFrameOrnament = 166;  // page 11
constexpr int kAreaKeysFrame = 190;
// The status frame's bars (page 14).
constexpr int kAreaHealthBar = 72, kAreaManaBar = 73, kAreaXpBar = 76;
// The character sheet's attribute panel with points (drawn at the sheet's (20, 64)) and its
// buttons: rows 18 apart from the sheet's y 72, the minus at x 242 and the plus at x 302 of
// the sheet; each mark on a plate 2 below the row's top, level with the row's texts.
constexpr int kAreaAttrPanelPoints = 99, kAreaMinusLit = 113, kAreaPlusLit = 114;
constexpr int kMinusX = 242 - 20, kPlusX = 302 - 20, kAttrRowTop = 72 - 64, kAttrRowPitch = 18;
constexpr int kAttrButtonTop = 2, kAttrButtonH = 13;
// The race portraits of the creation page (page 12), in a row below its areas.
constexpr int kRaceIcons = 9;
constexpr int kRaceIconX = 2, kRaceIconY = 790, kRaceIconW = 70, kRaceIconH = 77, kRaceIconPitch = 72;
// The lock minigame's nine pin symbols on page 24, each in three looks (dark, lit, matched):
// the game cuts symbol s of a look at (kLockSymbolX0 + s x kLockSymbolPitch, its row's y).
constexpr int kLockSymbolX0 = 406, kLockSymbolPitch = 40, kLockSymbolSide = 38;
constexpr int kLockSymbolRows[3] = {16, 56, 96};

uint32_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}
int R(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
int B(uint32_t c) { return static_cast<int>(c & 255); }
uint32_t Mix(uint32_t a, uint32_t b, int t, int of) {
    return Rgb(R(a) + (R(b) - R(a)) * t / of, G(a) + (G(b) - G(a)) * t / of, B(a) + (B(b) - B(a)) * t / of);
}
// A colour of the wheel (hue 0..359), never the key green.
uint32_t Hue(int hue, int light) {
    hue %= 360;
    int x = 255 * (60 - std::abs(hue % 120 - 60)) / 60;
    int r = 0, g = 0, b = 0;
    if (hue < 60)
        r = 255, g = x;
    else if (hue < 120)
        r = x, g = 255;
    else if (hue < 180)
        g = 255, b = x;
    else if (hue < 240)
        g = x, b = 255;
    else if (hue < 300)
        r = x, b = 255;
    else
        r = 255, b = x;
    return Rgb(40 + r * light / 300, 40 + g * light / 300, 40 + b * light / 300);
}

struct Picture {
    int w, h;
    std::vector<uint32_t> px;  // 0xAARRGGBB
    Picture(int width, int height, uint32_t fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void Put(int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = argb;
    }
    // A bevelled panel: a vertical gradient, a lighter top-left and darker bottom-right edge.
    void Panel(int x, int y, int pw, int ph, uint32_t top, uint32_t bottom, int alpha) {
        const uint32_t a = static_cast<uint32_t>(alpha) << 24;
        const int edge = std::min({3, pw / 4, ph / 4});
        for (int j = 0; j < ph; ++j) {
            uint32_t c = Mix(top, bottom, j, std::max(1, ph - 1));
            for (int i = 0; i < pw; ++i) {
                uint32_t p = c;
                if (i < edge || j < edge)
                    p = Mix(c, 0xFFF0C8, 1, 2);
                else if (i >= pw - edge || j >= ph - edge)
                    p = Mix(c, 0x000000, 1, 2);
                Put(x + i, y + j, a | p);
            }
        }
    }
    void Disc(int cx, int cy, int radius, uint32_t argb) {
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i)
                if (i * i + j * j <= radius * radius) Put(cx + i, cy + j, argb);
    }
    // A symbol inside a square cell: 0 disc, 1 diamond, 2 cross, 3 triangle.
    void Symbol(int x, int y, int size, int kind, uint32_t argb) {
        const int c = size / 2, r = size / 3;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                const int dx = i - c, dy = j - c;
                bool in = false;
                switch (kind & 3) {
                    case 0:
                        in = dx * dx + dy * dy <= r * r;
                        break;
                    case 1:
                        in = std::abs(dx) + std::abs(dy) <= r;
                        break;
                    case 2:
                        in = (std::abs(dx) <= r / 3 && std::abs(dy) <= r) ||
                             (std::abs(dy) <= r / 3 && std::abs(dx) <= r);
                        break;
                    default:
                        in = dy >= -r && dy <= r && std::abs(dx) * 2 <= dy + r;
                        break;
                }
                if (in) Put(x + i, y + j, argb);
            }
    }
};

uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

}  // namespace

void GuiPageSize(int page, int* w, int* h) {
    *w = 64;
    *h = 64;
    auto cover = [&](int x1, int y1) {
        *w = std::max(*w, x1);
        *h = std::max(*h, y1);
    };
    for (int a = 0; a < kGUIAreaCount; ++a)
        if (kGUIAreaDemoPage[a] == page) {
            const GUIArea& r = gGUIAreas[a];
            bool whole = r.srcX == 0 && r.srcY == 0;
            cover(r.srcX + r.width + (whole ? 0 : 2), r.srcY + r.height + (whole ? 0 : 2));
        }
    if (page >= kGUIIconFirstPage && page < kGUIIconFirstPage + kGUIIconPages)
        cover(kGUIIconCell * kGUIIconColumns, kGUIIconCell * (kGUIIconsPerPage / kGUIIconColumns));
    if (page == kGUICooldownPage)
        cover(kGUICooldownCell * kGUICooldownColumns + 2,
              kGUICooldownCell * ((kGUICooldownFrames + kGUICooldownColumns - 1) / kGUICooldownColumns) + 2);
    if (page == 10) cover(614 + 37 * 11, 320 + 54 * 2);
    if (page == 12) cover(kRaceIconX + kRaceIconPitch * kRaceIcons, kRaceIconY + kRaceIconH + 2);
    if (page == 27) cover(2 + 36 * 14, 184 + 2 + 46 * 3);
    if (page == 24) cover(kLockSymbolX0 + kLockSymbolPitch * 9, kLockSymbolRows[2] + kLockSymbolSide + 2);
    if (page == 29) cover(400, 604);
    if (page == kHudButtonPage)
        for (const HudButtonArt* row : {kHudCardButtonArt, kHudTabButtonArt})
            for (int b = 0; b < kHudButtonsPerRow; ++b)
                cover(row[b].srcX + kHudButtonUnlitShift + kHudButtonSide + 2, row[b].srcY + kHudButtonSide + 2);
    if (page >= 32 && page <= 38) cover(1280, 1024);
    if (page == 37) cover(1920, 1080);
}

namespace {

void IconCells(Picture& p, int page) {
    const int first = (page - kGUIIconFirstPage) * kGUIIconsPerPage;
    for (int c = 0; c < kGUIIconsPerPage; ++c) {
        const int id = first + c;
        const int x = 2 + kGUIIconCell * (c % kGUIIconColumns), y = 2 + kGUIIconCell * (c / kGUIIconColumns);
        const uint32_t base = Hue(id * 137, 200);
        p.Panel(x, y, kGUIIconSize, kGUIIconSize, Mix(base, 0xFFFFFF, 1, 3), Mix(base, 0x000000, 1, 2), 255);
        p.Symbol(x + 6, y + 6, kGUIIconSize - 12, id / 7, 0xFF000000u | Mix(base, 0xFFFFE0, 3, 4));
    }
}

void CooldownCells(Picture& p) {
    for (int f = 0; f < kGUICooldownFrames; ++f) {
        const int x = 2 + kGUICooldownCell * (f % kGUICooldownColumns);
        const int y = 2 + kGUICooldownCell * (f / kGUICooldownColumns);
        // Frame 0 (a full cooldown) covers the whole dial; the cover shrinks clockwise.
        const double covered = (kGUICooldownFrames - f) / static_cast<double>(kGUICooldownFrames);
        for (int j = 0; j < 44; ++j)
            for (int i = 0; i < 44; ++i) {
                const double dx = i - 21.5, dy = j - 21.5;
                double turn = std::atan2(dx, -dy) / (2 * 3.14159265358979);
                if (turn < 0) turn += 1;
                if (dx * dx + dy * dy <= 22.0 * 22.0 && turn <= covered) p.Put(x + i, y + j, 0xFF181410u);
            }
    }
}

void SmallIconGrid(Picture& p, int x0, int y0, int pitchX, int pitchY, int columns, int count, int size, int seed) {
    for (int n = 0; n < count; ++n) {
        const int x = x0 + pitchX * (n % columns), y = y0 + pitchY * (n / columns);
        const uint32_t base = Hue(seed + n * 97, 180);
        p.Panel(x, y, size, size, Mix(base, 0xFFFFFF, 1, 3), Mix(base, 0x000000, 1, 2), 255);
        p.Symbol(x + 4, y + 4, size - 8, n, 0xFFFFF8E0u);
    }
}

// The creation page's race/sex portraits in choice order: a head and shoulders on a panel of
// the race's colour.
void RaceIcons(Picture& p) {
    static const uint32_t kSkin[kRaceIcons] = {0xBE9678, 0xC8A087, 0xD2BEA0, 0xD7C3AA, 0xB48264,
                                               0x968C82, 0x788C64, 0x8C78A0, 0x6EA08C};
    for (int c = 0; c < kRaceIcons; ++c) {
        const int x = kRaceIconX + kRaceIconPitch * c;
        const uint32_t back = Hue(c * 40 + 20, 90);
        p.Panel(x, kRaceIconY, kRaceIconW, kRaceIconH, Mix(back, 0xFFFFFF, 1, 4), Mix(back, 0x000000, 1, 2), 255);
        p.Disc(x + kRaceIconW / 2, kRaceIconY + 30, 14, 0xFF000000u | kSkin[c]);
        p.Panel(x + 15, kRaceIconY + 48, kRaceIconW - 30, 24, kSkin[c], Mix(kSkin[c], 0x000000, 1, 3), 255);
    }
}

// Nine symbols told apart by shape and colour; the dark look dim, the lit look bright, the
// matched look on a green plate.
// The HUD buttons of the action bar (page 5): each a bevelled plate with its own symbol, lit
// in bronze and gold, unlit 246 pixels to the right in dark slate. Cards show discs and
// diamonds, tabs crosses and triangles, each in its own colour.
void HudButtonArtwork(Picture& p) {
    for (int tabs = 0; tabs < 2; ++tabs) {
        const HudButtonArt* row = tabs ? kHudTabButtonArt : kHudCardButtonArt;
        for (int b = 0; b < kHudButtonsPerRow; ++b) {
            const uint32_t mark = 0xFF000000u | Hue(b * 60 + tabs * 30, 255);
            for (int lit = 1; lit >= 0; --lit) {
                const int x = row[b].srcX + (lit ? 0 : kHudButtonUnlitShift), y = row[b].srcY;
                if (lit)
                    p.Panel(x, y, kHudButtonSide, kHudButtonSide, 0xD8A850, 0x705020, 255);
                else
                    p.Panel(x, y, kHudButtonSide, kHudButtonSide, 0x505868, 0x202630, 255);
                p.Symbol(x + 6, y + 6, kHudButtonSide - 12, tabs * 2 + b % 2, lit ? mark : Mix(mark, 0, 1, 2) | 0xFF000000u);
            }
        }
    }
}

void LockSymbols(Picture& p) {
    static const uint32_t kBack[3] = {0x1C1610, 0x4A3C28, 0x1E5A1E};
    for (int look = 0; look < 3; ++look)
        for (int s = 0; s < 9; ++s) {
            const int x = kLockSymbolX0 + kLockSymbolPitch * s, y = kLockSymbolRows[look];
            const uint32_t hue = Hue(s * 40, 220);
            p.Panel(x, y, kLockSymbolSide, kLockSymbolSide, Mix(kBack[look], 0xFFFFFF, 1, 6), kBack[look], 255);
            const uint32_t ink = look == 0 ? Mix(hue, 0x000000, 1, 2) : Mix(hue, 0xFFFFFF, look, 4);
            p.Symbol(x + 4, y + 4, kLockSymbolSide - 8, s, 0xFF000000u | ink);
            // A second mark for the symbols whose shape repeats: one dot, or two.
            for (int d = 0; d < s / 4; ++d) p.Disc(x + 8 + 22 * d, y + 8, 3, 0xFF000000u | ink);
        }
}

// The compass panel (page 19): a round window cut out of it for the automap drawn beneath,
// with a bronze rim.
constexpr int kMiniMapPanelArea = 115;
constexpr int kMiniMapInset = 8, kMiniMapSide = 150;  // as the panel's drawer places the map
void MiniMapPanelArt(Picture& p) {
    const GUIArea& r = gGUIAreas[kMiniMapPanelArea];
    const int radius = kMiniMapSide / 2;
    const int cx = r.srcX + kMiniMapInset + radius, cy = r.srcY + kMiniMapInset + radius;
    for (int j = -radius - 3; j <= radius + 3; ++j)
        for (int i = -radius - 3; i <= radius + 3; ++i) {
            const int d = i * i + j * j;
            if (d <= radius * radius)
                p.Put(cx + i, cy + j, 0x00000000u);
            else if (d <= (radius + 3) * (radius + 3))
                p.Put(cx + i, cy + j, 0xFFB08040u);
        }
    // The three buttons at rest (their lit art is areas 116 to 118): zoom out, zoom in, map.
    for (int b = 0; b < 3; ++b) {
        const GUIArea& lit = gGUIAreas[kMiniMapPanelArea + 1 + b];
        const int x = r.srcX + lit.xOffset, y = r.srcY + lit.yOffset;
        p.Panel(x, y, lit.width, lit.height, 0x9A7850, 0x3C2A18, 255);
        static constexpr int kMarks[3] = {0, 2, 1};  // a dot, a cross, a diamond
        p.Symbol(x + 4, y + 4, lit.width - 8, kMarks[b], 0xFFF0E0C0u);
    }
}

// An arrow plate pointing up or down: a bronze plate (gold when lit) with a light triangle.
void UpDownArrow(Picture& p, int x, int y, int w, int h, bool down, bool lit) {
    p.Panel(x, y, w, h, lit ? 0xFFE9A0 : 0x9A7850, lit ? 0xB07818 : 0x3C2A18, 255);
    const int cx = x + w / 2, cy = y + h / 2, half = std::min(w, h) / 3;
    for (int j = -half; j <= half; ++j) {
        const int row = down ? half - j : j + half;  // the triangle widens away from its point
        for (int i = -row / 2; i <= row / 2; ++i) p.Put(cx + i, cy + j, 0xFFFFF0D0u);
    }
}

// A close box: a plate with a light cross.
void CloseBox(Picture& p, int x, int y, int w, int h, bool lit) {
    p.Panel(x, y, w, h, lit ? 0xFFE9A0 : 0x9A7850, lit ? 0xB07818 : 0x3C2A18, 255);
    for (int d = 4; d < std::min(w, h) - 4; ++d) {
        p.Put(x + d, y + d, 0xFFFFF0D0u);
        p.Put(x + w - 1 - d, y + d, 0xFFFFF0D0u);
    }
}

// The talk window (page 16): the scroll arrows and the close box at rest painted into the
// panel where their lit art lies over them, and the lit art itself.
constexpr int kAreaTalkPanel = 92, kAreaTalkClose = 93, kAreaTalkArrowUp = 96, kAreaTalkArrowDown = 97;
void TalkPanelArt(Picture& p) {
    const GUIArea& panel = gGUIAreas[kAreaTalkPanel];
    for (int area : {kAreaTalkArrowUp, kAreaTalkArrowDown}) {
        const GUIArea& r = gGUIAreas[area];
        const bool down = area == kAreaTalkArrowDown;
        UpDownArrow(p, panel.srcX + r.xOffset, panel.srcY + r.yOffset, r.width, r.height, down, false);
        UpDownArrow(p, r.srcX, r.srcY, r.width, r.height, down, true);
    }
    const GUIArea& close = gGUIAreas[kAreaTalkClose];
    CloseBox(p, panel.srcX + close.xOffset, panel.srcY + close.yOffset, close.width, close.height, false);
    CloseBox(p, close.srcX, close.srcY, close.width, close.height, true);
}

// The lock and trap minigame's panel (page 24): its three buttons and its close box at rest,
// where the screen lays their lit art (areas 140 and 139) over them.
constexpr int kAreaLockPanel = 138, kAreaLockClose = 139, kAreaLockButtonLit = 140;
constexpr int kLockButtonDX = 985 - 760, kLockButtonDY = 335, kLockButtonStep = 26;  // from the panel's corner
constexpr int kLockCloseDX = 324, kLockCloseDY = 32;
constexpr int kAreaLockForceBar = 141, kLockForceDX = 156, kLockForceDY = 134;
void LockPanelArt(Picture& p) {
    const GUIArea& panel = gGUIAreas[kAreaLockPanel];
    const GUIArea& button = gGUIAreas[kAreaLockButtonLit];
    for (int i = 0; i < 3; ++i)
        p.Panel(panel.srcX + kLockButtonDX, panel.srcY + kLockButtonDY + kLockButtonStep * i, button.width,
                button.height, 0x7A6040, 0x3C2A18, 255);
    // The force bar's empty track, which the bar fills as the lock gives.
    const GUIArea& bar = gGUIAreas[kAreaLockForceBar];
    p.Panel(panel.srcX + kLockForceDX, panel.srcY + kLockForceDY, bar.width, bar.height, 0x100806, 0x281810, 255);
    const GUIArea& close = gGUIAreas[kAreaLockClose];
    CloseBox(p, panel.srcX + kLockCloseDX, panel.srcY + kLockCloseDY, close.width, close.height, false);
    CloseBox(p, close.srcX, close.srcY, close.width, close.height, true);
}

// The save list (page 28): its scroll arrows at rest and lit, the thumb, an entry's frame
// (a rim around a clear middle, so the selected entry's gold shows through) and that gold.
constexpr int kAreaSaveUp = 170, kAreaSaveDown = 171, kAreaSaveThumb = 172, kAreaSaveUpLit = 173,
              kAreaSaveDownLit = 174, kAreaSaveSelected = 175, kAreaSaveEntry = 176;
void SaveListArt(Picture& p) {
    for (int area : {kAreaSaveUp, kAreaSaveDown, kAreaSaveUpLit, kAreaSaveDownLit}) {
        const GUIArea& r = gGUIAreas[area];
        const bool down = area == kAreaSaveDown || area == kAreaSaveDownLit;
        UpDownArrow(p, r.srcX, r.srcY, r.width, r.height, down, area >= kAreaSaveUpLit);
    }
    const GUIArea& thumb = gGUIAreas[kAreaSaveThumb];
    p.Panel(thumb.srcX, thumb.srcY, thumb.width, thumb.height, 0x6A5438, 0x3C2A18, 255);
    for (int k = -1; k <= 1; ++k)
        for (int i = 8; i < thumb.width - 8; ++i) p.Put(thumb.srcX + i, thumb.srcY + thumb.height / 2 + 4 * k, 0xFFC8B090u);
    const GUIArea& selected = gGUIAreas[kAreaSaveSelected];
    p.Panel(selected.srcX, selected.srcY, selected.width, selected.height, 0x8A6A20, 0x4A3410, 0xE0);
    const GUIArea& entry = gGUIAreas[kAreaSaveEntry];
    for (int j = 0; j < entry.height; ++j)
        for (int i = 0; i < entry.width; ++i) {
            const bool rim = i < 3 || j < 3 || i >= entry.width - 3 || j >= entry.height - 3;
            p.Put(entry.srcX + i, entry.srcY + j, rim ? 0xFF9A7850u : 0x30000000u);
        }
}

// The map card (page 21): its frame with a clear square where the card's automap window,
// drawn beneath the frame, shows through, inside a bronze rim.
constexpr int kMapCardArea = 127;
constexpr int kMapWindowDX = 40 - 16, kMapWindowDY = 221 - 152, kMapWindowSide = 512;  // as the map card places it
void MapCardArt(Picture& p) {
    const GUIArea& r = gGUIAreas[kMapCardArea];
    const int x0 = r.srcX + kMapWindowDX, y0 = r.srcY + kMapWindowDY;
    for (int j = -3; j < kMapWindowSide + 3; ++j)
        for (int i = -3; i < kMapWindowSide + 3; ++i) {
            const bool inside = i >= 0 && j >= 0 && i < kMapWindowSide && j < kMapWindowSide;
            p.Put(x0 + i, y0 + j, inside ? 0x00000000u : 0xFFB08040u);
        }
}

// The automap icons (page 20): the viewer's arrow pointing up (heading 0), then one mark per
// kind of thing.
constexpr int kAutomapIconPage = 20;
void AutomapIconArt(Picture& p) {
    struct Icon {
        int area, kind;
        uint32_t argb;
    };
    static constexpr Icon kIcons[] = {{120, 3, 0xFFFFF0A0u}, {121, 1, 0xFFFF60FFu}, {122, 0, 0xFFE03020u},
                                      {123, 1, 0xFFF0D020u}, {124, 0, 0xFF30D040u}, {125, 2, 0xFF40A0FFu},
                                      {126, 0, 0xFF60F0F0u}};
    for (const Icon& icon : kIcons) {
        const GUIArea& r = gGUIAreas[icon.area];
        p.Symbol(r.srcX, r.srcY, r.width, icon.kind, icon.argb);
    }
}

// An attribute row's minus or plus inside its button's cell (w wide, hanging from the row's
// top): a plate beside the row's texts with the mark. The plate is flat inside a thin dark
// rim: at this size a bevel's light edges would read as strokes of the mark.
void AttributeButton(Picture& p, int x, int y, int w, bool plus, bool lit) {
    const uint32_t face = lit ? 0xFFE0B050u : 0xFF6A5034u, rim = lit ? 0xFF8A6018u : 0xFF2A1C10u;
    for (int j = 0; j < kAttrButtonH; ++j)
        for (int i = 0; i < w; ++i) {
            const bool edge = i == 0 || j == 0 || i == w - 1 || j == kAttrButtonH - 1;
            p.Put(x + i, y + kAttrButtonTop + j, edge ? rim : face);
        }
    const uint32_t ink = lit ? 0xFF3A2408u : 0xFFFFF0D0u;
    const int cx = x + w / 2, cy = y + kAttrButtonTop + kAttrButtonH / 2;
    for (int i = -4; i <= 4; ++i) {
        p.Put(cx + i, cy, ink);
        p.Put(cx + i, cy - 1, ink);
        if (plus) {
            p.Put(cx, cy + i, ink);
            p.Put(cx - 1, cy + i, ink);
        }
    }
}

// The close buttons that light only while pointed at: each lit image (its offset from the
// page's corner) with the backdrop it lies on, which carries the button at rest.
// The arrows of the loot bag and the quantity popup are drawn the same way.
enum ButtonMark { kMarkClose, kMarkUp, kMarkDown };
struct CloseButtonArt {
    int lit, backdrop;
    ButtonMark mark;
};
constexpr int kAreaMerchantLeaveLit = 82, kAreaMerchantLeave = 83;
constexpr CloseButtonArt kCloseButtons[] = {
    {8, 6, kMarkClose},     {29, 28, kMarkClose},   {31, 30, kMarkClose},   {40, 39, kMarkClose},
    {101, 100, kMarkClose}, {128, 127, kMarkClose}, {130, 129, kMarkClose}, {102, 100, kMarkUp},
    {103, 100, kMarkDown},  {107, 106, kMarkDown},  {108, 106, kMarkUp},
};

// A cross, or an arrow up or down, on a button's plate.
void CloseMark(Picture& p, int x, int y, int w, int h, bool lit, ButtonMark mark = kMarkClose) {
    const uint32_t ink = lit ? 0xFF3A2408u : 0xFFFFF0D0u;
    const int side = std::min(w, h);
    if (mark != kMarkClose) {
        const int cx = x + w / 2, half = side / 3;
        for (int j = 0; j <= half; ++j)
            for (int i = -j; i <= j; ++i)
                p.Put(cx + i, y + h / 2 + (mark == kMarkUp ? j - half / 2 : half / 2 - j), ink);
        return;
    }
    for (int i = 3; i < side - 3; ++i) {
        p.Put(x + i, y + i, ink);
        p.Put(x + w - 1 - i, y + i, ink);
    }
}

void CloseButtons(Picture& p, int page) {
    for (const CloseButtonArt& c : kCloseButtons) {
        if (kGUIAreaDemoPage[c.lit] != page) continue;
        const GUIArea& lit = gGUIAreas[c.lit];
        const GUIArea& back = gGUIAreas[c.backdrop];
        const int x = back.srcX + lit.xOffset, y = back.srcY + lit.yOffset;
        p.Panel(x, y, lit.width, lit.height, 0x9A7850, 0x3C2A18, 255);
        CloseMark(p, x, y, lit.width, lit.height, false, c.mark);
        p.Panel(lit.srcX, lit.srcY, lit.width, lit.height, 0xFFE9A0, 0xB07818, 255);
        CloseMark(p, lit.srcX, lit.srcY, lit.width, lit.height, true, c.mark);
    }
    // The merchant's leave button has its own image at rest.
    if (page == kGUIAreaDemoPage[kAreaMerchantLeaveLit])
        for (int area : {kAreaMerchantLeaveLit, kAreaMerchantLeave}) {
            const GUIArea& r = gGUIAreas[area];
            CloseMark(p, r.srcX, r.srcY, r.width, r.height, area == kAreaMerchantLeaveLit);
        }
}

// An arrow button: a small bronze plate with a triangle pointing left or right.
void ArrowButton(Picture& p, int x, int y, int w, int h, bool right, bool pressed) {
    p.Panel(x, y, w, h, pressed ? 0xFFE9A0 : 0x9A7850, pressed ? 0xB07818 : 0x3C2A18, 255);
    const int cy = h / 2, half = h / 3;
    for (int j = -half; j <= half; ++j) {
        const int len = (half - std::abs(j)) * 3 / 2;
        for (int i = 0; i <= len; ++i) {
            const int px = right ? x + w / 2 - 3 + i : x + w / 2 + 3 - i;
            p.Put(px, y + cy + j, 0xFFFFF0D0u);
        }
    }
}

// The page buttons of the spellbook, the merchant page and the quest log, at rest and lit:
// an arrow back (left) or forward (right).
void PageButtons(Picture& p, int page) {
    static constexpr int kBack[] = {34, 36, 84, 86, 131, 133}, kForward[] = {35, 37, 85, 87, 132, 134};
    for (int right = 0; right < 2; ++right)
        for (int area : right ? kForward : kBack) {
            if (kGUIAreaDemoPage[area] != page) continue;
            const GUIArea& r = gGUIAreas[area];
            const bool lit = area == 36 || area == 37 || area == 86 || area == 87 || area == 133 || area == 134;
            ArrowButton(p, r.srcX, r.srcY, r.width, r.height, right != 0, lit);
        }
}

// A word lettered across the middle of area r, `th` rows high, its ink shading from `top`
// to `bottom` colour (0xRRGGBB) down the letters.
void Lettering(Picture& p, const GUIArea& r, const char* word, int th, uint32_t top, uint32_t bottom) {
    std::string error;
    int tw = 0;
    std::vector<uint8_t> ink = TextCoverage(word, th, &tw, &error);
    const int tx = r.srcX + (r.width - tw) / 2, ty = r.srcY + (r.height - th) / 2;
    for (int j = 0; j < th && !ink.empty(); ++j)
        for (int i = 0; i < tw; ++i) {
            const int cov = ink[static_cast<size_t>(j) * static_cast<size_t>(tw) + static_cast<size_t>(i)];
            if (cov == 0) continue;
            const uint32_t under = p.px[static_cast<size_t>(ty + j) * p.w + tx + i];
            p.Put(tx + i, ty + j, (under & 0xFF000000u) | Mix(under & 0xFFFFFFu, Mix(top, bottom, j, th), cov, 255));
        }
}

// The network front end's pages set white headings and lists on rows from y 254 down and
// their join and host buttons left of x 906: their moon stands in the sky above and right
// of them.
constexpr int kFrontEndMoonX = 1120, kFrontEndMoonY = 110;

constexpr int kAreaRepair = 88, kAreaRepairLit = 158;
constexpr int kAreaButtonRing = 46;  // page 5: laid over an open or hovered HUD button
// The box of the prompts laid over a screen's rows (a key to bind, a save's tag, a hero's
// name), the inventory tab, which may stand over the compass panel, and the boxes the HUD
// draws over the tabs and cards (the talk panel, the loot bag, the quantity popup, the quest
// popup and trait choice): opaque, so that nothing beneath reads through them.
constexpr int kAreaPromptBox = 62, kAreaInventoryTab = 6;
constexpr int kAreaLootBag = 100, kAreaQuantityPopup = 106, kAreaQuestPopup = 136;
constexpr bool OpaqueArea(int area) {
    return area == kAreaPromptBox || area == kAreaInventoryTab || area == kAreaTalkPanel || area == kAreaLootBag ||
           area == kAreaQuantityPopup || area == kAreaQuestPopup;
}

// The lit caption button (a pointed-at button, the main menu's lit row, areas 152 to 157 on one
// picture), whose caption the gold lit font (38) writes: a dark ember plate inside a bright
// gold rim, so that the gold letters read on it and the rim lights the button.
constexpr int kAreaButtonLit = 152, kAreaButtonLitLast = 157;
constexpr uint32_t kLitPlateTop = 0x6A3414, kLitPlateBottom = 0x2A1206;
constexpr uint32_t kLitRimOuter = 0xFFE9A0, kLitRimInner = 0xD89A30;
constexpr int kLitRim = 3;

void LitButtonPlate(Picture& p, const GUIArea& r) {
    for (int j = 0; j < r.height; ++j) {
        const uint32_t plate = Mix(kLitPlateTop, kLitPlateBottom, j, std::max(1, r.height - 1));
        for (int i = 0; i < r.width; ++i) {
            const int edge = std::min({i, j, r.width - 1 - i, r.height - 1 - j});
            const uint32_t c = edge >= kLitRim ? plate : Mix(kLitRimOuter, kLitRimInner, edge, kLitRim - 1);
            p.Put(r.srcX + i, r.srcY + j, 0xFF000000u | c);
        }
    }
}

// The colour scheme of an area: panels dark and translucent, small pieces bronze, lit
// pieces gold.
void AreaArt(Picture& p, int page, int area) {
    const GUIArea& r = gGUIAreas[area];
    // Whole-screen pictures only: the settings frame and the action bar are as wide but panels.
    const bool whole = r.width >= 1280 && r.height >= 1024;
    if (whole) {
        std::vector<uint32_t> sky =
            BackdropPixels(r.width, r.height, Hue(page * 53 + 200, 140), static_cast<uint32_t>(area));
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i)
                p.Put(r.srcX + i, r.srcY + j, 0xFF000000u | sky[static_cast<size_t>(j) * r.width + i]);
        return;
    }
    if (area == kAreaFrameEndLeft || area == kAreaFrameEndRight || area == kAreaFrameOrnament) {
        // The frame box's bottom ornaments lie over the box: clear but for a bronze rail along
        // their bottom and, on the end pieces, a bead, so that the box's text shows through.
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) {
                const bool rail = j >= r.height - 8 && j < r.height - 4;
                p.Put(r.srcX + i, r.srcY + j, rail ? 0xFF9A7850u : 0x00000000u);
            }
        if (area != kAreaFrameOrnament) p.Disc(r.srcX + r.width / 2, r.srcY + r.height - 6, 5, 0xFFD8B048u);
        return;
    }
    if (area >= kAreaButtonLit && area <= kAreaButtonLitLast) {
        LitButtonPlate(p, r);
        return;
    }
    const bool lit = area == 158 || area == 199 || area == 105 || area == 110 ||
                     area == 36 || area == 37 || area == 86 || area == 87 || area == 133 || area == 134 ||
                     (area >= 116 && area <= 118) || area == 140 || area == 178;
    const bool large = r.width * r.height >= 200 * 100;
    const uint32_t tint = Hue(page * 71 + area * 13, 90);
    if (large)
        p.Panel(r.srcX, r.srcY, r.width, r.height, Mix(0x302418, tint, 1, 4), Mix(0x0C0A08, tint, 1, 8),
                OpaqueArea(area) ? 0xFF : 0xD8);
    else if (lit)
        p.Panel(r.srcX, r.srcY, r.width, r.height, 0xFFE9A0, 0xB07818, 255);
    else
        p.Panel(r.srcX, r.srcY, r.width, r.height, Mix(0x9A7850, tint, 1, 5), Mix(0x3C2A18, tint, 1, 6), 255);
    if (area == 213) {  // the menu title: a banner with a crest and the game's name
        p.Panel(r.srcX, r.srcY, r.width, r.height, 0x6A1A14, 0x2A0806, 0xF0);
        const int crest = r.height / 4;
        for (int side : {-1, 1}) {
            const int cx = r.srcX + r.width / 2 + side * (r.width / 2 - crest - 16);
            p.Disc(cx, r.srcY + r.height / 2, crest, 0xFFD8B048u);
            p.Symbol(cx - crest / 2 - 2, r.srcY + r.height / 2 - crest / 2 - 2, crest + 4, 1, 0xFF6A1A14u);
        }
        Lettering(p, r, "VORNAK", r.height * 3 / 5, 0xFFE8A0, 0xC08830);
    }
    if (area == kAreaRepair || area == kAreaRepairLit) {  // the merchant's repair button
        const uint32_t ink = area == kAreaRepairLit ? 0x3A2408 : 0xFFF0D0;
        Lettering(p, r, "Repair", r.height / 2, ink, ink);
    }
    // Icon overlays: a ring over the icon, clear inside (the selection's and an open or
    // hovered HUD button's gold, the hover's white).
    if (area == 26 || area == 27 || area == kAreaButtonRing) {
        const uint32_t ring = area == 27 ? 0xFFFFFFE0u : 0xFFF0C040u;
        const int thick = area == 27 ? 2 : 3;
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) {
                const bool edge = i < thick || j < thick || i >= r.width - thick || j >= r.height - thick;
                p.Put(r.srcX + i, r.srcY + j, edge ? ring : (area == 27 ? 0x30FFFFFFu : 0u));
            }
    }
    if (area == 141)  // the lock's force bar: a deep red fill its white percentage reads on
        p.Panel(r.srcX, r.srcY, r.width, r.height, 0xA02818, 0x500C06, 255);
    // The status frame's bars, told apart by colour: health red, mana blue, experience gold.
    if (area == kAreaHealthBar) p.Panel(r.srcX, r.srcY, r.width, r.height, 0xE84838, 0x901C14, 255);
    if (area == kAreaManaBar) p.Panel(r.srcX, r.srcY, r.width, r.height, 0x4C7CF0, 0x1C3490, 255);
    if (area == kAreaXpBar) p.Panel(r.srcX, r.srcY, r.width, r.height, 0xF0D060, 0x8C6C18, 255);
    // The attribute rows' minus and plus: at rest on the panel with points, lit on their own.
    if (area == kAreaAttrPanelPoints)
        for (int k = 0; k < 6; ++k)
            for (int plus = 0; plus < 2; ++plus) {
                const GUIArea& lit = gGUIAreas[plus ? kAreaPlusLit : kAreaMinusLit];
                AttributeButton(p, r.srcX + (plus ? kPlusX : kMinusX), r.srcY + kAttrRowTop + kAttrRowPitch * k,
                                lit.width, plus != 0, false);
            }
    if (area == kAreaMinusLit || area == kAreaPlusLit) {
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) p.Put(r.srcX + i, r.srcY + j, 0u);
        AttributeButton(p, r.srcX, r.srcY, r.width, area == kAreaPlusLit, true);
    }
    if (area == 22 || area == 23) {  // the bar frame and its fill
        if (area == 23)
            p.Panel(r.srcX, r.srcY, r.width, r.height, 0xE04030, 0x801810, 255);
        else
            p.Panel(r.srcX, r.srcY, r.width, r.height, 0x504030, 0x201810, 0xE0);
    }
}

// A minus or plus button: a small bronze plate with a light bar, crossed by a second for plus.
void SignButton(Picture& p, int x, int y, int w, int h, bool plus) {
    p.Panel(x, y, w, h, 0x9A7850, 0x3C2A18, 255);
    const int cx = x + w / 2, cy = y + h / 2, half = std::min(w, h) / 3;
    for (int d = -half; d <= half; ++d)
        for (int t = -1; t <= 1; ++t) {
            p.Put(cx + d, cy + t, 0xFFFFF0D0u);
            if (plus) p.Put(cx + t, cy + d, 0xFFFFF0D0u);
        }
}

// The creation page's step buttons: the appearance rows' previous and next arrows and the
// attribute rows' minus and plus.
constexpr int kAreaCreatePrev = 57, kAreaCreateNext = 58, kAreaCreateMinus = 59, kAreaCreatePlus = 60;
void CreationStepArt(Picture& p) {
    for (int area : {kAreaCreatePrev, kAreaCreateNext}) {
        const GUIArea& r = gGUIAreas[area];
        ArrowButton(p, r.srcX, r.srcY, r.width, r.height, area == kAreaCreateNext, false);
    }
    for (int area : {kAreaCreateMinus, kAreaCreatePlus}) {
        const GUIArea& r = gGUIAreas[area];
        SignButton(p, r.srcX, r.srcY, r.width, r.height, area == kAreaCreatePlus);
    }
}

// The settings frame: every selector's arrows and every slider's groove, painted where the
// page places its widgets (the frame is drawn at the page origin).
void SettingsFrameArt(Picture& p) {
    const GUIArea& arrow = gGUIAreas[kOptAreaArrowLeft];
    const GUIArea& knob = gGUIAreas[kOptAreaKnob];
    for (const OptSelectorDef& d : kOptSelectorDefs) {
        const int choices = d.choices == 0 ? 3 : d.choices;
        ArrowButton(p, d.centreX + OptArrowLeftOffset(choices), d.y, arrow.width, arrow.height, false, false);
        ArrowButton(p, d.centreX + OptArrowRightOffset(choices), d.y, arrow.width, arrow.height, true, false);
    }
    for (const OptSliderDef& d : kOptSliderDefs) {
        const int y = d.y + 4 + knob.height / 2 - 3;
        p.Panel(d.trackX, y, kOptSliderWidth + knob.width, 6, 0x100C08, 0x403020, 0xF0);
    }
}

// The keys frame: the two key cells of every visible row (the frame is drawn at the page origin).
void KeysFrameArt(Picture& p) {
    for (int k = 0; k < kKeyVisibleActions; ++k) {
        const int y = kKeyCellTopY + kKeyRowStep * k;
        for (int x : {kKeyCell1X, kKeyCell2X}) p.Panel(x, y, kKeyCellW, kKeyCellH, 0x2A2018, 0x140E0A, 0xF0);
    }
}

}  // namespace

std::vector<uint32_t> BackdropPixels(int width, int height, uint32_t tint, uint32_t seed, int moonX, int moonY) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    const uint32_t top = Mix(0x06081C, tint, 1, 6), mid = Mix(0x3C2850, tint, 1, 3), low = Mix(0xC07048, tint, 1, 4);
    const int horizon = height * 2 / 3;
    for (int y = 0; y < height; ++y) {
        const uint32_t sky =
            y < horizon / 2 ? Mix(top, mid, y, horizon / 2) : Mix(mid, low, y - horizon / 2, horizon - horizon / 2);
        for (int x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = sky;
    }
    // Stars in the upper sky.
    for (int n = 0; n < width * height / 3000; ++n) {
        uint32_t h = Hash(seed * 7919u + static_cast<uint32_t>(n));
        int x = static_cast<int>(h % static_cast<uint32_t>(width)),
            y = static_cast<int>((h >> 12) % static_cast<uint32_t>(horizon / 2 + 1));
        px[static_cast<size_t>(y) * width + x] = 0xE8E8F0;
    }
    // The moon.
    const int mx = moonX >= 0 ? moonX : width * 3 / 4, my = moonY >= 0 ? moonY : height / 5, mr = height / 14;
    for (int y = std::max(0, my - mr); y <= std::min(height - 1, my + mr); ++y)
        for (int x = std::max(0, mx - mr); x <= std::min(width - 1, mx + mr); ++x)
            if ((x - mx) * (x - mx) + (y - my) * (y - my) <= mr * mr) px[static_cast<size_t>(y) * width + x] = 0xF0E8C8;
    // Two ridges of hills.
    for (int x = 0; x < width; ++x) {
        const double t = x / static_cast<double>(width);
        const int far =
            horizon - static_cast<int>(height * (0.06 + 0.04 * std::sin(t * 9 + seed) + 0.02 * std::sin(t * 23)));
        const int near = horizon + static_cast<int>(height * (0.05 + 0.05 * std::sin(t * 5 + 2 + seed)));
        for (int y = std::max(0, far); y < height; ++y)
            px[static_cast<size_t>(y) * width + x] = y >= near ? Mix(0x0A0806, tint, 1, 12) : Mix(0x281C28, tint, 1, 8);
    }
    return px;
}

GuiPagePicture BuildGuiPage(int page) {
    int w = 0, h = 0;
    GuiPageSize(page, &w, &h);
    const int32_t kind = gGUIPageDefs[page].kind;
    Picture p(w, h, kind == kGUIPageKeyed ? 0xFF000000u | kKeyGreen : (kind == kGUIPageAlpha ? 0u : 0xFF101010u));
    if (page >= 32 && page <= 34) {  // whole-screen pictures without areas of their own
        std::vector<uint32_t> sky = BackdropPixels(w, h, Hue(page * 53 + 200, 140), static_cast<uint32_t>(page),
                                                   kFrontEndMoonX, kFrontEndMoonY);
        for (size_t i = 0; i < sky.size(); ++i) p.px[i] = 0xFF000000u | sky[i];
    }
    for (int a = 0; a < kGUIAreaCount; ++a)
        if (kGUIAreaDemoPage[a] == page && a != kAreaDialCell && page != kAutomapIconPage)
            AreaArt(p, page, a);  // the dial is its own grid; the automap icons are marks
    CloseButtons(p, page);
    PageButtons(p, page);
    if (page == 19) MiniMapPanelArt(p);
    if (page == kGUIAreaDemoPage[kMapCardArea]) MapCardArt(p);
    if (page == kAutomapIconPage) AutomapIconArt(p);
    if (page >= kGUIIconFirstPage && page < kGUIIconFirstPage + kGUIIconPages) IconCells(p, page);
    if (page == kGUICooldownPage) CooldownCells(p);
    if (page == 10) {
        SmallIconGrid(p, 614, 4, 37, 37, 11, 66, 36, 10);    // skill icons
        SmallIconGrid(p, 612, 320, 54, 54, 7, 14, 52, 200);  // class icons
    }
    if (page == kGUIAreaDemoPage[kAreaTalkPanel]) TalkPanelArt(p);
    if (page == kGUIAreaDemoPage[kAreaSaveEntry]) SaveListArt(p);
    if (page == 12) {
        RaceIcons(p);
        CreationStepArt(p);
    }
    if (page == 27) {
        SmallIconGrid(p, 2, 2, 36, 46, 14, 42, 34, 30);
        SmallIconGrid(p, 2, 186, 36, 46, 14, 42, 34, 120);  // the selected traits
    }
    if (page == 24) {
        LockSymbols(p);
        LockPanelArt(p);
    }
    if (page == kHudButtonPage) HudButtonArtwork(p);
    if (page == 29) SmallIconGrid(p, 0, 520, 40, 42, 10, 20, 38, 300);  // runes
    if (page == kOptPage) {
        SettingsFrameArt(p);
        // The pressed arrows: lit plates.
        for (int a : {kOptAreaArrowLeft, kOptAreaArrowRight}) {
            const GUIArea& r = gGUIAreas[a];
            ArrowButton(p, r.srcX, r.srcY, r.width, r.height, a == kOptAreaArrowRight, true);
        }
    }
    if (page == 31) KeysFrameArt(p);
    GuiPagePicture out;
    out.width = w;
    out.height = h;
    out.argb = std::move(p.px);
    return out;
}

std::vector<uint8_t> GuiPageFileBytes(int page) {
    GuiPagePicture pic = BuildGuiPage(page);
    if (gGUIPageDefs[page].kind == kGUIPageAlpha) return Bmp32Bytes(pic.width, pic.height, pic.argb);
    for (uint32_t& c : pic.argb) c &= 0xFFFFFFu;
    return Bmp24Bytes(pic.width, pic.height, pic.argb);
}

bool WriteGuiPage(const std::string& root, int page, std::string* error) {
    if (page < 0 || page >= kGUIPages) {
        *error = "no GUI page " + std::to_string(page);
        return false;
    }
    return WriteFileBytes(root, std::string("interface_VX5150/") + gGUIPageDefs[page].file, GuiPageFileBytes(page),
                          error);
}

bool WriteGuiPages(const std::string& root, std::string* error) {
    for (int page = 0; page < kGUIPages; ++page)
        if (!WriteGuiPage(root, page, error)) return false;
    return true;
}

}  // namespace kit

VX_DEMO_STEP(gui_pages, 30, kit::WriteGuiPages);
