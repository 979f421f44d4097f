// Monster records and their cache.
#include "creatures/monster_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/party_roster.h"
#include "shell/frame_clock.h"
#include "objects/treasure.h"
#include "platform/sys/files.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/sound_table.h"

// Reads fixed-size monster and sound records from two data files and keeps the loaded ones in a
// flat cache searched by number. LoadMonRec asks FindMonRec first; on a miss it reads, decodes and
// completes the record, then appends it at index gMonRecCount. MonRec_CanLoad probes without
// touching the cache. MonRec_FreeAll releases the records, so a MonRec pointer obtained earlier
// must not be used after it.
MonRecCacheEntry gMonRecCache[kMonRecCacheSize];
int32_t gMonRecCount;

namespace {

constexpr int kMonsterNameChars = 21;  // a replaced name is cut to this length

[[noreturn]] void Fatal(const char* format, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    FatalError(text);
}

// Reads `size` bytes at `offset` of an open file into `out`; bytes past the end of the
// file stay zero. Returns the number of bytes read.
size_t ReadAt(FILE* file, long offset, uint8_t* out, size_t size) {
    // Callers pass uninitialised stack buffers, so this clear keeps stray bytes out of a record
    // after a short read or a failed seek.
    std::memset(out, 0, size);
    if (std::fseek(file, offset, SEEK_SET) != 0) return 0;
    return std::fread(out, 1, size, file);
}

}  // namespace

void MonRec_Decode(const uint8_t* bytes, MonRecData* out) {
    ByteReader reader(bytes, kMonRecSize);
    reader.bytes(out, kMonRecSize);
    // A stored name that fills all 22 bytes would otherwise run on into creatureType when read as
    // a string.
    out->name[sizeof out->name - 1] = 0;
}

void MonSndRec_Decode(const uint8_t* bytes, MonSndRec* out) {
    ByteReader reader(bytes, kMonSndRecSize);
    reader.bytes(out, kMonSndRecSize);
    out->name[sizeof out->name - 1] = 0;
}

MonRec* FindMonRec(int monsterNumber) {
    for (int i = 0; i < gMonRecCount; ++i)
        if (gMonRecCache[i].monsterNumber == monsterNumber) return gMonRecCache[i].rec;
    return nullptr;
}

bool MonRec_CanLoad(int n) {
    if (FindMonRec(n)) return true;
    // Stops one short of the array because LoadMonRec treats a count of 256 as fatal: with 254
    // records cached there is room, with 255 there is none.
    if (n < 0 || gMonRecCount >= kMonRecCacheSize - 1) return false;
    FILE* file = plat::OpenFile("Z4MONS.DAT", "rb");
    if (!file) return false;
    uint8_t bytes[kMonRecSize];
    const size_t got = ReadAt(file, static_cast<long>(n) * kMonRecSize, bytes, sizeof bytes);
    std::fclose(file);
    // A partial record counts as absent. In a 1000-byte file record 2 starts at 680 and yields
    // only 320 of its 340 bytes, so the answer is false.
    return got == sizeof bytes;
}

MonRec* LoadMonRec(int n) {
    if (MonRec* cached = FindMonRec(n)) return cached;
    if (n < 0) Fatal("ZORN4: Bad Monster Number %d", n, 0);

    auto* rec = static_cast<MonRec*>(Z4Calloc(1, sizeof(MonRec)));
    FILE* file = plat::OpenFile("Z4MONS.DAT", "rb");
    if (!file) FatalError("ZORN4: Open Error On Z4MONS.DAT");
    uint8_t bytes[kMonRecSize];
    ReadAt(file, static_cast<long>(n) * kMonRecSize, bytes, sizeof bytes);
    std::fclose(file);
    MonRec_Decode(bytes, &rec->data);

    if (n >= 385 && n <= 819) {
        if (const char* name = MName_Get(n)) {
            // strncpy adds no terminator to a name of 21 or more characters, so byte 21 must
            // already be zero.
            std::memset(rec->data.name, 0, sizeof rec->data.name);
            std::strncpy(rec->data.name, name, kMonsterNameChars);
        }
    }

    rec->treasure[0] = rec->data.treasureTable[0] != 0 ? Treasure_GetTable(rec->data.treasureTable[0]) : nullptr;
    rec->treasure[1] = rec->data.treasureTable[1] != 0 ? Treasure_GetTable(rec->data.treasureTable[1]) : nullptr;

    // Allocated even when soundRecord is 0, so rec->sound can be read without a null test and its
    // cues count as empty.
    rec->sound = static_cast<MonSndRec*>(Z4Calloc(1, sizeof(MonSndRec)));
    const int s = rec->data.soundRecord;
    if (s > 0) {
        FILE* sounds = plat::OpenFile("Z4MONSND.DAT", "rb");
        if (!sounds) FatalError("ZORN4: Error! Can't Open Z4MONSND.DAT");
        uint8_t soundBytes[kMonSndRecSize];
        // A record past the end of the file reads as zeros where the file stops.
        ReadAt(sounds, static_cast<long>(s) * kMonSndRecSize, soundBytes, sizeof soundBytes);
        std::fclose(sounds);
        MonSndRec_Decode(soundBytes, rec->sound);
        for (const MonSoundCue& cue : rec->sound->cues) {
            if (cue.count <= 0) continue;
            for (int16_t id : cue.soundIds) {
                if (id <= 0) continue;
                if (id >= MAXIMUM_MSOUNDS) Fatal("ZORN4: Z4MONSND.DAT Record %d Bad Sound Id %d", s, id);
                SFX_LoadIndex(id);
            }
        }
    }

    // The entry is written before the count grows, so FindMonRec does not meet a half-filled slot.
    gMonRecCache[gMonRecCount].monsterNumber = n;
    gMonRecCache[gMonRecCount].rec = rec;
    if (++gMonRecCount >= kMonRecCacheSize) FatalError("ZORN4: ERROR - MAX_MONRECS EXCEEDED!");
    return rec;
}

void MonRec_FreeAll() {
    for (int i = 0; i < gMonRecCount; ++i) {
        if (!gMonRecCache[i].rec) continue;
        // The sound record is reachable only through its MonRec, so it has to go first.
        std::free(gMonRecCache[i].rec->sound);
        std::free(gMonRecCache[i].rec);
        gMonRecCache[i] = MonRecCacheEntry{0, nullptr};
    }
    gMonRecCount = 0;
}
