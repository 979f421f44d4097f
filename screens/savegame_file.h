// Savegames: one ".svg" file in "Save/" holding a 100-byte header, the description block
// the save list reads, a 256 x 256 picture, the world archive, the world-state block and one
// block per party PC, all little-endian and written field by field in a fixed order.
//
// A savegame is built whole in memory and written through the replacing write, so the old
// file stays until the new one is on disk. A loader reads the whole file and checks every
// offset, size, count, the archive, the world state and each PC record before anything of
// the running game changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "characters/mounts.h"
#include "characters/pc_record.h"
#include "creatures/spawn_tables.h"
#include "net/creature_state.h"
#include "screens/world_state_file.h"
#include "shell/control_pc.h"

class ByteReader;
class ByteWriter;
struct Bmp8888;
struct VideoTexture;

constexpr int kSaveHeaderWords = 25;
constexpr int kSaveHeaderSize = kSaveHeaderWords * 4;
constexpr int kSaveDescriptionOffset = 100;
constexpr int kSaveDescriptionBytes = 80;
constexpr int kSaveTimeTextBytes = 64;
constexpr int kSaveMemberBytes = 52;
constexpr int kSaveNameBytes32 = 32;
constexpr int kSaveRows = 8;
constexpr int kThumbSide = 256;
constexpr int kThumbPixelBytes = kThumbSide * kThumbSide * 4;
constexpr int kSlotThumbSide = 64;  // the legacy slots' 16-bit pictures
constexpr int kSaveStateItems = 6;  // carried-item slots 10..15: the creature state block
constexpr int kSaveStateItemFirst = 10;
constexpr int kSaveFountainBytes = 32;
constexpr int kSaveSlots = 10;

// Header word indexes.
enum : int {
    SAVE_VERSION = 0,
    SAVE_RESERVED1 = 1,
    SAVE_RESERVED2 = 2,
    SAVE_DESC_OFFSET = 3,
    SAVE_WORLD_OFFSET = 4,
    SAVE_ARCHIVE_OFFSET = 7,
    SAVE_ARCHIVE_SIZE = 8,
    SAVE_PC_PRESENT = 9,
    SAVE_PC_OFFSET = 17,
};

struct SaveGameHeader {
    int32_t words[kSaveHeaderWords];
};
extern SaveGameHeader gSaveHeader;

// One PC's trap prompt as the file keeps it.
struct SaveTrapPrompt {
    int16_t active, kind, level, jam;
    int32_t object;
};

// The world-state block, field by field in file order and width.
struct SaveWorldState {
    int32_t spoke;
    float entry[3];
    int32_t partyCount;
    int32_t partyList[kSaveRows];
    int32_t partySlotUsed[kSaveRows];
    int32_t usedObject[kSaveRows];
    int32_t reserved7[kSaveRows];
    int32_t playerControlPC[kSaveRows];
    int32_t handMode[kSaveRows];
    int32_t readyData[kSaveRows];
    int32_t handValue[kSaveRows];
    int32_t reserved12[kSaveRows];
    int32_t pendingExp[kSaveRows];
    int32_t playerLead[kSaveRows];
    int32_t pcIndex, controlPC, scenePC;
    PCViewAngle viewAngles[kSaveRows];
    int32_t viewFlag;
    int32_t torchLight[4][kSaveRows];  // words 3, 4, 1, 2
    int32_t reserved24[kSaveRows];
    SaveTrapPrompt trap[kSaveRows];
    int32_t gameStatus;
    WorldDatFields world;
    std::vector<SpawnZone> spawnRows;
    int32_t fountainCount;
};

// One party PC's block, field by field in file order and width.
struct SavePCBlock {
    PCRecord pc;
    float position[3];
    float angles[3];
    ItemInstance stateItems[kSaveStateItems];
    uint32_t flags;
    uint16_t flagWord2;
    int32_t objectState;
    float centre[3];
    int32_t weaponPair[2];
    int32_t reserved[2];
    CreatureStateRecord state;
    float velocity[3];
    int32_t moveWord;
    int32_t targetDistance, targetWord, engaged, targetRow, weaponValue, offHandValue, actionWord;
    uint8_t hitMask;
    int16_t riddenMount;
    int16_t mountIndex;
    MountRec mount;
    int16_t combatWord;
    uint16_t objectFlags16;
    int32_t objectPersistent;
    float persistentPoint[3];
    int32_t sceneAreaWord;
};

// The description block as read.
struct SaveDescription {
    char description[kSaveDescriptionBytes];
    char timeText[kSaveTimeTextBytes];
    int32_t multiplayer;
    int32_t memberCount;
    struct Member {
        char name[kSaveNameBytes32];
        int32_t row, level, race, sex, state;
    } members[kSaveRows];
};

// Reads the description block at the reader's position; false when it is cut short, a text
// is not terminated or the member count is outside 0..8.
bool SaveDescription_Take(ByteReader& r, SaveDescription* d, std::string* why);

// A whole savegame, read and checked.
struct SaveGameParsed {
    SaveGameHeader header;
    SaveDescription description;
    size_t thumbOffset;  // the pixels, 256 x 256 x 4 bytes
    size_t archiveOffset, archiveSize;
    SaveWorldState world;
    std::unique_ptr<SavePCBlock> pcs[kSaveRows];  // by stored party row; null when absent
};

// The block fields from memory, and into memory (the single-player load's way).
void SaveWorld_Capture(SaveWorldState* s);
void SaveWorld_Put(ByteWriter& w, const SaveWorldState& s);
// Reads the block at the reader's position; false with the reason when it is cut short or a
// value that indexes a table is outside it.
bool SaveWorld_Take(ByteReader& r, SaveWorldState* s, std::string* why);
void SaveWorld_ApplySinglePlayer(const SaveWorldState& s);
// The torch light the block keeps for party row `storedRow`, given to party row `row`.
void SaveWorld_TakeTorchLight(const SaveWorldState& s, int storedRow, int row);
// What every load takes into memory of the block whatever the party: the view flag, the game
// status word, the script and world fields, and the spawn zones of spokes 45 and 49.
void SaveWorld_ApplyShared(const SaveWorldState& s);
void SavePC_Capture(int row, SavePCBlock* b);
void SavePC_Put(ByteWriter& w, const SavePCBlock& b);
bool SavePC_Take(ByteReader& r, SavePCBlock* b, int storedRow, std::string* why);
// Rebuilds creature row `row` from a block as the single-player load does.
void SavePC_ApplySinglePlayer(int row, const SavePCBlock& b);
// Makes creature row `row` again from gPCData[row] and gives it the block's creature fields:
// place, angles, state, flags, movement, the target and weapon words (its target cleared),
// ridden mount row and the object's words; a dead PC lies down again. `withMount` takes the
// block's mount record back, else the row has none (mount index -1). Linked into the object
// grid unless inactive.
void SavePC_RestoreCreature(int row, const SavePCBlock& b, bool withMount);

// The image the save screen or the quick save captured for the next savegame (owned by
// them); null writes a black picture.
extern Bmp8888* gSaveThumbImage;
// The picture block: 256 and 256, then gSaveThumbImage's pixels (rows top to bottom), or black
// pixels when there is no 256 x 256 image.
void SaveGame_WriteThumbnail(ByteWriter& w);
// Reads the picture block at the reader's position into `pixels` (0xAARRGGBB, rows top to
// bottom) and returns the texture made of it (null without a device). A block whose size is
// not `width` x `height` or that is cut short leaves `pixels` empty (the sizes logged).
VideoTexture* SaveGame_ReadThumbnail(std::vector<uint32_t>* pixels, int width, int height, ByteReader& r);
// The fountain list of the world-state block: the count, then each registered fountain's
// 32-byte reserved block.
void SaveGame_WriteFountainNames(ByteWriter& w, int32_t fountainCount);

// The whole savegame's bytes from the running game; -1 when the archive cannot be built.
int SaveGame_Build(const char* description, const char* timeText, std::vector<uint8_t>* out);
// Writes a savegame: brings the work files up to date, builds the file in memory and writes
// it whole. 0, or -1 (the old file at `path` unchanged, the reason logged).
int SaveGame_Write(const char* path, const char* description, const char* timeText);
// Reads and checks a whole savegame; false with the reason.
bool SaveGame_Parse(const std::vector<uint8_t>& bytes, SaveGameParsed* out, std::string* why);
// Single-player load: 0, or -1 (network game, file unreadable: text 3001; damaged or of
// another version: text 3002; nothing of the running game changed in these cases).
int SaveGame_Load(const char* name);
// Reads and checks a whole savegame: Unreadable when the file is missing or cannot be read,
// Refused (the reason logged) when it is damaged or of another version.
enum class SaveReadResult { Ok, Unreadable, Refused };
SaveReadResult SaveGame_ReadWhole(const char* name, std::vector<uint8_t>* bytes, SaveGameParsed* out);
// The stored hero of party row `storedRow` of savegame `name` into `out`: 0, or -1 (nothing
// written) when the file is missing, damaged or of another version, or holds no PC for it.
int SaveGame_ReadPC(const char* name, int storedRow, PCRecord* out);

// Host load of a network game: the stored world with the live party of the session. Every
// hero a player took from the save (the network-save roster) gets its stored creature back,
// the host's own at once and each joiner's when it enters the world (SaveGame_PlacePlayerPCs);
// a hero without its stored state is placed near a stored position. The quest items and flags
// of the heroes no player took go to the host's hero. 0, or -1 (file missing, damaged or of
// another version: nothing of the running game changed; no message).
int SaveGame_LoadHost(const char* name);
// After a host load: every party hero of player `playerId` gets its creature row back.
void SaveGame_PlacePlayerPCs(int32_t playerId);
// Party row `row`'s creature from its kept state of the last host load.
void SaveGame_RestorePC(int row);
// Places party row `row`'s creature near `point` with `heading` (1024ths of a turn): the first
// spot that fits on rings of 1280 units and more (from the ring direction `firstDirection`;
// 7 tries the point itself first) within the terrain window or in open BSP space, else the
// point itself.
void SaveGame_PlacePCNear(int row, int firstDirection, const float* point, int heading);

// What a host load keeps of the stored heroes a player took, by party row of the session.
struct SavedPCState {
    int32_t restored;
    SavePCBlock block;
};
extern SavedPCState gSavedPCStates[kSaveRows];
// The stored positions of the last host load's heroes.
extern float gSavedPositions[kSaveRows][3];
extern int32_t gSavedPositionCount;

// Set while a savegame's spoke loads (InitLevel inside the load).
extern int32_t gSaveGameLoading;

// One entry of the save list.
struct SaveInfoMember {
    int32_t present, row, level, race, sex, state;
    char name[kSaveNameBytes32];
};
struct SaveInfo {
    int32_t multiplayer;
    char description[kSaveDescriptionBytes];
    char timeText[kSaveTimeTextBytes];
    std::vector<uint32_t> thumbPixels;  // 256 x 256, 0xAARRGGBB
    VideoTexture* thumbTexture;
    int32_t memberCount;
    SaveInfoMember members[kSaveRows];
};
// Fills one save-list entry: 1, or 0 when the file is missing, unreadable, damaged or of
// another version (renamed then, once renaming is on).
int SaveGame_ReadInfo(const char* name, SaveInfo* info);
// Releases the entry's texture.
void SaveInfo_Free(SaveInfo* info);
// Moves a file of another version to "<name without extension>.V<version / 10>" (560
// counts as 100); an existing file of that name is never replaced.
void SaveGame_RenameOldVersion(const char* name, int version);
extern int32_t gSaveRenameOldVersions;

// The local date and time text (system texts 3004 to 3007 and the month names).
void SaveGame_TimeText(char* out, int outBytes);
// A new 256 x 256 picture of the back buffer (nearest pixel); the caller frees it.
Bmp8888* SaveGame_CaptureThumbnail();

// The legacy save slots "save/game%02d.sav", read once at start-up.
struct SaveSlotInfo {
    int32_t valid;
    int32_t multiplayer;
    char description[kSaveDescriptionBytes];
    char timeText[kSaveTimeTextBytes];
    int32_t memberCount;
    SaveInfoMember members[kSaveRows];
};
extern SaveSlotInfo gSaveSlots[kSaveSlots];
int SaveSlot_ReadInfo(const char* name, SaveSlotInfo* slot);
void LoadGMDATA();

// Sets gSaveGameName; false (and unchanged) when the path does not fit its 260 bytes.
bool SaveGame_SetLoadPath(const char* path);

// The spawn-zone row of `spoke` whose zone id (its BSP piece) is `zoneId` takes `state`
// (its monster set); no such row changes nothing.
void SpawnZone_RestoreState(int spoke, int zoneId, int state);
