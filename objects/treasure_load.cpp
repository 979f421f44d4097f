// Reading the treasure list and table files.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objects/treasure.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "world/world_memory.h"

TreasureList* gTreasureLists[kMaxTreasureLists];
TreasureTable* gTreasureTables[kMaxTreasureTables];
int32_t gNumTreasureLists = 0;
int32_t gNumTreasureTables = 0;

namespace {
TreasureList* sListBlock = nullptr;
TreasureTable* sTableBlock = nullptr;
uint8_t* sTableBytes = nullptr;  // the table file as read, for the monster records

[[noreturn]] void FileFatal(const char* format, const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, format, name);
    FatalError(text);
}

// Reads the count and records 1..count of `recordBytes` each; record 0 stays zero. Every
// failure ends with `tooMany` (count out of range) or the open error.
uint8_t* ReadRecordFile(const char* name, int recordBytes, int limit, const char* tooMany, int32_t* count) {
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(name, &bytes)) FileFatal("ZORN4: Open Error On %s", name);
    ByteReader r(bytes);
    const int32_t n = r.i32();
    if (!r.ok()) FileFatal("ZORN4: Open Error On %s", name);
    if (n >= limit || n < 0) FatalError(tooMany);
    // Records are whole: a file that ends inside one is damaged.
    if (bytes.size() < static_cast<size_t>(n + 1) * recordBytes) FileFatal("ZORN4: Open Error On %s", name);
    auto* block = static_cast<uint8_t*>(Z4Calloc(n + 1, recordBytes));
    std::memcpy(block + recordBytes, bytes.data() + recordBytes, static_cast<size_t>(n) * recordBytes);
    *count = n;
    return block;
}

void DecodeList(const uint8_t* bytes, TreasureList* list) {
    ByteReader r(bytes, kTreasureListBytes);
    r.bytes(list->unread, sizeof list->unread);
    for (auto& range : list->range) {
        range[0] = r.i16();
        range[1] = r.i16();
    }
}

}  // namespace

void TreasureTable_Decode(const uint8_t* bytes, TreasureTable* table) {
    ByteReader r(bytes, kTreasureTableBytes);
    for (TreasureEntry& e : table->entry) {
        e.kind = r.i16();
        e.chance = r.i16();
        e.a = r.i32();
        e.b = r.i32();
        e.c = r.i32();
        e.listA = r.i16();
        e.listB = r.i16();
    }
}

void LoadTreasureLists() {
    // The treasure rolls draw on the C library's generator, seeded from the clock unless a
    // fixed seed is set (replays then roll the same treasure every run).
    uint32_t seed = 0;
    std::srand(plat::Setting_RandSeed(&seed) ? seed : plat::GetMilliseconds());
    FreeTreasureLists();
    int32_t n = 0;
    uint8_t* raw =
        ReadRecordFile("Z4TRLIST.DAT", kTreasureListBytes, kMaxTreasureLists, "ZORN4: MAX TRLISTS EXCEEDED", &n);
    sListBlock = static_cast<TreasureList*>(Z4Calloc(n + 1, sizeof(TreasureList)));
    for (int i = 0; i <= n; ++i) {
        DecodeList(raw + i * kTreasureListBytes, &sListBlock[i]);
        gTreasureLists[i] = &sListBlock[i];
    }
    FreeBlock(raw);
    gNumTreasureLists = n;
}

void LoadTreasureTables() {
    FreeTreasureTables();
    int32_t n = 0;
    uint8_t* raw =
        ReadRecordFile("Z4TREAS.DAT", kTreasureTableBytes, kMaxTreasureTables, "VX5150: MAX TRTABLES EXCEEDED", &n);
    sTableBlock = static_cast<TreasureTable*>(Z4Calloc(n + 1, sizeof(TreasureTable)));
    for (int i = 0; i <= n; ++i) {
        TreasureTable_Decode(raw + i * kTreasureTableBytes, &sTableBlock[i]);
        gTreasureTables[i] = &sTableBlock[i];
    }
    sTableBytes = raw;
    gNumTreasureTables = n;
}

void FreeTreasureLists() {
    FreeBlockAndClear(sListBlock);
    std::memset(gTreasureLists, 0, sizeof gTreasureLists);
    gNumTreasureLists = 0;
}

void FreeTreasureTables() {
    FreeBlockAndClear(sTableBlock);
    FreeBlockAndClear(sTableBytes);
    std::memset(gTreasureTables, 0, sizeof gTreasureTables);
    gNumTreasureTables = 0;
}

const uint8_t* Treasure_GetTable(int n) {
    return n >= 1 && n <= gNumTreasureTables ? sTableBytes + n * kTreasureTableBytes : nullptr;
}

const TreasureTable* TreasureTable_Get(int n) {
    return n >= 1 && n <= gNumTreasureTables ? gTreasureTables[n] : nullptr;
}
