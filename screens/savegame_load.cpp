// Reading a savegame: the whole file is read and checked (header, every offset, size and
// count, the description, the picture, the archive, the world state and each PC block)
// before the single-player load changes anything.
#include <cstring>
#include <string>

#include "characters/party_roster.h"
#include "characters/roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/pc_quest_transfer.h"
#include "platform/sys/files.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "characters/spoke_character_services.h"

// Turns a savegame's bytes into a SaveGameParsed and, for a game played alone, into the running
// world. SaveGame_Parse does the checking, SaveGame_ReadWhole puts the file reading in front of
// it, and SaveGame_ReadPC and SaveGame_Load both go through that pair, so neither uses a file that
// failed a check. SaveGame_Load then applies the parts in order: archive, entry point, world
// state, level, party. The flag below is 1 only around InitLevel, here and in the host's load.
int32_t gSaveGameLoading = 0;

namespace {



// The search stops at the field's width, where strlen would run on into the next field if the
// terminator were missing.
bool TextTerminated(const char* text, size_t width) { return std::memchr(text, 0, width) != nullptr; }

}  // namespace

// Reads from wherever the reader stands, so the caller positions it first. On false, `why` holds
// the reason and `d` may be partly filled.
bool SaveDescription_Take(ByteReader& r, SaveDescription* d, std::string* why) {
    r.bytes(d->description, sizeof d->description);
    r.bytes(d->timeText, sizeof d->timeText);
    d->multiplayer = r.i32();
    d->memberCount = r.i32();
    if (!r.ok()) return *why = "description cut short", false;
    if (!TextTerminated(d->description, sizeof d->description) || !TextTerminated(d->timeText, sizeof d->timeText))
        return *why = "description text not terminated", false;
    // The count comes from the file and bounds the loop below, so it is checked before any member
    // is read.
    if (d->memberCount < 0 || d->memberCount > kSaveRows)
        return *why = "member count " + std::to_string(d->memberCount), false;
    std::memset(d->members, 0, sizeof d->members);
    for (int i = 0; i < d->memberCount; ++i) {
        SaveDescription::Member& m = d->members[i];
        r.bytes(m.name, sizeof m.name);
        // Unlike the two texts above, a name without a terminator is cut at its last byte, not
        // refused.
        m.name[sizeof m.name - 1] = '\0';
        m.row = r.i32();
        m.level = r.i32();
        m.race = r.i32();
        m.sex = r.i32();
        m.state = r.i32();
    }
    if (!r.ok()) return *why = "members cut short", false;
    return true;
}

namespace {

// The sum is made in 64 bits, so large 32-bit values cannot wrap negative and pass. In a file of
// 100 bytes, offset 60 with size 40 fits and size 41 does not; offset 100 with size 0 still
// passes.
bool Inside(int64_t offset, int64_t size, size_t total) { return offset >= 0 && size >= 0 && offset + size <= static_cast<int64_t>(total); }

// Header, description and picture: what the save list needs.
bool ParseHead(const std::vector<uint8_t>& bytes, SaveGameParsed* out, std::string* why) {
    ByteReader r(bytes);
    for (int32_t& v : out->header.words) v = r.i32();
    if (!r.ok()) return *why = "header cut short", false;
    const int32_t* h = out->header.words;
    if (h[SAVE_VERSION] != kSaveVersion) return *why = "version " + std::to_string(h[SAVE_VERSION]), false;
    if (h[SAVE_DESC_OFFSET] != kSaveDescriptionOffset) return *why = "description offset", false;
    if (!SaveDescription_Take(r, &out->description, why)) return false;
    const int32_t width = r.i32(), height = r.i32();
    if (!r.ok() || width != kThumbSide || height != kThumbSide) return *why = "picture not 256 x 256", false;
    // The pixels are skipped, not copied: only the place of the first one is kept, just after the
    // two size words.
    out->thumbOffset = r.pos();
    if (!r.skip(kThumbPixelBytes)) return *why = "picture cut short", false;
    return true;
}

}  // namespace

// Fills `out` as the checks proceed, so its contents count only after true. The archive and
// picture are kept as offsets, so `bytes` must be kept for as long as they are needed.
bool SaveGame_Parse(const std::vector<uint8_t>& bytes, SaveGameParsed* out, std::string* why) {
    if (!ParseHead(bytes, out, why)) return false;
    const int32_t* h = out->header.words;
    if (!Inside(h[SAVE_ARCHIVE_OFFSET], h[SAVE_ARCHIVE_SIZE], bytes.size())) return *why = "archive outside the file", false;
    out->archiveOffset = static_cast<size_t>(h[SAVE_ARCHIVE_OFFSET]);
    out->archiveSize = static_cast<size_t>(h[SAVE_ARCHIVE_SIZE]);
    if (!WorldArchive_Check(bytes.data() + out->archiveOffset, out->archiveSize, why)) return false;
    // Only the start is tested here; SaveWorld_Take decides whether what follows is usable.
    if (!Inside(h[SAVE_WORLD_OFFSET], 0, bytes.size())) return *why = "world state outside the file", false;
    ByteReader r(bytes);
    r.seek(static_cast<size_t>(h[SAVE_WORLD_OFFSET]));
    if (!SaveWorld_Take(r, &out->world, why)) return false;
    int present = 0;
    for (int row = 0; row < kSaveRows; ++row) {
        const int32_t flag = h[SAVE_PC_PRESENT + row], offset = h[SAVE_PC_OFFSET + row];
        out->pcs[row].reset();
        // An empty row has both words zero. Flag 0 with offset 500 is refused, and so is flag 2
        // with any offset.
        if (flag == 0 && offset == 0) continue;
        if (flag != 1 || !Inside(offset, 0, bytes.size())) return *why = "PC entry " + std::to_string(row), false;
        auto block = std::make_unique<SavePCBlock>();
        // Each block gets its own reader, so the blocks may lie in any order in the file.
        ByteReader pr(bytes);
        pr.seek(static_cast<size_t>(offset));
        if (!SavePC_Take(pr, block.get(), row, why)) return false;
        out->pcs[row] = std::move(block);
        ++present;
    }
    if (present == 0) return *why = "no PC block", false;
    return true;
}

// A null name counts as Unreadable. The two failures stay apart because SaveGame_Load shows a
// different notice for each.
SaveReadResult SaveGame_ReadWhole(const char* name, std::vector<uint8_t>* bytes, SaveGameParsed* out) {
    if (!name || !plat::ReadWholeFile(name, bytes)) return SaveReadResult::Unreadable;
    std::string why;
    if (!SaveGame_Parse(*bytes, out, &why)) {
        DebugLog("SAVEGAME: %s refused: %s", name, why.c_str());
        return SaveReadResult::Refused;
    }
    return SaveReadResult::Ok;
}

// Copies one stored hero without touching the world. The whole file is still checked, so damage in
// another row also gives -1, as does an empty row.
int SaveGame_ReadPC(const char* name, int storedRow, PCRecord* out) {
    if (!out || storedRow < 0 || storedRow >= kSaveRows) return -1;
    std::vector<uint8_t> bytes;
    auto save = std::make_unique<SaveGameParsed>();
    if (SaveGame_ReadWhole(name, &bytes, save.get()) != SaveReadResult::Ok || !save->pcs[storedRow]) return -1;
    *out = save->pcs[storedRow]->pc;
    return 0;
}

// Returns 0 when loaded and -1 otherwise. A running network session is turned away before the file
// is read.
int SaveGame_Load(const char* name) {
    if (gNetState.running) return -1;
    std::vector<uint8_t> bytes;
    auto save = std::make_unique<SaveGameParsed>();
    switch (SaveGame_ReadWhole(name, &bytes, save.get())) {
        case SaveReadResult::Unreadable:
            SaveNotice_Show(3001, name);
            return -1;
        case SaveReadResult::Refused:
            SaveNotice_Show(3002, name);
            return -1;
        case SaveReadResult::Ok:
            break;
    }
    Roster_ResetPick();
    if (WorldArchive_Read(bytes.data() + save->archiveOffset, save->archiveSize) != 0) {
        SaveNotice_Show(3002, name);
        return -1;
    }
    const SaveWorldState& world = save->world;
    gSpokeNumber = world.spoke;
    std::memcpy(gLoadPosition, world.entry, sizeof gLoadPosition);
    // The entry point is copied for every spoke, but flagged for use only below kTerrainSpokes.
    gLoadAtPosition = world.spoke < kTerrainSpokes ? 1 : 0;
    // The saved world is in memory before the spoke loads, so its switches and script state
    // are what the loader sees.
    WorldDat_Apply(world.world);
    gSaveGameLoading = 1;
    InitLevel();
    gSaveGameLoading = 0;
    SaveWorld_ApplySinglePlayer(world);

    // One-member party: the first stored PC becomes row 0.
    gPartyList[0] = 0;
    gPartyRosterSlot[0] = 0;
    gPCUsedObject[0] = 0;
    gControlPC = 0;
    for (int32_t& v : gBannerControlledPC) v = 0;
    gPartyCount = 1;
    // With stored rows 2 and 5, the hero of row 2 becomes row 0, and row 5 only hands its quest
    // data to that hero.
    bool first = true;
    for (int row = 0; row < kSaveRows; ++row) {
        if (!save->pcs[row]) continue;
        if (first) {
            SavePC_ApplySinglePlayer(gControlPC, *save->pcs[row]);
            first = false;
        } else {
            Multi_TransferPCQuestData(&save->pcs[row]->pc, gControlPC);
        }
    }
    WorldTime_SetSeconds(world.world.seconds);
    WorldDat_Write();
    // Comes after the level, world and hero are applied, so the objects are synced from the
    // creature records as the load leaves them.
    for (int row = 0; row < MAX_MONSTER; ++row)
        if (Monster[row].inUse) SyncMonsterObject(row);
    DebugLog("SAVEGAME: %s loaded (spoke %d)", name, gSpokeNumber);
    return 0;
}
