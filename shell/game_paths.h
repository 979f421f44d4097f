// The path table: folders the game reads its speech, music and models from.
#pragma once

constexpr int kPathSlots = 10;
constexpr int kPathBytes = 128;

enum PathSlot : int {
    PATH_INSTALL = 0,
    PATH_CDROM = 1,
    PATH_NARRATOR = 2,
    PATH_SPEECH = 3,
    PATH_MUSIC = 4,
    PATH_MODEL_MONSTER = 5,
    PATH_MODEL_PROP = 6,
    PATH_MODEL_ITEM = 7,
    PATH_MODEL_REFPAL = 8,
    PATH_MOVIE = 9,
};

extern char gPathTable[kPathSlots][kPathBytes];

// Writes the defaults into the table, records the non-empty slots in "SSPATH.DAT" (a file
// written at every start and never read) and normalises every path to end in '/'.
void LoadPaths();
