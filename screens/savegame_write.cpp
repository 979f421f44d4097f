// Writing a savegame: the work files brought up to date, the file built whole in memory
// (header, description, picture, archive, world state, PC blocks) and written through the
// replacing write. Nothing is fatal here: every failure gives -1 with a log line and leaves
// the previous file as it was.
#include <bit>
#include <cstring>
#include <string>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "screens/automap.h"
#include "screens/savegame_file.h"
#include "screens/segment_files.h"
#include "screens/screen_services.h"
#include "screens/world_archive.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "world/terr_objects.h"

// Cleared and filled again by each SaveGame_Build; after a failed build it holds only the words
// set up to that point.
SaveGameHeader gSaveHeader = {};
// Only borrowed here: SaveGame_Save sets it before writing, then frees it and sets it back to
// null.
Bmp8888* gSaveThumbImage = nullptr;

namespace {

static_assert(std::endian::native == std::endian::little, "the picture is copied as it lies in memory");

// Null texts are written as empty ones, so both fixed-width fields are present in every file.
void PutDescription(ByteWriter& w, const char* description, const char* timeText) {
    w.fixedString(description ? description : "", kSaveDescriptionBytes);
    w.fixedString(timeText ? timeText : "", kSaveTimeTextBytes);
    w.i32(gNetState.running ? 1 : 0);
    // The count says how many hero entries follow, so it is held to 0..8: a party count of -1
    // gives 0 and 11 gives 8.
    const int count = gPartyCount < 0 ? 0 : (gPartyCount > kSaveRows ? kSaveRows : gPartyCount);
    w.i32(count);
    for (int i = 0; i < count; ++i) {
        const int row = gPartyList[i] >= 0 && gPartyList[i] < kSaveRows ? gPartyList[i] : 0;
        const PCRecord& pc = gPCData[row];
        char name[kSaveNameBytes32] = {};
        // Copies one byte less than the zeroed buffer holds, so the name ends in a zero even if it
        // fills the field.
        std::memcpy(name, pc.name, sizeof name - 1);
        w.bytes(name, sizeof name);
        w.i32(row);
        w.i32(pc.level);
        w.i32(pc.race);
        w.i32(pc.sex);
        w.i32(pc.lifeState);
    }
}

}  // namespace

void SaveGame_WriteThumbnail(ByteWriter& w) {
    w.i32(kThumbSide);
    w.i32(kThumbSide);
    const Bmp8888* image = gSaveThumbImage;
    // A missing picture or one of another size is replaced by a black one, which keeps the
    // picture's length in the file constant.
    if (!image || image->width != kThumbSide || image->height != kThumbSide || !image->pixels) {
        const std::vector<uint32_t> black(static_cast<size_t>(kThumbSide) * kThumbSide, 0xFF000000u);
        w.bytes(black.data(), kThumbPixelBytes);
        return;
    }
    // 32-bit pixels are stored as they lie in memory on this little-endian machine.
    w.bytes(image->pixels, kThumbPixelBytes);
}

// Builds the file in memory and moves it to *out only on success; on -1 *out is untouched. Each
// section's offset is the buffer's size just before the section is written, so the order of these
// lines matters.
int SaveGame_Build(const char* description, const char* timeText, std::vector<uint8_t>* out) {
    ByteWriter w;
    w.data().reserve(1u << 20);
    gSaveHeader = {};
    gSaveHeader.words[SAVE_VERSION] = kSaveVersion;
    gSaveHeader.words[SAVE_RESERVED1] = gSaveCounters[0];
    gSaveHeader.words[SAVE_RESERVED2] = gSaveCounters[1];
    // Holds the header's place until its offsets are known; the loop at the end patches them in.
    w.zeros(kSaveHeaderSize);
    gSaveHeader.words[SAVE_DESC_OFFSET] = static_cast<int32_t>(w.size());
    PutDescription(w, description, timeText);
    SaveGame_WriteThumbnail(w);
    gSaveHeader.words[SAVE_ARCHIVE_OFFSET] = static_cast<int32_t>(w.size());
    if (WorldArchive_Write(w) != 0) return -1;
    gSaveHeader.words[SAVE_ARCHIVE_SIZE] = static_cast<int32_t>(w.size()) - gSaveHeader.words[SAVE_ARCHIVE_OFFSET];
    gSaveHeader.words[SAVE_WORLD_OFFSET] = static_cast<int32_t>(w.size());
    auto world = std::make_unique<SaveWorldState>();
    SaveWorld_Capture(world.get());
    SaveWorld_Put(w, *world);
    auto block = std::make_unique<SavePCBlock>();
    for (int row = 0; row < kSaveRows; ++row) {
        // A row not in use keeps 0 for both its present word and its offset.
        if (!Monster[row].inUse) continue;
        gSaveHeader.words[SAVE_PC_PRESENT + row] = 1;
        gSaveHeader.words[SAVE_PC_OFFSET + row] = static_cast<int32_t>(w.size());
        SavePC_Capture(row, block.get());
        SavePC_Put(w, *block);
    }
    // Header word i lies at byte 4 * i, so word 3 is patched at byte 12.
    for (int i = 0; i < kSaveHeaderWords; ++i) w.patchU32(4 * static_cast<size_t>(i), static_cast<uint32_t>(gSaveHeader.words[i]));
    *out = std::move(w.data());
    return 0;
}

// Brings the work files up to date before packing them, because the archive is built from them.
// The target file is touched only after the whole image exists in memory.
int SaveGame_Write(const char* path, const char* description, const char* timeText) {
    // The current spoke's work files first: its automap masks and its state file.
    if (GameMap_WriteMaskFile() != 0) {
        DebugLog("SAVEGAME: %s not written: the automap masks could not be written", path);
        return -1;
    }
    // Without it the archive would carry the spoke as it was when last written, or not at all.
    char name[16];
    if (SegWrite_Segment(Seg_GamFileName(gSpokeNumber, name), 0) != 0) {
        DebugLog("SAVEGAME: %s not written: the spoke's state file could not be written", path);
        return -1;
    }
    const bool terrain = gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes;
    // The quad file info is closed while the world is packed and opened again below, before the
    // result is tested, so a failure does not leave it closed.
    if (terrain) TerrQuad_CloseFileInfo();
    std::vector<uint8_t> bytes;
    int result = WorldDat_Write() == 0 ? 0 : -1;
    if (result == 0) result = SaveGame_Build(description, timeText, &bytes);
    if (terrain) TerrQuad_OpenSegmentFileInfo();
    if (result != 0) {
        DebugLog("SAVEGAME: %s not written: the world could not be packed", path);
        return -1;
    }
    std::string why;
    const std::string folder = std::string(path);
    const size_t slash = folder.find_last_of("/\\");
    // For "saves/a.sav" this creates "saves". The call's result is not used; if the folder is
    // still missing, the write below reports it.
    if (slash != std::string::npos && slash > 0) plat::CreateFolder(folder.substr(0, slash).c_str());
    if (!plat::WriteFileReplacing(path, bytes.data(), bytes.size(), &why)) {
        DebugLog("SAVEGAME: %s not written: %s", path, why.c_str());
        return -1;
    }
    DebugLog("SAVEGAME: %s written (%zu bytes)", path, bytes.size());
    return 0;
}
