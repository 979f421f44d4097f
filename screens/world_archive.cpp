// Packing and unpacking the world archive.
#include "screens/world_archive.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "screens/automap_mask_stream.h"
#include "screens/screen_services.h"
#include "screens/world_state_file.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_loop.h"
#include "shell/spoke.h"
#include "shell/status_message.h"

namespace {

// Packs the world state, terrain-object files, segment files, automap masks and roster into one
// block behind a fixed header, and unpacks such a block into work files. WorldArchive_Write
// reserves the header, appends the sections while noting their offsets from the archive's start,
// and fills the header in last. WorldArchive_Read first runs WorldArchive_Check on the whole
// block, then writes the files under temporary names, removes the old work files and renames the
// new ones into place. The two gSaveCounters values travel in header words.
constexpr char kRosterName[] = "ROSTER.DAT";
// The roster is packed from ROSTER.DAT but unpacked under this name.
constexpr char kRosterCopyName[] = "ROSTER.SAV";
constexpr char kUnpackedSuffix[] = ".load";  // an unpacked file waiting to replace its work file

// The terrain-object file of slot `slot` (2 x spoke + kind).
char* TerrSlotFileName(int slot, char* buffer) {
    // Even slots are Lst files and odd ones Nfo files: slot 7 is the Nfo file of spoke 3.
    return slot % 2 == 0 ? Seg_LstFileName(slot / 2, buffer) : Seg_NfoFileName(slot / 2, buffer);
}

// Kept apart from -1 so that callers can accept a missing file and still stop at one that cannot
// be read.
constexpr int64_t kAbsent = -2;

// Appends the whole file to `out`: its size, kAbsent when it does not exist, -1 when it
// exists but cannot be read (`failText` with the name goes to the log).
int64_t CopyFileInto(ByteWriter& out, const char* name, const char* failText) {
    if (!plat::FileExists(name)) return kAbsent;
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(name, &bytes)) {
        DebugLog("SAVEGAME: %s %s", failText, name);
        return -1;
    }
    // Appended after the read has succeeded, so a failed read adds nothing to `out`.
    out.bytes(bytes.data(), bytes.size());
    return static_cast<int64_t>(bytes.size());
}

// One table of packed files in the header: a packed flag, an offset and a size per entry.
struct PackTable {
    // Each is the header word where a run begins; entry i lies at that word plus i.
    int packed, offset, size;
};
constexpr PackTable kTerrTable{ARCH_TERR_PACKED, ARCH_TERR_OFFSET, ARCH_TERR_SIZE};
constexpr PackTable kSegTable{ARCH_SEG_PACKED, ARCH_SEG_OFFSET, ARCH_SEG_SIZE};

// Packs `name` as entry `index` of `table` when it exists: false when it cannot be read.
bool PackEntry(ByteWriter& out, size_t base, int32_t* header, const PackTable& table, int index, const char* name,
               const char* failText) {
    // Taken before the copy, because the file will start at the present end. `base` is subtracted
    // because `out` may already hold other data: with base 100 and 1100 bytes written, the offset
    // is 1000.
    const int32_t offset = static_cast<int32_t>(out.size() - base);
    const int64_t size = CopyFileInto(out, name, failText);
    if (size == -1) return false;
    // A missing file is no failure: its flag, offset and size stay zero from the header's initial
    // state.
    if (size == kAbsent) return true;
    header[table.packed + index] = 1;
    header[table.offset + index] = offset;
    header[table.size + index] = static_cast<int32_t>(size);
    return true;
}

bool RangeInside(int32_t offset, int32_t size, size_t total) {
    // The sign tests come first because a negative number would turn huge in the casts. The sum is
    // 64 bits wide, so 2,000,000,000 + 2,000,000,000 cannot wrap around and pass. A size of 0 at
    // the very end is accepted.
    return offset >= 0 && size >= 0 && static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) <= total;
}

bool WriteWorkFile(const char* name, const uint8_t* data, int32_t size) {
    std::string why;
    if (plat::WriteFileReplacing(name, data, static_cast<size_t>(size), &why)) return true;
    DebugLog("SAVEGAME: ZORN4: Create Error On File %s: %s", name, why.c_str());
    return false;
}

}  // namespace

int WorldArchive_Write(ByteWriter& out) {
    const size_t base = out.size();
    int32_t header[kArchiveHeaderWords] = {};
    header[ARCH_VERSION] = kSaveVersion;
    header[ARCH_RESERVED1] = gSaveCounters[0];
    header[ARCH_RESERVED2] = gSaveCounters[1];
    // Holds the header's place until the offsets are known. A later return of -1 leaves these
    // zeros and the sections so far in `out`, so the caller must discard them.
    out.zeros(kArchiveHeaderSize);
    auto here = [&] { return static_cast<int32_t>(out.size() - base); };

    header[ARCH_WORLD_OFFSET] = here();
    // A missing world file gets one chance to appear through WorldDat_Read; if it is still absent,
    // the archive is given up.
    if (!plat::FileExists(kWorldDatName)) WorldDat_Read();
    if (!plat::FileExists(kWorldDatName)) {
        DebugLog("SAVEGAME: ZORN4: ERROR - Unable To ARCHIVE WORLD GAME DATA");
        return -1;
    }
    int64_t size = CopyFileInto(out, kWorldDatName, "ZORN4: Open Error On");
    // Absent and unreadable both fail here, since the world state is required. The roster below
    // may be absent and is then recorded with size 0.
    if (size < 0) return -1;
    header[ARCH_WORLD_SIZE] = static_cast<int32_t>(size);

    char name[32];
    // Covers the slots of kArchiveTerrSpokes; any further slots of the table stay zero, as
    // WorldArchive_Check demands.
    for (int slot = 0; slot < 2 * kArchiveTerrSpokes; ++slot)
        if (!PackEntry(out, base, header, kTerrTable, slot, TerrSlotFileName(slot, name),
                       "ZORN4: Open Error On TerrObj File"))
            return -1;
    for (int spoke = 0; spoke < kArchiveSpokes; ++spoke)
        if (!PackEntry(out, base, header, kSegTable, spoke, Seg_GamFileName(spoke, name),
                       "ZORN4: Open Error On Segment File"))
            return -1;
    // The header keeps no size for the masks, so a reader has to find their end from the stream
    // itself.
    header[ARCH_MASK_OFFSET] = here();
    GAMEMAP::WriteMaskBits(out);

    header[ARCH_ROSTER_OFFSET] = here();
    size = CopyFileInto(out, kRosterName, "ZORN4: Open Error On");
    if (size == -1) return -1;
    header[ARCH_ROSTER_SIZE] = size == kAbsent ? 0 : static_cast<int32_t>(size);

    for (int i = 0; i < kArchiveHeaderWords; ++i)
        out.patchU32(base + 4 * static_cast<size_t>(i), static_cast<uint32_t>(header[i]));
    return 0;
}

namespace {

bool ReadHeader(const uint8_t* data, size_t size, int32_t header[kArchiveHeaderWords], std::string* why) {
    ByteReader r(data, size);
    // Reads past the end are not tested one by one; r.ok() is asked once afterwards, before any
    // word is used.
    for (int i = 0; i < kArchiveHeaderWords; ++i) header[i] = r.i32();
    // The comma stores the reason and then yields false. `why` is written without a null test, so
    // it must point to a string.
    if (!r.ok()) return *why = "archive header cut short", false;
    if (header[ARCH_VERSION] != kSaveVersion)
        return *why = "archive version " + std::to_string(header[ARCH_VERSION]), false;
    return true;
}

bool CheckEntries(const int32_t* header, const PackTable& table, int count, size_t total, const char* what,
                  std::string* why) {
    for (int i = 0; i < count; ++i) {
        const int32_t packed = header[table.packed + i];
        if (packed != 0 && packed != 1) return *why = std::string(what) + " flag " + std::to_string(packed), false;
        // Offset and size are checked for packed entries alone, so a reader must not use them when
        // the flag is 0.
        if (packed && !RangeInside(header[table.offset + i], header[table.size + i], total))
            return *why = std::string(what) + " " + std::to_string(i) + " outside the archive", false;
    }
    return true;
}

}  // namespace

bool WorldArchive_Check(const uint8_t* data, size_t size, std::string* why) {
    int32_t header[kArchiveHeaderWords];
    if (!ReadHeader(data, size, header, why)) return false;
    if (header[ARCH_WORLD_SIZE] != kWorldDatSize ||
        !RangeInside(header[ARCH_WORLD_OFFSET], header[ARCH_WORLD_SIZE], size))
        return *why = "world state of " + std::to_string(header[ARCH_WORLD_SIZE]) + " bytes or outside", false;
    // The parsed fields are dropped; parsing serves here as a test of the contents. The range test
    // above has to come first, as it makes the pointer passed below valid.
    auto world = std::make_unique<WorldDatFields>();
    if (!WorldDat_Parse(data + header[ARCH_WORLD_OFFSET], static_cast<size_t>(header[ARCH_WORLD_SIZE]), world.get()))
        return *why = "world state damaged", false;
    if (!CheckEntries(header, kTerrTable, kArchiveTerrSlots, size, "terrain-object slot", why) ||
        !CheckEntries(header, kSegTable, kArchiveSpokes, size, "segment file", why))
        return false;
    // WorldArchive_Read does not unpack these slots, so a packed one would be lost without a word;
    // the archive is refused instead.
    for (int slot = 2 * kArchiveTerrSpokes; slot < kArchiveTerrSlots; ++slot)
        if (header[ARCH_TERR_PACKED + slot])
            return *why = "terrain-object slot " + std::to_string(slot) + " packed", false;
    if (!RangeInside(header[ARCH_ROSTER_OFFSET], header[ARCH_ROSTER_SIZE], size))
        return *why = "roster outside the archive", false;
    // With no stored length, size 0 tests the start alone, and CheckMaskBits goes through the rest
    // of the stream.
    if (!RangeInside(header[ARCH_MASK_OFFSET], 0, size)) return *why = "mask stream outside the archive", false;
    ByteReader masks(data, size);
    masks.seek(static_cast<size_t>(header[ARCH_MASK_OFFSET]));
    return GAMEMAP::CheckMaskBits(masks, why);
}

int WorldArchive_Read(const uint8_t* data, size_t size) {
    std::string why;
    if (!WorldArchive_Check(data, size, &why)) {
        DebugLog("SAVEGAME: world archive refused: %s", why.c_str());
        return -1;
    }
    int32_t header[kArchiveHeaderWords];
    // The result can be ignored because the check above has already read this same header
    // successfully.
    ReadHeader(data, size, header, &why);

    // Every packed file, the automap masks with them, is written beside its work file first;
    // only when all of them are on disk do the running game's work files go and the new ones
    // take their names. A write that fails leaves the running game's files as they were.
    std::vector<WorkFileBytes> files;
    // The entries point into `data` and do not copy it, so `data` must stay in place until the
    // files are written. Paths are strings of their own, which lets `name` be reused for the next
    // file.
    files.push_back({kWorldDatName, data + header[ARCH_WORLD_OFFSET], header[ARCH_WORLD_SIZE]});
    char name[32];
    auto packed = [&](const PackTable& table, int index, const char* file) {
        if (header[table.packed + index])
            files.push_back({file, data + header[table.offset + index], header[table.size + index]});
    };
    for (int slot = 0; slot < 2 * kArchiveTerrSpokes; ++slot) packed(kTerrTable, slot, TerrSlotFileName(slot, name));
    for (int spoke = 0; spoke < kArchiveSpokes; ++spoke) packed(kSegTable, spoke, Seg_GamFileName(spoke, name));
    files.push_back({kRosterCopyName, data + header[ARCH_ROSTER_OFFSET], header[ARCH_ROSTER_SIZE]});
    // Marks where the mask files begin, so that a failed write of one of them also shows a status
    // message.
    const size_t firstMask = files.size();
    ByteReader masks(data, size);
    masks.seek(static_cast<size_t>(header[ARCH_MASK_OFFSET]));
    GAMEMAP::ReadMaskBits(masks, &files);  // checked whole above

    // ROSTER.SAV is first written as ROSTER.SAV.load, for example.
    auto staged = [](const WorkFileBytes& f) { return f.path + kUnpackedSuffix; };
    for (size_t i = 0; i < files.size(); ++i) {
        if (WriteWorkFile(staged(files[i]).c_str(), files[i].bytes, files[i].size)) continue;
        if (i >= firstMask) {
            char text[96];
            std::snprintf(text, sizeof text, "Create File Error on %s", files[i].path.c_str());
            ShowStatusMessage(text, 0);
        }
        // Removes the files staged before the failure: when file 3 fails, files 0, 1 and 2 go.
        for (size_t k = 0; k < i; ++k) plat::DeleteFile(staged(files[k]).c_str());
        DebugLog("SAVEGAME: the load stops; the work files stay as they were");
        return -1;
    }
    // Past this point the old work files cannot be brought back. It has to follow the last staged
    // write and come before the renames, which put the new files under the work names.
    DeleteWorkFiles(0);
    bool ok = true;
    for (const WorkFileBytes& f : files) {
        // A failed rename does not stop the loop: the remaining files still get their names, and
        // the result is -1 although part of the load is in place.
        if (plat::RenameFile(staged(f).c_str(), f.path.c_str())) continue;
        DebugLog("SAVEGAME: ZORN4: Create Error On File %s", f.path.c_str());
        ok = false;
    }
    // Set last, so a refused or stopped load leaves the counters alone; after a failed rename they
    // are still taken over.
    gSaveCounters[0] = header[ARCH_RESERVED1];
    gSaveCounters[1] = header[ARCH_RESERVED2];
    return ok ? 0 : -1;
}
