// What the files of the save and load screen share: the screen's state, its layout and the
// steps the tests drive one by one.
#pragma once

#include <cstdint>

#include "screens/savegame_file.h"
#include "screens/save_load.h"

struct Bmp8888;
struct VideoTexture;

namespace saveload {

constexpr int kPanelW = 618, kPanelH = 574;
constexpr int kPanelX = 640 - kPanelW / 2, kPanelY = 392 - kPanelH / 2;
constexpr int kPaneX = kPanelX + 290;   // the details pane
constexpr int kCursorX = kPanelX + 290, kCursorY = kPanelY + 268;
constexpr int kVisibleEntries = 5;
constexpr int kEntryStep = 60;
constexpr int kEntryTop = kPanelY + 238;
constexpr int kEntryW = 435, kEntryH = 56;
constexpr int kArrowSide = 30;
// The scroll thumb's track between the arrows beside the visible entries, virtual pixels.
constexpr int kTrackHeight = kVisibleEntries * kEntryStep - 2 * kArrowSide;
constexpr int kArrowLitMs = 200;
// The details pane above the list: the picture on the right at the pane's x, the texts to its
// left; nothing of the pane reaches below kPaneBottom (the list's first entry begins there).
constexpr int kPictureSide = 168;
constexpr int kPictureX = kPaneX + 40, kPictureY = kPanelY + 56;
constexpr int kPaneTextX = kPanelX + 20, kPaneTextY = kPanelY + 70;
constexpr int kPaneGap = 12;  // between the pane's texts and its picture
constexpr int kPaneBottom = kEntryTop - 14;
// An entry's three lines, from the top of its box: baselines inside the box's bevel.
constexpr int kEntryTextX = 10, kEntryLine1Y = 15, kEntryLine2Y = kEntryLine1Y + 18, kEntryLine3Y = kEntryLine1Y + 34;

constexpr int32_t kFieldArrowUp = 2, kFieldArrowDown = 3, kFieldThumb = 4, kFieldTag = 5;
constexpr int32_t kFieldEntry = 0x10000;    // + entry index
constexpr int32_t kFieldButton = 0x2000000; // + button number
enum Button : int { BTN_SAVE = 0, BTN_QUIT = 1, BTN_CLOSE = 2, BTN_EXIT = 4 };

// A text of the details pane as it is drawn.
struct PaneLine {
    int32_t font, x, y;
    char text[96];
};
constexpr int kPaneLines = 16;
struct Pane {
    VideoTexture* picture;  // null: none
    int32_t count;
    PaneLine lines[kPaneLines];
};

struct Screen {
    int32_t open;
    int32_t row;
    int32_t saveFlag;      // 1 save screen, 0 load screen
    int32_t first;         // first visible entry
    int32_t selected;      // -1 none
    int32_t hover;         // -1 none
    int32_t shown;         // the entry whose details are read, -1 none
    int32_t rebuild;       // free and build the list again before the next draw
    int32_t dragging;
    int32_t arrowLitMs[2];
    int32_t lit;           // the field under the cursor
    int32_t result;
    int32_t nextState;     // the game state chosen on closing, 0 none
    int32_t exitSave;      // the exit button: the final quick save follows the closing
    Bmp8888* picture;      // the new save's picture and its texture
    VideoTexture* pictureTexture;
    SaveInfo* details;     // the shown entry's details, null when none were read
};
extern Screen gScreen;

// Splits a file name into the entry's three lines.
void SplitName(const char* name, SaveListEntry* entry);
// The entry to show changed: frees the details and reads "Save/" + the entry's name (-1: none).
void ShowEntry(int entry);
// A left click on list entry `entry`: a save screen selects it, or clears the selection when it
// was selected; a load screen selects it, and chooses it for loading when it was selected
// (its path in gSaveGameName, the screen closes with 0).
void ClickEntry(int entry);
// Deletes the file of list entry `entry` (right click): the selection is cleared and the list
// is built again before the next frame.
void DeleteEntry(int entry);
// What the details pane shows: the hovered entry, else the selected one, else (save screen) the
// new save.
void BuildPane(Pane* pane);
// Saves party row `row` with `write` (SaveGame_WriteNamed in the game) and, once the new file is
// complete, deletes the chosen entry's file (-1: none). 0, or -1 when nothing was saved and the
// chosen file stays.
int SaveOver(int row, int chosen, int (*write)(int row));
// Reports a save's result: 3042 in the status line or 3043 as an alert.
void ReportSave(int result);
// The tag entry's text closed with Enter: empty clears the tag, letters, digits and blanks
// become the tag; anything else is refused (false) and the tag stays.
bool TakeTag(const char* text);
// Captures the new save's picture and makes its texture; FreePicture releases both.
void CapturePicture();
void FreePicture();
// The quick save with the picture already captured; SaveGame_Save captures its own first.
// Reports its result (3042 or the 3043 alert) and returns it: 0, or -1 when nothing was saved.
int QuickSave(int row);
// The exit's final quick save (single player or host), after the screen closed. True when the
// stay is to end: the save was written, or the game ends anyway (the window is closing, the
// session or the stay ended during the gather). False when the save failed and the world goes
// on: the game the player meant to keep would be lost with it, and the failure's alert would
// stand where no one sees it; the player can exit again or quit. Each failure is logged as one
// of the two.
bool ExitSave(int row);
// The hero stored in roster slot 1 before a save; false when the roster write failed.
bool StoreHero(int row);
// What a save needs first: on the host of a network game the players' whole heroes
// (gathered), in single player the hero in roster slot 1. False when the save must not be
// written: the roster write failed, or this machine is a joiner.
bool PrepareHeroes(int row);

}  // namespace saveload
