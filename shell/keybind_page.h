// The key-binding page of the options screen: the bindable actions with up to two keys
// each. A clicked key cell waits for a key; the page is turned back into console "bind"
// lines and saved with the configuration ("config.dat" and "default.kbd").
#pragma once

#include <cstdint>

constexpr int kKeysPageX = 340;  // origin of the key page on the options screen
constexpr int kKeysPageY = 108;
constexpr int kKeyActionRows = 34;      // rows of the action table (29 in use)
constexpr int kKeyPageRows = 34;        // page rows, indexed by an action's page row
constexpr int kKeyVisibleActions = 22;  // action rows drawn on the page (with cells)
constexpr int kKeyDisplayNames = 84;    // keys that can be shown on or assigned from the page
constexpr int kKeyCommandBytes = 32;
constexpr int kKeyDefaultBytes = 16;
constexpr int kKeyRowNameBytes = 64;
constexpr int kKeyActionNameBase = 4200;  // system string of action name offset 0

// Layout of the page relative to its origin.
constexpr int kKeyRowNameX = 60;
constexpr int kKeyRowTopY = 91;
constexpr int kKeyRowStep = 30;
constexpr int kKeyCellTopY = 74;  // field top of row 0
constexpr int kKeyCell1X = 317;
constexpr int kKeyCell2X = 413;
constexpr int kKeyCellW = 94;
constexpr int kKeyCellH = 26;

// Field identifiers of the key cells: + 0x200 first cell / 0x100 second + page row.
constexpr int32_t kKeyFieldCell = 0x8000000;
constexpr int32_t kKeyFieldFirst = 0x200;
constexpr int32_t kKeyFieldSecond = 0x100;

constexpr int kKeyBackspace = 14;

struct KeyAction {
    int32_t pageRow;
    int32_t nameOffset;              // + 4200
    char command[kKeyCommandBytes];  // with its double quotes; "" for an unused row
    char keys[2][kKeyDefaultBytes];  // default key names ("" none)
};
extern const KeyAction gKeyActions[kKeyActionRows];

struct KeyDisplayName {
    char name[kKeyDefaultBytes];
    int32_t code;
};
extern const KeyDisplayName gKeyDisplayNames[kKeyDisplayNames];

struct KeyPageRow {
    int32_t x, y;
    char name[kKeyRowNameBytes];
    int32_t set[2];   // first and second cell hold a key
    int32_t code[2];  // their key codes
};
extern KeyPageRow gKeyPageRows[kKeyPageRows];

struct KeyEditState {
    int32_t editing;
    int32_t pageRow;
    int32_t side;  // 0 first cell, 1 second
};
extern KeyEditState gKeyEdit;

void Keys_LayoutActions(int x, int y);
// Fills the cells from the binding list (the key page's actions only).
void Keys_ReadBindings();
// Rebinds every key from the page's cells, re-reads them and saves the configuration.
void Keys_WriteKbd();
void Keys_RestoreDefaults(int x, int y);
void Keys_DrawPage(int x, int y);
void Keys_RegisterFields(int x, int y);
// Starts editing a cell from its field identifier; an identifier of no page row is ignored.
void Keys_StartEdit(int32_t fieldId);
// While editing: the first key of the display table that is down becomes the cell's key;
// Backspace alone cancels.
void Keys_CaptureKey();
void Keys_SetKey(int pageRow, int code);
// Index of the code in the display table, -1 when absent.
int Keys_FindDisplayKey(int code);
