// String files: loading, the halving lookup and the tables filled from them.
#include "render/string_files.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

// Loads string files made of a count, a table of id and offset pairs, and the texts, and answers
// lookups by id. LoadFile reads a file into a StringFile, Find searches its table and TextOf turns
// the offset into a pointer. Item names are copied out and their buffer freed at once, while the
// monster, prop and system tables point into buffers that must stay loaded until the matching free
// call. LoadSTRINGS also hands out spell names and fills the item name slots from the system
// strings.
const char* gMonsterNameTable[kMonsterNameCount] = {};
const char* gPropNameTable[kPropNameCount] = {};
char gItemNameSlotsA[kItemNameSlotsA][kNameSlotBytes] = {};
char gItemNameSlotsB[kItemNameSlotsB][kNameSlotBytes] = {};

namespace {

constexpr int kItemNameWorkBytes = 256;

// One loaded string file: the whole file plus a zero after it, so that every text
// offset inside the file ends in a terminator.
struct StringFile {
    // Owned by this record: allocated in LoadFile, released by FreeFile.
    char* buffer = nullptr;
    int32_t size = 0;
    int32_t count = 0;
    const char* emptyMessage = "";
};

StringFile s_items{nullptr, 0, 0, "ZORN4: *ERROR* IName String File Empty!"};
StringFile s_monsters{nullptr, 0, 0, "ZORN4: *ERROR* MName String File Empty!"};
StringFile s_props{nullptr, 0, 0, "ZORN4: *ERROR* PName String File Empty!"};
StringFile s_system{nullptr, 0, 0, "ZORN4: *ERROR* System String File Empty!"};
const char* s_sysStrings[kSysStringCount] = {};

// Loads `plain` in the current language into `file`. False when the file is missing.
bool LoadFile(const char* plain, StringFile* file, const char* mallocMessage) {
    char name[64];
    StringFile_Name(plain, name, sizeof name);
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(name, &bytes)) return false;
    // An empty file is reported through the allocation message, with 0 as its byte count.
    if (bytes.empty()) {
        char message[256];
        std::snprintf(message, sizeof message, mallocMessage, 0);
        FatalError(message);
    }
    file->size = static_cast<int32_t>(bytes.size());
    file->buffer = static_cast<char*>(Z4Malloc(file->size + 1));
    std::memcpy(file->buffer, bytes.data(), bytes.size());
    file->buffer[file->size] = 0;
    ByteReader r(bytes);
    // The count comes first, then 8 bytes per entry. A count of 3 needs 24 bytes after the first
    // 4, so the file must hold at least 28. The product is taken in 64 bits because a bad count
    // could overflow 32.
    file->count = r.i32();
    // A table that does not fit in the file is as unusable as an empty one.
    if (!r.ok() || file->count <= 0 || static_cast<int64_t>(file->count) * 8 > file->size - 4)
        FatalError(file->emptyMessage);
    return true;
}

// Entry i starts at byte 4 + 8 * i with its id, and its text offset follows 4 bytes later. Entry 2
// has its id at 20 and its offset at 24, counted from the start of the file.
int32_t EntryId(const StringFile& f, int32_t i) {
    ByteReader r(f.buffer, static_cast<size_t>(f.size));
    r.seek(4 + static_cast<size_t>(i) * 8);
    return r.i32();
}

int32_t EntryOffset(const StringFile& f, int32_t i) {
    ByteReader r(f.buffer, static_cast<size_t>(f.size));
    r.seek(8 + static_cast<size_t>(i) * 8);
    return r.i32();
}

// The halving search; -1 when the id is missing (fatal for the system strings). An
// offset outside the file is treated as missing.
int32_t Find(const StringFile& f, int32_t id, bool system) {
    if (!f.buffer || f.count <= 0) FatalError(f.emptyMessage);
    // Needs ids in ascending order. The last entry is tried first, then the step halves from
    // `low`. With 5 entries and the id at index 3, the probes are 4, 2, 4 and 3.
    int32_t index = f.count - 1, step = f.count - 1, low = 0;
    for (;;) {
        if (index < f.count && EntryId(f, index) == id) {
            int32_t offset = EntryOffset(f, index);
            return offset >= 0 && offset < f.size ? offset : -1;
        }
        if (step == 0 || index >= f.count) {
            if (!system) return -1;
            char message[256];
            std::snprintf(message, sizeof message, "ZORN4: *ERROR* System String #%d Not Found", id);
            FatalError(message);
        }
        if (EntryId(f, index) < id) low = index + 1;
        step /= 2;
        index = low + step;
        // Pulls a probe past the end back toward `low`. If the id lies beyond the last entry,
        // `low` equals the count, the step runs down to 0 and the search ends as missing.
        while (index >= f.count && step > 0) {
            step /= 2;
            index = low + step;
        }
    }
}

const char* TextOf(const StringFile& f, int32_t id, bool system) {
    int32_t offset = Find(f, id, system);
    // For system strings Find already stops on a missing id, so this message is for an entry whose
    // offset lies outside the file.
    if (offset < 0) {
        if (system) {
            char message[256];
            std::snprintf(message, sizeof message, "ZORN4: *ERROR* System String #%d Not Found", id);
            FatalError(message);
        }
        return nullptr;
    }
    return f.buffer + offset;
}

void FreeFile(StringFile* f) {
    std::free(f->buffer);
    f->buffer = nullptr;
    f->size = f->count = 0;
}

void CopySlot(char* slot, const char* text) { std::snprintf(slot, kNameSlotBytes, "%s", text ? text : ""); }

}  // namespace

void StringFile_Name(const char* plain, char* out, int outBytes) {
    // English files carry the plain name; other languages put their letter in front, so 'D' gives
    // DINAME.DAT.
    if (gLanguage == 'E')
        std::snprintf(out, static_cast<size_t>(outBytes), "%s", plain);
    else
        std::snprintf(out, static_cast<size_t>(outBytes), "%c%s", gLanguage, plain);
}

void IName_Load() {
    if (!LoadFile("INAME.DAT", &s_items, "ZORN4: Unable To Malloc IName Buffer (%d Bytes)")) return;
    for (int id = 1; id <= kMaxItemId; ++id) {
        const char* text = TextOf(s_items, id, false);
        // An item without a text keeps the name it already has.
        if (!text) {
            DebugLog("IName_Load(): no name for item %d", id);
            continue;
        }
        char work[kItemNameWorkBytes];
        std::snprintf(work, sizeof work, "%s", text);
        // Cuts the name to kItemNameLen - 1 characters plus terminator. kItemNameLen must not
        // exceed the size of `work`.
        work[kItemNameLen - 1] = 0;
        std::memcpy(gItemData[id].name, work, kItemNameLen);
    }
    FreeFile(&s_items);
}

void MName_Load() {
    if (!LoadFile("MNAME.DAT", &s_monsters, "ZORN4: Unable To Malloc MNames (%d Bytes)")) return;
    // Entries point into the file's buffer, so it is not freed here. Ids with no text become null.
    for (int k = 0; k < kMonsterNameCount; ++k)
        gMonsterNameTable[k] = TextOf(s_monsters, kFirstMonsterNameId + k, false);
}

void PName_Load() {
    if (!LoadFile("PNAME.DAT", &s_props, "ZORN4: Unable To Malloc PNames (%d Bytes)")) return;
    gPropNameTable[0] = nullptr;
    for (int k = 1; k < kPropNameCount; ++k) gPropNameTable[k] = TextOf(s_props, k, false);
}

void LoadSTRINGS() {
    if (!LoadFile("Z4STRING.DAT", &s_system, "ZORN4: Unable To Malloc System Strings (%d Bytes)"))
        FatalError("ZORN4: *ERROR* Unable To Open Z4String.Dat");
    int n = 0;
    // Groups are packed one after another, and SysString repeats this count to find an id, so both
    // must walk the groups in the same order. kSysStringCount must cover the sum of the group
    // sizes.
    for (const SysStringGroup& g : kSysStringGroupIds)
        for (int32_t id = g.first; id <= g.last; ++id) s_sysStrings[n++] = TextOf(s_system, id, true);
    Spell_ClearNames();
    // SysString reads the table filled above, so this has to come after that loop. Spells 1 to 145
    // use ids 9001 to 9145.
    for (int spell = 1; spell <= 145; ++spell) Spell_SetName(spell, SysString(9000 + spell));
    for (int i = 0; i < kItemNameSlotsA; ++i) CopySlot(gItemNameSlotsA[i], SysString(9200 + i));
    for (int i = 0; i < kItemNameSlotsB; ++i) CopySlot(gItemNameSlotsB[i], SysString(9250 + i));
}

// These four return a byte offset into the file buffer, not a text, and end in FatalError if that
// buffer is not loaded. Only the system lookup is also fatal for a missing id.
int32_t IName_Find(int32_t id) { return Find(s_items, id, false); }
int32_t MName_Find(int32_t id) { return Find(s_monsters, id, false); }
int32_t PName_Find(int32_t id) { return Find(s_props, id, false); }
int32_t SysString_Find(int32_t id) { return Find(s_system, id, true); }

// The tables are cleared with their buffers: nothing may read them after shut-down.
void MName_Free() {
    FreeFile(&s_monsters);
    for (const char*& p : gMonsterNameTable) p = nullptr;
}

void PName_Free() {
    FreeFile(&s_props);
    for (const char*& p : gPropNameTable) p = nullptr;
}

void SysString_Free() {
    FreeFile(&s_system);
    for (const char*& p : s_sysStrings) p = nullptr;
}

const char* SysString(int32_t id) {
    int n = 0;
    for (const SysStringGroup& g : kSysStringGroupIds) {
        // `n` counts the strings of the groups already passed. If the first group holds 10 ids,
        // the third id of the second group is entry 12. A cleared entry reads as an empty text.
        if (id >= g.first && id <= g.last) return s_sysStrings[n + id - g.first] ? s_sysStrings[n + id - g.first] : "";
        n += g.last - g.first + 1;
    }
    return "";
}

const char* SysString_Text(int32_t id) {
    // Find would raise a fatal error on an unloaded file, so that case is answered here. This call
    // searches the file itself and so also reaches ids outside the groups.
    if (!s_system.buffer || s_system.count <= 0) return "";
    const char* text = TextOf(s_system, id, false);
    return text ? text : "";
}

const char* MName_Get(int id) {
    // Null means either an id outside the table or a monster with no name.
    if (id < kFirstMonsterNameId || id >= kFirstMonsterNameId + kMonsterNameCount) return nullptr;
    return gMonsterNameTable[id - kFirstMonsterNameId];
}

// Never hands back null to the caller, who closes the file with File_Close.
FILE* File_OpenOrDie(const char* name) {
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) {
        char message[256];
        std::snprintf(message, sizeof message, "KORVEX: Open Error On %s", name);
        FatalError(message);
    }
    return f;
}

void File_Close(FILE* file) {
    if (file) std::fclose(file);
}

void File_ReadAt(FILE* file, long offset, int32_t count, void* buffer) {
    if (!file || count <= 0) return;
    std::fseek(file, offset, SEEK_SET);
    size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file);
    // A short read is padded with zeros: if 60 of 100 bytes arrive, the last 40 are cleared. With
    // no file or a count of 0 or less the buffer is left untouched.
    if (got < static_cast<size_t>(count))
        std::memset(static_cast<char*>(buffer) + got, 0, static_cast<size_t>(count) - got);
}
