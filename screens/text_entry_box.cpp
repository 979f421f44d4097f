#include "screens/text_entry_box.h"

#include <cstdio>
#include <cstring>

#include "render/gui_page.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/typed_text.h"
#include "screens/hud_pages.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/input_devices.h"
#include "shell/str_helpers.h"

namespace {

constexpr int kBoxPage = 13;
constexpr int kAreaBox = 62;
constexpr int kBoxLeft = 365;
constexpr int kBoxMiddle = 511;
constexpr int kCentreX = 640;
constexpr int kTitleBase = 581;  // the title's y less half the box's height
constexpr int kFrameX = 507, kFrameY = 488, kFrameW = 266, kFrameH = 40, kFrameStyle = 1;
constexpr int kBoxFont = 35;
constexpr int kEntryTitleFont = 33;
constexpr int kTextY = 509;
constexpr int kTitleBytes = 128;
constexpr int32_t kCaretBlinkMs = 200;
constexpr int kCharBackspace = 8, kCharClear = 12, kCharEnter = 13, kCharEscape = 27;

void DrawBox(const char* title, int titleFont) {
    const GUIArea& box = gGUIAreas[kAreaBox];
    // The box's art is a resident page of the running game; a loader run without it (no
    // start-up) draws the texts alone instead of stopping for the missing page's warning.
    if (GUIPage_Texture(kBoxPage)) QRTZ_GUI_DrawAreaId(kBoxPage, kAreaBox, kBoxLeft, kBoxMiddle - box.height / 2);
    char text[kTitleBytes];
    std::snprintf(text, sizeof text, "%s", title ? title : "");
    Str_TitleCase(text);
    GUIText_DrawCentred(titleFont, text, kCentreX, kTitleBase - box.height / 2, 0);
    UI_DrawFrameBox(kFrameX, kFrameY, kFrameW, kFrameH, kFrameStyle);
}

bool Drawable(int character, int font) {
    if (character < 32 || character > 255 || character == 127) return false;
    const GUIFont* f = font >= 0 && font < kGUIFontSlots ? gGUIFonts[font] : nullptr;
    if (!f) return character < 127;
    return character == ' ' || f->map[character] >= 0;
}

}  // namespace

void UI_ShowTwoLineBox(const char* title, const char* text) {
    DrawBox(title, kBoxFont);
    GUIText_DrawCentred(kBoxFont, text ? text : "", kCentreX, kTextY, 0);
}

int TextEntry_TypeChar(char* text, int character, int font, int width, int maxLength) {
    size_t len = std::strlen(text);
    switch (character) {
        case kCharBackspace:
            if (len > 0) text[len - 1] = '\0';
            return kTextEntryOn;
        case kCharClear:
            text[0] = '\0';
            return kTextEntryOn;
        case kCharEnter:
            return 1;
        case kCharEscape:
            return 0;
        default:
            break;
    }
    if (!Drawable(character, font) || static_cast<int>(len) >= maxLength) return kTextEntryOn;
    text[len] = static_cast<char>(character);
    text[len + 1] = '\0';
    if (font >= 0 && font < kGUIFontSlots && gGUIFonts[font]) text[GUIText_CharsInWidth(font, text, width)] = '\0';
    return kTextEntryOn;
}

int UI_TextEntryBox(int row, char* text, const char* title, int font, int x, int y, int width, int unusedA,
                    int xOffset, int yOffset, int maxLength, int unusedB) {
    Input_ClearTypedChars(1);
    Mouse_ResetButtons();
    int result = kTextEntryOn;
    int32_t blinkMs = 0;
    bool caret = true;
    while (result == kTextEntryOn && !gQuitGame) {
        ModalFrame_DrawWorld(row);
        DrawBox(title, kEntryTitleFont);
        const int w = GUIText_Width(font, text);
        const int left = x + xOffset - w / 2, top = y + yOffset - 3;
        GUIText_Draw(font, text, left, top, 0xFFFFFF);
        if (caret) GUIText_Draw(font, "<", left + w + 2, top, 0xFFFFFF);
        Mouse_Update(2);
        // The keyboard is read but no binding runs: the keys typed must not move the hero.
        DI_ReadKeyboard();
        while (result == kTextEntryOn && Input_HasTypedChar())
            result = TextEntry_TypeChar(text, Input_PopTypedChar(), font, width, maxLength);
        blinkMs += gFrameMs;
        if (blinkMs >= kCaretBlinkMs) {
            blinkMs = 0;
            caret = !caret;
        }
        if (ModalFrame_End() && result == kTextEntryOn) result = 0;
    }
    Input_ClearTypedChars(0);
    Mouse_ResetButtons();
    // Enter and Escape took no part in the bindings while the box was open: they must not act
    // on the screen below once it is closed.
    Input_PollKeys();
    return result == 1 ? 1 : 0;
}
