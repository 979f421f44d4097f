// The prop records of "Z4PROP.DAT", read one at a time on first use.
#include <cstdio>
#include <cstring>

#include "objects/object_defs.h"
#include "platform/sys/files.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "world/world_memory.h"

// Indexed by record number; a slot stays null until LOADPROP has read its record.
PropRecord* gPropRec[MAX_PROPS];

namespace {
constexpr const char* kPropFile = "Z4PROP.DAT";

// The reads follow the file's field order, so moving one shifts every field after it. The last
// name byte is forced to zero, which cuts a name that fills the field.
void DecodePropRecord(const uint8_t* bytes, PropRecord* rec) {
    ByteReader r(bytes, kPropRecordBytes);
    r.bytes(rec->name, sizeof rec->name);
    rec->name[sizeof rec->name - 1] = 0;
    rec->model = r.i16();
    rec->linkModel = r.i16();
    rec->kind = r.i16();
    rec->reserved28 = r.i32();
    rec->flags = r.u32();
    rec->radius = r.f32();
    rec->halfHeight = r.f32();
    rec->fall = r.f32();
    rec->reserved48 = r.i16();
    rec->openEffect = r.i16();
    rec->sound = r.i16();
    rec->reserved54 = r.i16();
    rec->soundRadius = r.i32();
    rec->emitter = r.i16();
    rec->reserved62 = r.i16();
}

void Warn(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    ShowStatusMessage(text);
}
}  // namespace

// Returns 0 when the record is loaded or already was, -1 for a bad number; a file that can't be
// opened is fatal.
int LOADPROP(int n) {
    if (n >= MAX_PROPS) {
        Warn("ZORN4: Error - MAX_PROPS EXCEEDED! RECNO = %d", n);
        return -1;
    }
    if (n >= 0 && gPropRec[n]) return 0;
    FILE* file = plat::OpenFile(kPropFile, "rb");
    if (!file) {
        char text[96];
        std::snprintf(text, sizeof text, "ZORN4: ERROR! Can't Open %s", kPropFile);
        FatalError(text);
    }
    uint8_t bytes[kPropRecordBytes];
    int32_t count = 0;
    if (std::fread(bytes, 1, 4, file) == 4) count = ByteReader(bytes, 4).i32();
    // A count past the file's end names records that are not there: only whole records read.
    bool read = false;
    // The count takes up the first record's space, so record n starts at n * kPropRecordBytes and
    // record 0 can't be loaded.
    if (n >= 1 && n <= count && std::fseek(file, static_cast<long>(n) * kPropRecordBytes, SEEK_SET) == 0)
        read = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!read) {
        Warn("ZORN4: Error - INVALID PROP RECNO = %d", n);
        return -1;
    }
    // Allocated only after a whole record was read, so a failed call leaves the slot null and a
    // later call tries again.
    auto* rec = static_cast<PropRecord*>(Z4Malloc(sizeof(PropRecord)));
    DecodePropRecord(bytes, rec);
    if (n <= 559 && gPropNameTable[n]) {
        // Cleared first so that no tail of the file's longer name is left behind a shorter table
        // name.
        std::memset(rec->name, 0, sizeof rec->name);
        std::strncpy(rec->name, gPropNameTable[n], kPropNameChars);
    }
    gPropRec[n] = rec;
    return 0;
}

void FreePropRecords() {
    for (PropRecord*& rec : gPropRec) FreeBlockAndClear(rec);
}

// Loads the record on first use. The pointer belongs to the table and is good until
// FreePropRecords.
const PropRecord* PropRec_Get(int n) {
    if (n < 0 || n >= MAX_PROPS) return nullptr;
    if (!gPropRec[n] && LOADPROP(n) != 0) return nullptr;
    return gPropRec[n];
}
