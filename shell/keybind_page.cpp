/*
 * Shows the key bindings as rows of an action name and two key cells, and lets the user change
 * them. The cells are filled from the global binding list; saving goes the other way, clearing the
 * list and rebuilding it by running one bind line per filled cell. A clicked field starts an edit,
 * the next captured key is stored in the chosen cell, and the result is written out at once. Rows
 * must be laid out before bindings are read, because the layout empties the cells and reading only
 * adds to them.
 */
#include "shell/keybind_page.h"

#include <cstdio>
#include <cstring>

#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "shell/bindings.h"
#include "shell/config.h"
#include "shell/input_devices.h"
#include "shell/str_helpers.h"

// The position in this table decides the line on the screen, while the page row decides where the
// cells are stored: "combat_mode" stands eighth but is stored in row 16. Commands carry their
// quotes because they are pasted into bind lines and compared with quoted names. An empty command
// marks an unused row, and an empty key means no default.
const KeyAction gKeyActions[kKeyActionRows] = {
    {0, 0, "\"+forward\"", {"W", "K_UP"}},
    {1, 1, "\"+back\"", {"S", "K_DOWN"}},
    {2, 2, "\"+moveright\"", {"D", "K_RIGHT"}},
    {3, 3, "\"+moveleft\"", {"A", "K_LEFT"}},
    {6, 6, "\"+lookup\"", {"K_PGUP", ""}},
    {7, 7, "\"+lookdown\"", {"K_PGDN", ""}},
    {8, 8, "\"jump\"", {"K_SPACE", "K_NUMPAD0"}},
    {16, 16, "\"combat_mode\"", {"K_LCONTROL", "K_RCONTROL"}},
    {9, 9, "\"+actionbutton\"", {"K_NUMPAD1", ""}},
    {10, 10, "\"+blockbutton\"", {"K_LSHIFT", "K_RSHIFT"}},
    {11, 11, "\"run_lock\"", {"K_CAPSLOCK", ""}},
    {12, 12, "\"object_action\"", {"E", ""}},
    {13, 13, "\"swap_weapon\"", {"K_TAB", ""}},
    {15, 15, "\"pc_revive\"", {"R", ""}},
    {17, 17, "\"equip_page\"", {"C", ""}},
    {14, 14, "\"magic_display\"", {"B", ""}},
    {18, 18, "\"pcstat_page\"", {"V", ""}},
    {19, 19, "\"quest_log\"", {"L", ""}},
    {23, 23, "\"automap_display\"", {"M", ""}},
    {20, 20, "\"game_menu\"", {"K_ESCAPE", ""}},
    {21, 21, "\"mouse_menu\"", {"I", ""}},
    {26, 26, "\"chat_mode\"", {"K_RETURN", ""}},
    {32, 32, "\"centerview\"", {"K_TILDE", "K_NUMPAD5"}},
    {24, 24, "\"+map_zoomin\"", {"K_SUBTRACT", ""}},
    {25, 25, "\"+map_zoomout\"", {"K_ADD", ""}},
    {28, 27, "\"+cam_zoomin\"", {"K_DEL", ""}},
    {27, 28, "\"+cam_zoomout\"", {"K_END", ""}},
    {29, 29, "\"+cam_viewdistin\"", {"K_DIVIDE", ""}},
    {30, 30, "\"+cam_viewdistout\"", {"K_MULTIPLY", ""}},
    {0, 0, "", {"", ""}},
    {0, 0, "", {"", ""}},
    {0, 0, "", {"", ""}},
    {0, 0, "", {"", ""}},
    {0, 0, "", {"", ""}},
};

// A key missing here cannot be captured, nor is its binding read into the cells. Backspace is
// absent, which leaves it free to cancel an edit. These names are only for display; bind lines
// take theirs from gKeyNames.
const KeyDisplayName gKeyDisplayNames[kKeyDisplayNames] = {
    {"TAB", 15},      {"LSHIFT", 42}, {"RSHIFT", 54},  {"RETURN", 28},  {"ENTER", 156},  {"SPACE", 57},
    {"PGUP", 201},    {"PGDN", 209},  {"END", 207},    {"HOME", 199},   {"LEFT", 203},   {"UP", 200},
    {"RIGHT", 205},   {"DOWN", 208},  {"INS", 210},    {"DEL", 211},    {"PAD_0", 82},   {"PAD_1", 79},
    {"PAD_2", 80},    {"PAD_3", 81},  {"PAD_4", 75},   {"PAD_5", 76},   {"PAD_6", 77},   {"PAD_7", 71},
    {"PAD_8", 72},    {"PAD_9", 73},  {"PAD_SUB", 74}, {"PAD_ADD", 78}, {"PAD_MUL", 55}, {"PAD_DEC", 83},
    {"PAD_DIV", 181}, {"F1", 59},     {"F2", 60},      {"F3", 61},      {"F4", 62},      {"F5", 63},
    {"F6", 64},       {"F7", 65},     {"F8", 66},      {"F9", 67},      {"F10", 68},     {"F11", 87},
    {"F12", 88},      {"RCTRL", 157}, {"LCTRL", 29},   {"A", 30},       {"B", 48},       {"C", 46},
    {"D", 32},        {"E", 18},      {"F", 33},       {"G", 34},       {"H", 35},       {"I", 23},
    {"J", 36},        {"K", 37},      {"L", 38},       {"M", 50},       {"N", 49},       {"O", 24},
    {"P", 25},        {"Q", 16},      {"R", 19},       {"S", 31},       {"T", 20},       {"U", 22},
    {"V", 47},        {"W", 17},      {"X", 45},       {"Y", 21},       {"Z", 44},       {"/", 53},
    {"\\", 43},       {"~", 41},      {"ESC", 1},      {"COMMA", 51},   {"PERIOD", 52},  {"[", 26},
    {"]", 27},        {"COLON", 39},  {"L-ALT", 56},   {"R-ALT", 184},  {"QUOTE", 40},   {"CAPS", 58},
};

// A key code stands in at most one cell of the whole page: it is removed everywhere before it is
// stored.
KeyPageRow gKeyPageRows[kKeyPageRows];
KeyEditState gKeyEdit;

namespace {

constexpr int kHeaderFont = 38;
constexpr int kNameFont = 33;
constexpr int kKeyFont = 34;
constexpr int kHeaderStrings[2] = {4066, 4067};
constexpr int kHeader2X = 346;
constexpr int kHeaderY = 46;
constexpr int kKey1Centre = 303;  // key names centred right of the row's position
constexpr int kKey2Centre = 399;
constexpr int kPromptPage = 13;
constexpr int kPromptArea = 62;
constexpr int kPromptX = 365;
constexpr int kPromptCentreY = 512;
constexpr int kPromptCentreX = 640;
constexpr int kPromptNameDown = 54;
constexpr int kPromptStrings[3] = {4015, 4016, 4017};
constexpr int kPromptLineDown[3] = {100, 120, 140};
constexpr int kMouseCodes = 240;  // bindings of the mouse buttons are not shown
constexpr int kLineBytes = 128;
constexpr uint32_t kWhite = 0xFFFFFF;

bool InUse(const KeyAction& a) { return a.command[0] != 0; }

// The action whose page row this is, or null.
const KeyAction* ActionOfPageRow(int pageRow) {
    // The test for use is needed because the blank table rows carry page row 0, the same as
    // "+forward". Some page rows, such as 4 and 5, have no action and give null.
    for (const KeyAction& a : gKeyActions)
        if (InUse(a) && a.pageRow == pageRow) return &a;
    return nullptr;
}

void RemoveKeyFromCells(int code) {
    for (KeyPageRow& row : gKeyPageRows)
        for (int side = 0; side < 2; ++side)
            if (row.set[side] && row.code[side] == code) {
                row.set[side] = 0;
                row.code[side] = 0;
            }
}

const char* DisplayName(int code) {
    int i = Keys_FindDisplayKey(code);
    return i < 0 ? "" : gKeyDisplayNames[i].name;
}

void RunBindLine(const char* keyName, const char* quotedCommand) {
    char line[kLineBytes];
    // For example: bind W "+forward". The command already has its quotes.
    std::snprintf(line, sizeof line, "bind %s %s", keyName, quotedCommand);
    ConLex_Process(line, 0);
}

}  // namespace

int Keys_FindDisplayKey(int code) {
    for (int i = 0; i < kKeyDisplayNames; ++i)
        if (gKeyDisplayNames[i].code == code) return i;
    return -1;
}

void Keys_LayoutActions(int x, int y) {
    for (int k = 0; k < kKeyActionRows; ++k) {
        const KeyAction& a = gKeyActions[k];
        // Blank rows would otherwise overwrite page row 0, which belongs to "+forward".
        if (!InUse(a)) continue;
        KeyPageRow& row = gKeyPageRows[a.pageRow];
        std::snprintf(row.name, sizeof row.name, "%s", SysString(kKeyActionNameBase + a.nameOffset));
        Str_TitleCase(row.name);
        row.x = x + kKeyRowNameX;
        // Uses the table position and not the page row, so the lines follow the table's order
        // without gaps.
        row.y = y + kKeyRowTopY + kKeyRowStep * k;
        row.set[0] = row.set[1] = 0;
        row.code[0] = row.code[1] = 0;
    }
}

// Adds to the cells without clearing them first. Only an action whose command equals the binding's
// first command gets the key; other bindings leave the cells alone.
void Keys_ReadBindings() {
    for (const KeyBinding* b = gBindingList; b; b = b->next) {
        if (b->key >= kMouseCodes || Keys_FindDisplayKey(b->key) < 0) continue;
        // The first ';' command of the text.
        char first[kBindingTextBytes];
        // Works on a copy, since cutting at the semicolon writes into the text. A binding of
        // "jump;+forward" is listed under "jump" only.
        std::snprintf(first, sizeof first, "%s", b->text);
        if (char* semi = std::strchr(first, ';')) *semi = 0;
        char name[kCmdNameBytes];
        if (!Cmd_NameOf(first, name)) continue;
        char quoted[kCmdNameBytes + 2];
        std::snprintf(quoted, sizeof quoted, "\"%s\"", name);
        for (const KeyAction& a : gKeyActions) {
            if (!InUse(a) || std::strcmp(a.command, quoted) != 0) continue;
            // Removing the key first lets filled cells be read again without duplicates. With W
            // and K_UP in a row, reading W empties the first cell and refills it, then K_UP finds
            // the first cell taken and returns to the second.
            RemoveKeyFromCells(b->key);
            KeyPageRow& row = gKeyPageRows[a.pageRow];
            // A key alone in the second cell moves to the first when it is read again. With more
            // than two keys for an action, each further one replaces the second.
            const int side = row.set[0] ? 1 : 0;
            row.set[side] = 1;
            row.code[side] = b->key;
            break;
        }
    }
}

// The cells are the source here, so they must be filled before the call. They are read back from
// the new list afterwards, and the configuration is saved last.
void Keys_WriteKbd() {
    Bindings_Clear();
    for (int p = 0; p < kKeyPageRows; ++p) {
        const KeyAction* a = ActionOfPageRow(p);
        if (!a) continue;
        for (int side = 0; side < 2; ++side) {
            char keyName[kKeyNameBytes];
            // A code without a name in gKeyNames is skipped. The first listed name is used, so
            // code 30 is written as "a".
            if (gKeyPageRows[p].set[side] && KeyCode_ToName(gKeyPageRows[p].code[side], keyName))
                RunBindLine(keyName, a->command);
        }
    }
    Keys_ReadBindings();
    SaveCONFIG();
}

// The list and the cells are both emptied before the default bind lines run, so no earlier key
// survives in a cell. The final write rebuilds the list from the cells and saves it.
void Keys_RestoreDefaults(int x, int y) {
    Bindings_Clear();
    Keys_LayoutActions(x, y);
    for (const KeyAction& a : gKeyActions) {
        if (!InUse(a)) continue;
        for (const char* key : a.keys)
            if (key[0]) RunBindLine(key, a.command);
    }
    Keys_ReadBindings();
    Keys_WriteKbd();
}

void Keys_DrawPage(int x, int y) {
    char text[kKeyRowNameBytes];
    for (int h = 0; h < 2; ++h) {
        std::snprintf(text, sizeof text, "%s", SysString(kHeaderStrings[h]));
        Str_TitleCase(text);
        GUIText_Draw(kHeaderFont, text, x + (h ? kHeader2X : kKeyRowNameX), y + kHeaderY, kWhite);
    }
    for (int k = 0; k < kKeyVisibleActions; ++k) {
        // The line comes from the table position k, the contents from the page row. Positions are
        // set again on each draw, so the page can be drawn at another place without a new layout.
        KeyPageRow& row = gKeyPageRows[gKeyActions[k].pageRow];
        row.x = x + kKeyRowNameX;
        row.y = y + kKeyRowTopY + kKeyRowStep * k;
        GUIText_Draw(kNameFont, row.name, row.x, row.y, kWhite);
        if (row.set[0]) GUIText_DrawCentred(kKeyFont, DisplayName(row.code[0]), row.x + kKey1Centre, row.y, 0);
        if (row.set[1]) GUIText_DrawCentred(kKeyFont, DisplayName(row.code[1]), row.x + kKey2Centre, row.y, 0);
    }
    // The prompt is drawn last, so that it lies over the rows.
    if (!gKeyEdit.editing) return;
    const GUIArea& box = gGUIAreas[kPromptArea];
    // Centres the box vertically: a height of 200 would give a top of 512 - 100 = 412, with the
    // action's name at 412 + 54 = 466.
    const int top = kPromptCentreY - box.height / 2;
    QRTZ_GUI_DrawAreaId(kPromptPage, kPromptArea, kPromptX, top);
    GUIText_DrawCentred(kKeyFont, gKeyPageRows[gKeyEdit.pageRow].name, kPromptCentreX, top + kPromptNameDown, 0);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text, sizeof text, "%s", SysString(kPromptStrings[i]));
        Str_TitleCase(text);
        GUIText_DrawCentred(kNameFont, text, kPromptCentreX, top + kPromptLineDown[i], 0);
    }
}

// Each cell's field id combines the cell base, a flag for the side and the page row, which
// Keys_StartEdit takes apart again. The line positions must match those of Keys_DrawPage, or
// clicks would land on another action.
void Keys_RegisterFields(int x, int y) {
    for (int k = 0; k < kKeyVisibleActions; ++k) {
        const int pageRow = gKeyActions[k].pageRow;
        KeyPageRow& row = gKeyPageRows[pageRow];
        row.x = x + kKeyRowNameX;
        row.y = y + kKeyRowTopY + kKeyRowStep * k;
        const int top = y + kKeyCellTopY + kKeyRowStep * k;
        Mouse_AddField(kKeyFieldCell + kKeyFieldFirst + pageRow, x + kKeyCell1X, top, kKeyCellW, kKeyCellH);
        Mouse_AddField(kKeyFieldCell + kKeyFieldSecond + pageRow, x + kKeyCell2X, top, kKeyCellW, kKeyCellH);
    }
}

void Keys_StartEdit(int32_t fieldId) {
    // The low byte is the page row. Rows out of range or without an action are refused, leaving
    // any current edit as it was.
    const int pageRow = fieldId & 0xFF;
    if (pageRow >= kKeyPageRows || !ActionOfPageRow(pageRow)) return;
    gKeyEdit.editing = 1;
    gKeyEdit.pageRow = pageRow;
    gKeyEdit.side = (fieldId & kKeyFieldFirst) ? 0 : 1;
}

void Keys_CaptureKey() {
    if (!gKeyEdit.editing) return;
    for (const KeyDisplayName& k : gKeyDisplayNames)
        if (DI_KeyPressed(k.code)) {
            Keys_SetKey(gKeyEdit.pageRow, k.code);
            return;
        }
    // Reached only when no key of the display table is down; cancels and leaves the cells
    // unchanged.
    if (DI_KeyPressed(kKeyBackspace)) gKeyEdit.editing = 0;
}

// Stores into the side chosen by Keys_StartEdit, so an edit must have been started first. Each
// path ends the edit.
void Keys_SetKey(int pageRow, int code) {
    if (code == kKeyBackspace || pageRow < 0 || pageRow >= kKeyPageRows) {
        gKeyEdit.editing = 0;
        return;
    }
    // Takes the key away from the action that had it: giving W to "jump" empties the cell of
    // "+forward" that held it. The key previously in the edited cell is replaced.
    RemoveKeyFromCells(code);
    gKeyEdit.editing = 0;
    KeyPageRow& row = gKeyPageRows[pageRow];
    row.set[gKeyEdit.side] = 1;
    row.code[gKeyEdit.side] = code;
    Keys_WriteKbd();
}
