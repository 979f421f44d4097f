// The hero update record: the part of a hero's record every machine keeps in step after its
// equipment or statistics were recomputed, 21,696 packed little-endian bytes. Its ranges are
// byte copies of the hero record (characters/pc_record.h), so the record stays as wide as the
// fields it carries; a field listed in kPCUpdateRanges lies at `at` here and at `from` there.
#pragma once

#include <cstdint>

struct PCRecord;

constexpr int kPCUpdateRecordSize = 21696;

struct PCUpdateRecord {
    uint8_t bytes[kPCUpdateRecordSize];
};
static_assert(sizeof(PCUpdateRecord) == kPCUpdateRecordSize);

// Offsets of the fields the handlers read or overwrite.
enum PCUpdateOffset : int {
    PCU_OWNER = 0,  // the owner's player id (not a copy of the hero record)
    PCU_ROSTER_SLOT = 4,
    PCU_NAME = 8,
    PCU_SEX = 40,
    PCU_RACE = 42,
    PCU_CLASS = 44,          // the five class bytes
    PCU_ATTRIBUTES = 49,     // six pairs of int16
    PCU_HEALTH = 97,         // hit points, their maximum, mana, its maximum
    PCU_CREATION = 121,      // the hero record's int16 at 51, sign-extended to 32 bits
    PCU_LIFE_STATE = 157,
    PCU_FIRST_MODEL = 195,
    PCU_ACK_WORD = 721,
    PCU_STATUSES = 723,      // 16 x int32
    PCU_POISON_TIMER = 787,
    PCU_INVENTORY = 807,     // the 405 slots and the 4 natural weapons
};

// One range: `length` bytes at `at` in the update record, copied from offset `from` of the
// hero record.
struct PCUpdateRange {
    int32_t at;
    int32_t length;
    int32_t from;
};
// Every range but the owner id and the sign-extended value, in record order.
inline constexpr PCUpdateRange kPCUpdateRanges[] = {
    {4, 4, 4},          // roster slot
    {8, 32, 8},         // name
    {40, 2, 40},        // sex
    {42, 2, 42},        // race
    {44, 5, 46},        // class and the four bytes after it
    {49, 24, 67},       // the six attributes
    {73, 24, 163},      // resistances
    {97, 8, 91},        // health and mana with their maxima
    {105, 4, 837},      // carry capacity
    {109, 4, 841},      // inventory mark
    {113, 2, 53},       // mass
    {115, 2, 55},
    {117, 4, 187},      // gold
    {125, 4, 195},      // experience tally
    {129, 4, 191},      // experience
    {133, 4, 199},      // unspent points
    {137, 2, 207},      // level
    {139, 2, 44},       // equipment word
    {141, 4, 209},      // regeneration
    {145, 10, 99},      // five derived values
    {155, 2, 161},      // shield armour
    {157, 2, 65},       // life state
    {159, 2, 109},      // speed
    {161, 2, 119},
    {163, 2, 117},
    {165, 2, 115},
    {167, 24, 133},     // bonus totals and hand bonuses
    {191, 4, 157},      // creation speed
    {195, 2, 57},       // first model id
    {197, 2, 59},       // second model id
    {199, 4, 61},       // mirror, skin, hair style and colour
    {203, 4, 245},
    {207, 512, 265},    // skills
    {719, 2, 848},
    {721, 2, 850},      // action-acknowledge word
    {723, 64, 852},     // statuses
    {787, 4, 916},      // poison timer
    {791, 16, 777},     // trait bits
    {807, 19632, 2142}, // inventory and natural weapons
    {20439, 20, 793},   // weapon slots and slot references
    {20459, 24, 813},
    {20483, 256, 954},  // quest flags
    {20739, 160, 1210}, // NPC register bytes
    {20899, 640, 1370}, // NPC register words
    {21539, 4, 111},    // movement rate
    {21543, 3, 845},    // banner and the two bytes after it
    {21546, 2, 952},
    {21548, 16, 249},   // kill and death counts
    {21564, 4, 2010},
    {21568, 128, 2014}, // relic boons, countdowns and what follows
};

// Zeroes the record, writes `ownerId` and copies the hero's ranges.
void NetMsg_PackPCUpdate(PCUpdateRecord* rec, const PCRecord& pc, int32_t ownerId);
// Writes the record's ranges back into the hero; sex, race and the class bytes only when the
// record's owner is not the local player. Marks the inventory changed. Checks nothing: a
// record from outside goes through PCUpdate_Apply.
void NetMsg_UnpackPCUpdate(PCRecord* pc, const PCUpdateRecord& rec);
// Unpacks a record from outside into a copy of `pc` and checks the result as a hero record
// (item ids, slot references, race, class ...); only a sound result replaces `pc`. False,
// with the reason logged, when the record is refused.
bool PCUpdate_Apply(PCRecord* pc, const PCUpdateRecord& rec, const char* what);
