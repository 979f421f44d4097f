// The spokes' content tables: scene pieces, object lists, loading pictures, entry points,
// exit labels and ladders; and the placing of the party around the entry point.
#pragma once

#include <cstdint>

constexpr int kMaxScenePieces = 13;

struct ScenePiece {
    const char* name;  // BSP file name without ".bsp"
    int32_t gridX, gridZ, width, depth, xAdjust, zAdjust;
    int32_t progress;  // loading progress added after the piece
};

enum SceneClear : int8_t { CLEAR_UNTOUCHED = 0, CLEAR_BLACK = 1, CLEAR_NOT_BLACK = 2 };

struct SceneRow {
    int32_t spoke;
    int32_t waterArt;  // -1 none
    SceneClear clear;
    int32_t viewCells;
    int32_t sky;  // 1 town spoke with a sky
    int32_t encountersOff;
    int32_t encounter[4];  // retry, distance, idle, after; [0] == 0: unchanged
    int32_t fogProgress;
    int32_t numPieces;
    ScenePiece pieces[kMaxScenePieces];
    int32_t entryPiece;  // scene piece the entry offset is relative to
    int32_t entryOffset[3];
    int32_t entryHeading;
};

// The row of `spoke`, or null when the spoke has none.
const SceneRow* Spoke_SceneRow(int spoke);
// The name of object list `n` (1-based) of `spoke`; null past the last.
const char* Spoke_ObjectListName(int spoke, int n);
// True for the spokes that reset world tag base 0 and load no object list.
bool Spoke_NoObjectLists(int spoke);
char* Spoke_SceneImageName(char* buffer, int size);
void Spoke_SetEntryPoint();

extern int32_t gPartyPlaceWord;  // cleared when a new game enters the world

void Party_PlaceMembers(int32_t playerId);
void Party_PlaceMember(int row, int slot);

constexpr int kExitLabelRows = 96;
struct ExitLabelRow {
    int32_t spoke;
    int32_t worldTag;
    int32_t name;
};
// A row index, -1 (no exit row) or -2 (no label).
int ExitLabel_Find(int32_t tag);
int ExitLabel_FindAlternative(int number);
const ExitLabelRow& ExitLabel_Row(int index);

struct LadderRow {
    int32_t spoke;
    int32_t piece;
    int32_t tags[4];
    float bottom[3], top[3], exit[3];
};
// The ladder use of the player: near a ladder of the current spoke whose objects include the
// one used, starts a climb up or down (body flags 0x2000 / 0x4000); used again while climbing,
// reverses it.
void Ladder_Use(int row, int32_t tag);
// Row `index` of the ladder table, or null.
const LadderRow* Ladder_Row(int index);
