// The key-name table of bindings and scripts.
#include <cstdio>
#include <cstring>

#include "render/card_pending.h"
#include "shell/bindings.h"

// Row order matters where a code has several names, because the search by code takes the first: 30
// gives "a" and not "A", and 53 gives "?" and not "K_SLASH". A search by name accepts every
// spelling listed. Codes from 240 stand for mouse buttons.
const KeyName gKeyNames[kKeyNameRows] = {
    {"MOUSE1", 240}, {"MOUSE2", 241}, {"MOUSE3", 242}, {"K_BACKSPACE", 14}, {"K_TAB", 15},
    {"K_LSHIFT", 42}, {"K_RSHIFT", 54}, {"K_RETURN", 28}, {"K_SPACE", 57}, {"K_PGUP", 201},
    {"K_PGDN", 209}, {"K_END", 207}, {"K_HOME", 199}, {"K_LEFT", 203}, {"K_UP", 200},
    {"K_RIGHT", 205}, {"K_DOWN", 208}, {"K_INS", 210}, {"K_DEL", 211}, {"K_NUMPAD0", 82},
    {"K_NUMPAD1", 79}, {"K_NUMPAD2", 80}, {"K_NUMPAD3", 81}, {"K_NUMPAD4", 75}, {"K_NUMPAD5", 76},
    {"K_NUMPAD6", 77}, {"K_NUMPAD7", 71}, {"K_NUMPAD8", 72}, {"K_NUMPAD9", 73}, {"K_SUBTRACT", 74},
    {"K_ADD", 78}, {"K_MULTIPLY", 55}, {"K_DECIMAL", 83}, {"K_DIVIDE", 181},
    {"K_F1", 59}, {"K_F2", 60}, {"K_F3", 61}, {"K_F4", 62}, {"K_F5", 63}, {"K_F6", 64}, {"K_F7", 65},
    {"K_F8", 66}, {"K_F9", 67}, {"K_F10", 68}, {"K_F11", 87}, {"K_F12", 88},
    {"K_RCONTROL", 157}, {"K_LCONTROL", 29},
    {"a", 30}, {"A", 30}, {"b", 48}, {"B", 48}, {"c", 46}, {"C", 46}, {"d", 32}, {"D", 32},
    {"e", 18}, {"E", 18}, {"f", 33}, {"F", 33}, {"g", 34}, {"G", 34}, {"h", 35}, {"H", 35},
    {"i", 23}, {"I", 23}, {"j", 36}, {"J", 36}, {"k", 37}, {"K", 37}, {"l", 38}, {"L", 38},
    {"m", 50}, {"M", 50}, {"n", 49}, {"N", 49}, {"o", 24}, {"O", 24}, {"p", 25}, {"P", 25},
    {"q", 16}, {"Q", 16}, {"r", 19}, {"R", 19}, {"s", 31}, {"S", 31}, {"t", 20}, {"T", 20},
    {"u", 22}, {"U", 22}, {"v", 47}, {"V", 47}, {"w", 17}, {"W", 17}, {"x", 45}, {"X", 45},
    {"y", 21}, {"Y", 21}, {"z", 44}, {"Z", 44},
    {"1", 2}, {"!", 2}, {"2", 3}, {"@", 3}, {"3", 4}, {"#", 4}, {"4", 5}, {"$", 5}, {"5", 6}, {"%", 6},
    {"6", 7}, {"^", 7}, {"7", 8}, {"&", 8}, {"8", 9}, {"*", 9}, {"9", 10}, {"(", 10}, {"0", 11}, {")", 11},
    {"-", 12}, {"_", 12}, {"=", 13}, {"+", 13},
    {"K_ENTER", 156}, {"?", 53}, {"K_QUESTION", 53}, {"K_SLASH", 53}, {"K_BACKSLASH", 43},
    {"K_CAPSLOCK", 58}, {"K_TILDE", 41}, {"K_ESCAPE", 1}, {"K_COMMA", 51}, {"K_PERIOD", 52},
    {"K_LBRACKET", 26}, {"K_RBRACKET", 27}, {"K_APOSTROPHE", 40}, {"K_SEMICOLON", 39},
    {"K_LALT", 56}, {"K_RALT", 184},
};

// The match is exact and respects case: "K_UP" gives 200, "k_up" gives 0. No row uses code 0, so 0
// always means unknown.
int KeyName_ToCode(const char* name) {
    for (const KeyName& row : gKeyNames)
        if (std::strcmp(row.name, name) == 0) return row.code;
    return 0;
}

// The buffer must hold kKeyNameBytes; it is left untouched when the result is 0, so check the
// result before reading it.
int KeyCode_ToName(int code, char* out) {
    for (const KeyName& row : gKeyNames) {
        if (row.code != code) continue;
        std::snprintf(out, kKeyNameBytes, "%s", row.name);
        return 1;
    }
    return 0;
}

// Needs a buffer of kKeyNameBytes even though the fallback writes only one character and its
// terminator. A code outside 0..255 without a name gives an empty string.
void KeyCode_ToText(int code, char* out) {
    if (KeyCode_ToName(code, out)) return;
    // Keys without a name fall back on the typed-character table at the same index.
    out[0] = code >= 0 && code < 256 ? static_cast<char>(gTypedChars[code][0]) : 0;
    out[1] = 0;
}
