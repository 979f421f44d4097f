// The save and load screen: the list of the savegames in "Save/" newest first, the details of
// the entry under the mouse, writing a new savegame or one over a chosen entry, the tag of new
// file names, and the quick save the stay makes at each change of spoke.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSaveListNameBytes = 260;  // a file name inside "Save/"
constexpr int kSaveListLineBytes = 64;   // one of an entry's three lines
constexpr int kSaveTagChars = 18;        // the longest description tag

// One listed savegame: its name, its number, its place in the folder scan, and the three lines
// its name splits into at its '-' signs.
struct SaveListEntry {
    char fileName[kSaveListNameBytes];
    int32_t saveNumber;
    int32_t index;
    char line1[kSaveListLineBytes];
    char line2[kSaveListLineBytes];
    char line3[kSaveListLineBytes];
};
static_assert(sizeof(SaveListEntry) == 460);

extern SaveListEntry* gSaveList;  // null while no list is built
extern int32_t gSaveListCount;
// The number the next savegame file gets: one more than the highest listed, at least 1.
extern int32_t gSaveNumber;
// The description tag that goes into new file names; cleared each time the screen opens.
extern char gSaveTag[kSaveTagChars + 1];

// Runs the screen for party row `row`: a save screen (`saveFlag` 1, in the world) or a load
// screen (0, `mode` the menu frame's network poll). 0 when a game was chosen for loading
// (its path in gSaveGameName), else 1 for a save screen and -1 for a load screen.
int SaveLoad_Run(int row, int saveFlag, int mode);
// One frame's drawing of the screen and its mouse fields.
void SaveLoad_Draw();

// The quick save of party row `row` (single player and the host), reported in the status line.
void SaveGame_Save(int row);
// The host of a network game, before it saves: asks the owner of every party hero in the
// world for its whole record (NetMsg_PCFULL) and runs `frame` (null: the gathering frame,
// SaveGame_SetGatherFrame) until every record asked for has arrived; `savingRow` counts as
// received. A frame returns true when the world says stop (ModalFrame_End). False, and the
// save must not be written, when the wait ended otherwise: a hero asked for left the world
// or its owner the session before its record came, an owner's answer was refused, the frame
// said stop, the window closed or the session ended; and on a joiner, which asks nothing.
bool SaveGame_GatherFullPCs(int savingRow, bool (*frame)(int row) = nullptr);
// The frame the saves' gathering runs: null (the default) a frame of the world behind the
// screen, with the idle service and its session pump; tests give their own.
void SaveGame_SetGatherFrame(bool (*frame)(int row));
// Writes "Save/" + the file name of party row `row` with the current spoke's name as its
// description; 0, or -1 when nothing was written (the save's previous files stay).
int SaveGame_WriteNamed(int row);
// The file name of a new savegame of party row `row` (number, tag, world time, hero, level);
// false when it does not fit.
bool SaveGame_MakeFileName(int row, char* out, size_t outBytes);
// The game-world time text: day, hour, minute and the half of the day.
void SaveGame_WorldTimeText(char* out, size_t outBytes);

// The list: built from the folder only when none exists; freed with the details picture.
void SaveList_Build();
// The names in `folder` that begin with the list's prefix (case-insensitive), count in `count`,
// kSaveListNameBytes each; the caller frees them (std::free). Removes leftover ".new" files.
char* SaveList_Scan(const char* folder, int* count);
void SaveList_Free();
// Builds the list when needed; first + step held within the list (0 for an empty list).
int SaveList_Refresh(int step, int first);
// Frees the details pane's picture.
void SaveList_FreeThumb();
// Draws entry `entry` of the list at list position `slot` and registers its mouse field.
void SaveList_DrawEntry(int entry, int slot, bool selected);
