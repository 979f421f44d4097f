// The indexed string files: item names "INAME.DAT", monster names "MNAME.DAT", prop names
// "PNAME.DAT" and the system strings "Z4STRING.DAT", one set per language (the language
// letter goes in front of the name unless it is 'E').
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kFirstMonsterNameId = 385;
constexpr int kMonsterNameCount = 435;   // ids 385..819
constexpr int kPropNameCount = 560;      // prop numbers 0..559 (0 stays null)
constexpr int kSysStringGroups = 56;
constexpr int kSysStringCount = 2467;
constexpr int kItemNameSlotsA = 30;      // system strings 9200..9229
constexpr int kItemNameSlotsB = 10;      // system strings 9250..9259
constexpr int kNameSlotBytes = 32;

struct SysStringGroup {
    int32_t first, last;
};
extern const SysStringGroup kSysStringGroupIds[kSysStringGroups];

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
