// Monster records: "Z4MONS.DAT" (340-byte MonRec per monster number) and "Z4MONSND.DAT"
// (184-byte MonSndRec per sound record number), read on first use into a per-spoke cache.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMonRecSize = 340;
constexpr int kMonSndRecSize = 184;
constexpr int kMonRecCacheSize = 256;  // cache entries; the 256th record is fatal
constexpr int kMonEquipEntries = 16;
constexpr int kMonSoundCues = 16;

struct MonEquipEntry {
    uint8_t slotType;  // 0 empty, 1 main hand, 2 off hand, 6 kept unattached
    int8_t chance;     // percent
    int16_t itemId;
};

// The stored bytes of a monster record, field by field (every field at its natural
// alignment, so the struct is the file layout).
struct MonRecData {
    char name[22];
    int16_t creatureType;
    int16_t npcNumber;
    int16_t npcValue26;
    int16_t npcValue28;
    uint8_t unread30[2];
    int16_t npcValue32;
    uint8_t unread34[2];
    int16_t mass;
    int16_t height;
    int32_t walkSpeed;
    uint8_t unread44[8];
    int16_t breath;
    uint8_t unread54[22];
    int16_t resistances[6];
    uint8_t unread88[20];
    int32_t level;
    int32_t hitDieSides;
    int32_t hitDieBonus;
    uint8_t unread120[2];
    int16_t combatValue1;
    int16_t combatValue2;
    int16_t baseArmour;
    uint8_t unread128[2];
    int16_t hitEffectKind;
    int16_t npcPose9;
    int16_t npcPose8;
    uint8_t unread136[2];
    int16_t modelHeight;
    uint8_t unread140[4];
    int16_t itemUseSpell[2];
    int32_t itemUseRange1;
    int32_t collisionRadius;
    int32_t experience;
    int16_t hunterMarker;
    int16_t treasureTable[2];
    uint8_t unread166[2];
    uint8_t filePointers168[8];  // held pointers in memory once; ignored
    int16_t modelKind;
    int16_t randomTexture;
    int16_t randomTexture2;
    uint8_t unread182[6];
    MonEquipEntry equipment[kMonEquipEntries];
    int16_t schoolPools[6];
    uint8_t spells[16];
    uint8_t meleeFighter;
    int8_t spellChance;
    int8_t jumpChance;
    int8_t itemUseChance1;
    int8_t itemUseChance2;
    int8_t stealChance;
    int8_t blockChance;
    int8_t sideStepChance;
    int8_t backOffChance;
    int8_t flightChance;
    uint8_t unread290[6];
    int32_t actionDelay;
    int32_t itemUseRange2;
    uint32_t recordFlags;
    uint8_t unread308[8];
    int32_t groupDice[3];
    int16_t companionChance;
    int16_t companionA;
    int16_t companionB;
    int16_t soundRecord;
    uint8_t filePointer336[4];  // held a pointer in memory once; ignored
};
static_assert(sizeof(MonRecData) == kMonRecSize);
static_assert(offsetof(MonRecData, creatureType) == 22 && offsetof(MonRecData, mass) == 36 &&
              offsetof(MonRecData, walkSpeed) == 40 && offsetof(MonRecData, breath) == 52 &&
              offsetof(MonRecData, resistances) == 76 && offsetof(MonRecData, level) == 108 &&
              offsetof(MonRecData, combatValue1) == 122 && offsetof(MonRecData, hitEffectKind) == 130 &&
              offsetof(MonRecData, modelHeight) == 138 && offsetof(MonRecData, itemUseSpell) == 144 &&
              offsetof(MonRecData, itemUseRange1) == 148 && offsetof(MonRecData, collisionRadius) == 152 &&
              offsetof(MonRecData, experience) == 156 && offsetof(MonRecData, hunterMarker) == 160 &&
              offsetof(MonRecData, treasureTable) == 162 && offsetof(MonRecData, modelKind) == 176 &&
              offsetof(MonRecData, equipment) == 188 && offsetof(MonRecData, schoolPools) == 252 &&
              offsetof(MonRecData, spells) == 264 && offsetof(MonRecData, meleeFighter) == 280 &&
              offsetof(MonRecData, flightChance) == 289 && offsetof(MonRecData, actionDelay) == 296 &&
              offsetof(MonRecData, itemUseRange2) == 300 && offsetof(MonRecData, recordFlags) == 304 &&
              offsetof(MonRecData, groupDice) == 316 && offsetof(MonRecData, companionChance) == 328 &&
              offsetof(MonRecData, soundRecord) == 334);

struct MonSoundCue {
    int8_t count;      // sounds in the cue, 0 = empty
    int8_t delay;      // seconds
    int16_t cooldown;  // ms; working state shared by every creature of the record
    int16_t soundIds[3];
};

struct MonSndRec {
    char name[24];
    MonSoundCue cues[kMonSoundCues];
};
static_assert(sizeof(MonSndRec) == kMonSndRecSize);
static_assert(offsetof(MonSndRec, cues) == 24 && sizeof(MonSoundCue) == 10);

// Record flags.
enum : uint32_t {
    MONREC_NO_RUN = 0x8,
    MONREC_OBJ_FLAG20 = 0x20,
    MONREC_HIDDEN = 0x40,
    MONREC_STARTS_FLYING = 0x100,
    MONREC_MOUNTABLE = 0x200,
    MONREC_AQUATIC = 0x800,
    MONREC_AMPHIBIOUS = 0x2000,
    MONREC_NO_PUSH = 0x4000,
    MONREC_HUNTER = 0x8000,
    MONREC_MOUNT_UNSEATED = 0x10000,
    MONREC_CAN_FLY = 0x20000,
    MONREC_KEEPS_HEIGHT = 0x40000,
    MONREC_DORMANT = 0x80000,
    MONREC_AMBIENT = 0x100000,
    MONREC_FLAG_400000 = 0x400000,
    MONREC_SPECIAL = 0x800000,
};

// A loaded record: the stored bytes, and beside them what was completed in memory.
struct MonRec {
    MonRecData data;
    const uint8_t* treasure[2];  // the two treasure tables, null for none
    MonSndRec* sound;            // never null once loaded (all zero without a sound record)
};

struct MonRecCacheEntry {
    int32_t monsterNumber;
    MonRec* rec;
};

extern MonRecCacheEntry gMonRecCache[kMonRecCacheSize];
extern int32_t gMonRecCount;

// The cached record of a monster number, or null.
MonRec* FindMonRec(int monsterNumber);
// The cached record, or a newly read one; never null. A missing file, a negative number,
// a full cache, a sound record past the end of "Z4MONSND.DAT" and a sound id outside the
// sound table are fatal.
MonRec* LoadMonRec(int monsterNumber);
// True when LoadMonRec(monsterNumber) finds the record without a fatal error: it is cached,
// or the file holds it whole and the cache has room. For numbers that come from outside.
bool MonRec_CanLoad(int monsterNumber);
// Frees every cached record with its sound record and empties the cache.
void MonRec_FreeAll();

// Reading and writing of the stored record bytes.
void MonRec_Decode(const uint8_t* bytes, MonRecData* out);
void MonSndRec_Decode(const uint8_t* bytes, MonSndRec* out);

// Banner colours of the party: per party row the row whose colour it shares, per colour
// 0..7 the row that first took it (-1 none).
extern int32_t gBannerHolder[8];
extern int32_t gBannerOwner[8];
// Gives a party row's hero its banner colour: the colour of another in-use member of the
// same player, else the lowest colour no in-use member has.
void AssignPCBanner(int row);
