// GUI page pieces built from areas: item and spell icons, grey icons, the cooldown dial,
// icon states, labelled bars and menu buttons.
#include <cstdio>

#include "render/card_draw.h"
#include "render/gui_draw_observer.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "shell/status_message.h"
#include "shell/str_helpers.h"

// Places virtual-screen art by turning ids and percentages into source rectangles on the GUI
// pages. Icons go through one id-to-cell mapping, which the coloured draw, the grey copy and the
// observer report share. The grey path keeps one texture per slot along with the icon id it holds,
// so GreyIcons_Create must run before a slot can be drawn, and a slot is refilled only when
// another icon is asked for. The icon states layer overlays and the dial over an icon, while bars
// and buttons combine page areas with text centred by its measured width.
VideoTexture* gGreyIconTextures[kGreyIconSlots] = {};
int32_t gGreyIconIds[kGreyIconSlots] = {};

namespace {

constexpr int kOverlayPage = 6;  // bars and icon overlays
constexpr int kAreaBarFrame = 22;
constexpr int kAreaBarFill = 23;
constexpr int kAreaBarEnd = 24;
constexpr int kAreaDialCell = 25;  // offsets and size of a dial frame
constexpr int kAreaSelected = 26;
constexpr int kAreaHover = 27;
// With the fill area 226 wide, this leaves 214 steps for GUI_BarFill.
constexpr int kBarInset = 12;  // the fill runs short of the fill area by this much
constexpr int kBarFontCaption = 18;
constexpr int kDialAlpha = 154;
constexpr int kButtonPage = 26;
constexpr int kAreaButton = 146;
constexpr int kAreaButtonLit = 152;
constexpr int kButtonFontLit = 38;
constexpr int kButtonFont = 47;
constexpr int kCaptionBytes = 256;

}  // namespace

// Icon 300 is cell 48 of the second icon page: page 2, column 12, row 2, so the source corner is
// (650, 110). The leading 2 skips the margin inside each 54-pixel cell.
void GUI_IconSource(int icon, int* page, int* srcX, int* srcY) {
    if (icon < 0 || icon >= kGUIIconCount) icon = 0;  // no such page: icon 0
    const int cell = icon % kGUIIconsPerPage;
    *page = kGUIIconFirstPage + icon / kGUIIconsPerPage;
    *srcX = 2 + kGUIIconCell * (cell % kGUIIconColumns);
    *srcY = 2 + kGUIIconCell * (cell / kGUIIconColumns);
}

void QRTZ_GUI_DrawIcon(int icon, int x, int y) {
    int page = 0, sx = 0, sy = 0;
    GUI_IconSource(icon, &page, &sx, &sy);
    QRTZ_GUI_DrawArea(page, x, y, sx, sy, kGUIIconSize, kGUIIconSize);
}

// Frees whatever a slot held before making its new texture, so it can be called again. The id -1
// marks the new texture as holding no icon, which makes the first draw of a real icon fill it.
void GreyIcons_Create() {
    for (int slot = 0; slot < kGreyIconSlots; ++slot) {
        CC_FreeVideoTexture(gGreyIconTextures[slot]);
        gGreyIconTextures[slot] = CC_CreateARGB8888Texture(kGUIIconSize, kGUIIconSize);
        gGreyIconIds[slot] = -1;
    }
}

void GreyIcons_Free() {
    for (int slot = 0; slot < kGreyIconSlots; ++slot) {
        CC_FreeVideoTexture(gGreyIconTextures[slot]);
        // The null pointer makes later fills and draws reject the slot instead of using the freed
        // texture.
        gGreyIconTextures[slot] = nullptr;
        gGreyIconIds[slot] = -1;
    }
}

// Works from the page bitmap in memory, not from the page's texture. An unusable slot is ignored
// silently here, whereas the draw reports it.
void GreyIcons_Fill(int icon, int slot, float grey) {
    if (slot < 0 || slot >= kGreyIconSlots || !gGreyIconTextures[slot]) return;
    int page = 0, sx = 0, sy = 0;
    GUI_IconSource(icon, &page, &sx, &sy);
    CC_CopyARGB8888AreaToGreyScaleARGB8888(GUIPage_Bitmap(page), gGreyIconTextures[slot], sx, sy, grey);
    gGreyIconIds[slot] = icon;
}

void QRTZ_GUI_DrawGreyScaleVTex(int slot, int icon, int x, int y, float grey) {
    if (slot < 0 || slot >= kGreyIconSlots || !gGreyIconTextures[slot]) {
        char message[128];
        std::snprintf(message, sizeof message, "QRTZ_GUI_DrawGreyScaleVTex:: g_ItemIconGreyScaleBuffer[%d] NOT LOADED",
                      slot);
        ShowStatusMessage(message, 1);
        return;
    }
    // The icon id alone decides whether to refill, so grey takes effect only when the slot changes
    // icon. To change the shade of the same icon, call GreyIcons_Fill directly.
    if (gGreyIconIds[slot] != icon) GreyIcons_Fill(icon, slot, grey);
    VideoTexture* tex = gGreyIconTextures[slot];
    if (gGUIImageObserver) {
        int page = 0, sx = 0, sy = 0;
        GUI_IconSource(icon, &page, &sx, &sy);
        // The observer gets the same scaled rectangle as the draw below; keep the two in step.
        gGUIImageObserver(page, sx, sy, tex->width, tex->height, static_cast<float>(GUI_ScaleX(x)),
                          static_cast<float>(GUI_ScaleY(y)), static_cast<float>(GUI_ScaleW(tex->width)),
                          static_cast<float>(GUI_ScaleY(tex->height)));
    }
    Card_DrawTexture(tex, 1, static_cast<float>(GUI_ScaleX(x)), static_cast<float>(GUI_ScaleY(y)),
                     static_cast<float>(GUI_ScaleW(tex->width)), static_cast<float>(GUI_ScaleY(tex->height)));
}

// Returns -1 for no dial at 0 percent or less. The frames run backwards: 100 percent gives frame 0
// and 1 percent gives frame 170, so a falling percentage moves forward through the dial.
int GUI_CooldownFrame(int percent) {
    if (percent <= 0) return -1;
    if (percent > 100) percent = 100;
    // The single-precision constant, multiplied without rounding the product to single
    // precision: 50 percent gives 85.99999... and so frame 85.
    int frame = static_cast<int>(static_cast<double>((100 - percent) * kGUICooldownFrames) *
                                 static_cast<double>(0.0099999998f));
    if (frame < 0) frame = 0;
    if (frame > kGUICooldownFrames - 1) frame = kGUICooldownFrames - 1;
    return frame;
}

void QRTZ_GUI_DrawCooldown(int x, int y, int percent) {
    const int frame = GUI_CooldownFrame(percent);
    if (frame < 0) return;
    const GUIArea& cell = gGUIAreas[kAreaDialCell];
    const int column = frame % kGUICooldownColumns, row = frame / kGUICooldownColumns;
    // Frame 85 is column 19, row 3, so its source corner is (876, 140). The area's offset of 4
    // centres the 44-pixel dial in the 52-pixel icon.
    QRTZ_GUI_DrawAreaEx(kGUICooldownPage, x + cell.xOffset, y + cell.yOffset, cell.srcX + kGUICooldownCell * column,
                        cell.srcY + kGUICooldownCell * row, cell.width, cell.height, 0xFFFFFF, kDialAlpha, 0);
}

void QRTZ_GUI_DrawIconState(int icon, int x, int y, int flags, int percent) {
    QRTZ_GUI_DrawIcon(icon, x, y);
    // Bit 1 covers the icon with the full dial and ends there, so the hover, percentage and
    // selection bits have no effect beside it.
    if (flags & 1) {
        QRTZ_GUI_DrawCooldown(x, y, 100);
        return;
    }
    // The draw order sets the layers: hover lies under the dial and selection on top of it. The
    // offset of 1 centres the 50-pixel overlays on the 52-pixel icon.
    if (flags & 4) QRTZ_GUI_DrawAreaId(kOverlayPage, kAreaHover, x + 1, y + 1);
    if (flags & 8) QRTZ_GUI_DrawCooldown(x, y, percent);
    if (flags & 2) QRTZ_GUI_DrawAreaId(kOverlayPage, kAreaSelected, x + 1, y + 1);
}

// Gives the fill in pixels, rounded down: 50 percent gives 107 and 100 percent gives 214. Values
// outside 0 to 100 are clamped.
int GUI_BarFill(int percent) {
    if (percent <= 0) return 0;
    if (percent > 100) percent = 100;
    return (gGUIAreas[kAreaBarFill].width - kBarInset) * percent / 100;
}

void QRTZ_GUI_DrawBar(const char* caption, int x, int y, int percent) {
    QRTZ_GUI_DrawAreaId(kOverlayPage, kAreaBarFrame, x, y);
    const GUIArea& fillArea = gGUIAreas[kAreaBarFill];
    const int full = fillArea.width - kBarInset;
    const int fill = GUI_BarFill(percent);
    if (fill > 0) {
        // A partial fill reaches 6 pixels further so that it ends beneath the end mark: at 50
        // percent it is 113 wide and stops at x + 116, while the mark covers x + 107 to x + 119. A
        // full bar uses the whole 226 pixels.
        const int width = fill == full ? fillArea.width : fill + 6;
        QRTZ_GUI_DrawArea(kOverlayPage, x + 3, y + 3, fillArea.srcX, fillArea.srcY, width, 22);
    }
    if (caption && *caption) {
        // The case change works in place, so it is done on a copy; captions beyond 255 bytes are
        // cut.
        char text[kCaptionBytes];
        std::snprintf(text, sizeof text, "%s", caption);
        Str_ToLower(text);
        GUIText_Draw(kBarFontCaption, text, x + 113 - GUIText_Width(kBarFontCaption, text) / 2, y + 15, 0xFFFFFF);
    }
    // Drawn last so that the mark lies over both the fill and the caption.
    if (fill > 0) QRTZ_GUI_DrawAreaId(kOverlayPage, kAreaBarEnd, x + fill, y);
}

int QRTZ_GUI_DrawButton(int id, int flags, int x, int y, const char* caption, int button) {
    int font = kButtonFont, area = kAreaButton;
    // Bit 1 takes precedence over bit 2: it changes only the font, while bit 2 alone also switches
    // to the lit picture.
    if (flags & 1) {
        font = kButtonFontLit;
    } else if (flags & 2) {
        font = kButtonFontLit;
        area = kAreaButtonLit;
    }
    // Only the source rectangle and size are used; the row's offsets are left out because the
    // caller gives the final position. Rows 146 to 151 share one picture, so a single row serves
    // any menu button.
    const GUIArea& a = gGUIAreas[area];
    QRTZ_GUI_DrawArea(kButtonPage, x, y, a.srcX, a.srcY, a.width, a.height);
    if (caption && *caption) {
        char text[kCaptionBytes];
        std::snprintf(text, sizeof text, "%s", caption);
        Str_TitleCase(text);
        GUIText_Draw(font, text, x + 83 - GUIText_Width(font, text) / 2, y + 26, 0xFFFFFF);
    }
    // A button of -1 draws without registering a mouse field. Otherwise the field is registered in
    // scaled screen units, matching the picture, and the result of MouseButton_Add is returned.
    if (button == -1) return -1;
    return MouseButton_Add(button, id, GUI_ScaleX(x), GUI_ScaleY(y), GUI_ScaleW(a.width), GUI_ScaleY(a.height));
}
