// The indexed string files: item names "INAME.DAT", monster names "MNAME.DAT", prop names
// "PNAME.DAT" and the system strings "Z4STRING.DAT", one set per language (the language
// letter goes in front of the name unless it is 'E').
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kFirstMonsterNameId = 385;
constexpr int kMonsterNameCount = 435;  // ids 385..819
constexpr int kPropNameCount = 560;     // prop numbers 0..559 (0 stays null)
constexpr int kSysStringGroups = 56;
constexpr int kSysStringCount = 2467;
constexpr int kItemNameSlotsA = 30;  // system strings 9200..9229
constexpr int kItemNameSlotsB = 10;  // system strings 9250..9259
constexpr int kNameSlotBytes = 32;

struct SysStringGroup {
    int32_t first, last;
};
// The id ranges of the system strings, in file order (the data kit writes the same ranges).
inline constexpr SysStringGroup kSysStringGroupIds[kSysStringGroups] = {
    {1000, 1011}, {1100, 1105}, {1200, 1256}, {1300, 1315}, {1400, 1442}, {1500, 1501}, {1600, 1615}, {1700, 1750},
    {1800, 1863}, {2000, 2011}, {2100, 2104}, {2200, 2215}, {2400, 2527}, {3000, 3050}, {3500, 3595}, {4000, 4067},
    {4200, 4233}, {4650, 4654}, {4700, 4712}, {4750, 4765}, {4800, 4803}, {4850, 4861}, {4900, 4904}, {4950, 4973},
    {5000, 5273}, {5500, 5764}, {6000, 6108}, {6300, 6308}, {6400, 6408}, {6800, 6801}, {7000, 7005}, {7100, 7117},
    {7200, 7220}, {7250, 7270}, {7300, 7309}, {7350, 7359}, {7500, 7579}, {7800, 7919}, {8000, 8026}, {8100, 8105},
    {8150, 8155}, {8200, 8230}, {8300, 8480}, {8500, 8719}, {8800, 8823}, {8900, 8905}, {9001, 9145}, {9200, 9229},
    {9250, 9259}, {9400, 9423}, {9500, 9503}, {9550, 9555}, {9600, 9611}, {9650, 9654}, {9800, 9813}, {9900, 9905},
};

extern const char* gMonsterNameTable[kMonsterNameCount];
extern const char* gPropNameTable[kPropNameCount];
// Name slots the item-table builder reads.
extern char gItemNameSlotsA[kItemNameSlotsA][kNameSlotBytes];
extern char gItemNameSlotsB[kItemNameSlotsB][kNameSlotBytes];

void IName_Load();
void MName_Load();
void PName_Load();
void LoadSTRINGS();

// Text offset of an id within the loaded file of its kind; -1 when a name file lacks
// the id (a missing system string is fatal).
int32_t IName_Find(int32_t id);
int32_t MName_Find(int32_t id);
int32_t PName_Find(int32_t id);
int32_t SysString_Find(int32_t id);

void MName_Free();
void PName_Free();
void SysString_Free();

// The text of system string `id` (an id of one of the groups), or "" when it has none.
const char* SysString(int32_t id);
// The text of any id the loaded system string file holds, inside the groups or not (the
// main menu's button labels use their button ids), or "" when it has none.
const char* SysString_Text(int32_t id);
// The name of monster number `id` (385..819), or null.
const char* MName_Get(int id);

// The language form of a file name: "%c<name>" unless gLanguage is 'E'.
void StringFile_Name(const char* plain, char* out, int outBytes);

// File helpers of the script data loaders.
FILE* File_OpenOrDie(const char* name);
void File_Close(FILE* file);
void File_ReadAt(FILE* file, long offset, int32_t count, void* buffer);
