// Treasure lists (ranges of item record numbers) and treasure tables (what a container
// holds), read once at start-up from "Z4TRLIST.DAT" and "Z4TREAS.DAT".
#pragma once

#include <cstdint>

constexpr int kMaxTreasureLists = 256;    // list numbers of "Z4TRLIST.DAT" stay below this
constexpr int kMaxTreasureTables = 350;   // table numbers of "Z4TREAS.DAT" stay below this
constexpr int kTreasureListBytes = 60;    // one list record (and the file's header record)
constexpr int kTreasureTableBytes = 200;  // one table record (and the file's header record)
constexpr int kTreasureListRanges = 10;
constexpr int kTreasureTableEntries = 10;

// Ten {lowest, highest} item record ranges; a range whose lowest is 0 or less is empty.
struct TreasureList {
    uint8_t unread[20];
    int16_t range[kTreasureListRanges][2];
};
static_assert(sizeof(TreasureList) == kTreasureListBytes);

// Entry kinds of a treasure table or a monster's loot table.
enum TreasureKind : int16_t {
    TREASURE_NONE = 0,
    TREASURE_DICE = 1,
    TREASURE_DICE2 = 2,
    TREASURE_LISTS = 3,
    TREASURE_XP = 4
};

// One weighted entry: kinds 1, 2 and 4 roll `a` dice of `b` sides plus `c`; kind 3 picks
// from the lists a, b, c with chances listA and listB (the third takes the rest).
struct TreasureEntry {
    int16_t kind;
    int16_t chance;  // percent
    int32_t a, b, c;
    int16_t listA, listB;
};
static_assert(sizeof(TreasureEntry) == 20);

struct TreasureTable {
    TreasureEntry entry[kTreasureTableEntries];
};
static_assert(sizeof(TreasureTable) == kTreasureTableBytes);

// Record i (1..count) of each file; entry 0 holds the file's header record. Null past the
// count.
extern TreasureList* gTreasureLists[kMaxTreasureLists];
extern TreasureTable* gTreasureTables[kMaxTreasureTables];
extern int32_t gNumTreasureLists;
extern int32_t gNumTreasureTables;

// Seeds the runtime generator from the millisecond clock and reads "Z4TRLIST.DAT"; a
// missing, short or overfull file is fatal.
void LoadTreasureLists();
// Reads "Z4TREAS.DAT"; a missing, short or overfull file is fatal.
void LoadTreasureTables();
void FreeTreasureLists();
void FreeTreasureTables();

// Decodes one 200-byte table record (a treasure table, or a monster record's loot table).
void TreasureTable_Decode(const uint8_t* bytes, TreasureTable* table);
// The stored bytes of table `n` (as the monster records keep them), null when absent.
const uint8_t* Treasure_GetTable(int n);
// The table numbered `n`, null when the file has no such table.
const TreasureTable* TreasureTable_Get(int n);

// An item record number from one of the three lists (chances A and B percent), or 0 for
// none. Empty second and third list numbers are filled in the caller's entry.
int32_t RollTreasureList(int32_t* lists, int chanceA, int chanceB);
// The index-th value (0..19) of a list's ranges: even indices lowest, odd highest; 0 for a
// list or index out of range.
int32_t GetTreasureListEntry(int list, int index);
