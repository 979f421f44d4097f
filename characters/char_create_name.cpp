// Character creation's name box: a modal loop over the screen in its name step that takes
// typed characters into the hero's name until Enter, Escape or a menu button.
#include <cstring>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/typed_text.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/str_helpers.h"

namespace {

constexpr int kBoxPage = 13;
constexpr int kAreaBox = 62;
constexpr int kTitleFont = 33;
constexpr int kTextNameTitle = 5215;
constexpr int kTitleCentreX = 640;
constexpr int kTitleRise = 50;  // the title above the name line
constexpr int32_t kCaretBlinkMs = 200;
constexpr int kCharBackspace = 8;
constexpr int kCharClear = 12;
constexpr int kCharEnter = 13;
constexpr int kCharEscape = 27;

// A character the name may hold: printable, and drawn by the font when the font is loaded.
bool Drawable(int character, int font) {
    if (character < 32 || character > 255 || character == 127) return false;
    const GUIFont* f = GUIFont_Get(font);
    if (!f) return character < 127;
    return character == ' ' || f->map[character] >= 0;
}

void DrawBox(const char* name, int font, int x, int y, bool caret) {
    const GUIArea& box = gGUIAreas[kAreaBox];
    QRTZ_GUI_DrawAreaId(kBoxPage, kAreaBox, x - box.width / 2, y - box.height / 2);
    char title[128];
    std::strncpy(title, SysString_Text(kTextNameTitle), sizeof title - 1);
    title[sizeof title - 1] = 0;
    Str_TitleCase(title);
    GUIText_DrawCentred(kTitleFont, title, kTitleCentreX, y - kTitleRise, 0);
    const int w = GUIText_Width(font, name);
    GUIText_Draw(font, name, x - w / 2, y, 0xFFFFFF);
    if (caret) GUIText_Draw(font, "<", x - w / 2 + w + 2, y, 0xFFFFFF);
}

}  // namespace

bool CharCreate_TypeChar(char* name, int character, int font, int width, int maxLength) {
    size_t len = std::strlen(name);
    switch (character) {
        case kCharBackspace:
            if (len > 0) name[len - 1] = 0;
            return false;
        case kCharClear:
            name[0] = 0;
            return false;
        case kCharEnter:
        case kCharEscape:
            return true;
        default:
            break;
    }
    if (!Drawable(character, font) || static_cast<int>(len) >= maxLength) return false;
    name[len] = static_cast<char>(character);
    name[len + 1] = 0;
    // Cut to what fits the box in the font.
    if (GUIFont_Get(font)) name[GUIText_CharsInWidth(font, name, width)] = 0;
    return false;
}

void CharCreate_NameEntry(PCRecord* pc, char* name, int font, int x, int y, int width, int maxLength,
                          int fromNetworkPage) {
    Input_ClearTypedChars(1);
    gCharCreateNameButton = -1;
    int32_t blinkMs = 0;
    bool caret = true;
    bool done = false;
    while (!done && !gQuitGame) {
        UIFrame_Begin(fromNetworkPage);
        Mouse_ClearFields();
        CharCreate_Draw(pc, CCSTEP_NAME, 0);
        CharCreate_DrawPreview();
        DrawBox(name, font, x, y, caret);
        const int r = Mouse_Update(2);
        Input_UpdateFrame(2);
        while (!done && Input_HasTypedChar())
            done = CharCreate_TypeChar(name, Input_PopTypedChar(), font, width, maxLength);
        if (r > 0) {
            const int32_t id = MouseButton_Id(r);
            if (id & CCFIELD_BUTTON) {
                gCharCreateNameButton = id & 0xFF;
                done = true;
            }
        }
        blinkMs += gFrameMs;
        if (blinkMs >= kCaretBlinkMs) {
            blinkMs = 0;
            caret = !caret;
        }
        UIFrame_End();
    }
    Input_ClearTypedChars(0);
    // The keys typed into the name (space, Escape) took no part in the bindings while the
    // box was open: they must not act on the screen once it is closed.
    Input_PollKeys();
}
