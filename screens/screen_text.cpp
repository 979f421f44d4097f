/*
 * Copies system strings into the caller's buffer of kScreenTextBytes, changing case in place, and
 * draws centred text in white.
 */
#include "screens/screen_text.h"

#include <cstdio>

#include "render/gui_text.h"
#include "render/string_files.h"
#include "shell/str_helpers.h"

namespace {
constexpr unsigned kWhite = 0xFFFFFF;

void Copy(int id, char* out) { std::snprintf(out, kScreenTextBytes, "%s", SysString(id)); }
}  // namespace

void ScreenText_Title(int id, char* out) {
    Copy(id, out);
    Str_TitleCase(out);
}

void ScreenText_Upper(int id, char* out) {
    Copy(id, out);
    Str_ToUpper(out);
}

void ScreenText_Centred(int font, const char* text, int centreX, int y) {
    // Text 100 wide centred at 320 starts at 270.
    GUIText_Draw(font, text, centreX - GUIText_Width(font, text) / 2, y, kWhite);
}
