// The creature-state record: the persistent state of one creature row in 352 packed
// little-endian bytes. It is the body of the creature-state messages, part of the creature
// creation messages, and what savegames and segment files keep for every creature.
#pragma once

#include <cstdint>

constexpr int kCreatureStateSize = 352;

// Offsets of the record's fields.
enum CreatureStateOffset : int {
    CSR_HIT_POINTS = 0,
    CSR_MAX_HIT_POINTS = 2,
    CSR_MANA = 4,
    CSR_MAX_MANA = 6,
    CSR_COMBAT_VALUES = 8,  // 4 x int16, then the life state
    CSR_LIFE_STATE = 16,
    CSR_ACTION_DELAY = 18,
    CSR_ACK_WORD = 22,
    CSR_STATUSES = 24,  // 16 x int32
    CSR_POISON_TIMER = 88,
    CSR_CONDITIONS = 92,  // 16 x {int16 type, 2 bytes 0, int32 value}
    CSR_TARGETING_MODS = 220,
    CSR_CONDITION_MASK = 230,
    CSR_FLAGS = 234,  // only the three condition flag bits
    CSR_COMBAT_WORD = 238,
    CSR_MANEUVER_BITS = 240,
    CSR_BODY_STATE = 242,
    CSR_ACTION_STATE = 244,
    CSR_MOVE_STATE = 246,
    CSR_ACTION_SUBSTATE = 248,
    CSR_BODY_TIMER = 250,
    CSR_ACTION_TIMER = 254,
    CSR_SCENE_AREA = 258,  // float, then the two corpse timers
    CSR_CORPSE_TIMERS = 262,
    CSR_LOOT_LEFT = 270,  // then 10 x int32 loot entries
    CSR_LOOT = 274,
    CSR_NET_HEADING = 314,
    CSR_CURRENT_SPEED = 316,
    CSR_APPEARANCE = 320,  // appearance byte, then tint level, direction and limit
    CSR_TINT_START = 324,
    CSR_TINT_CLOCK = 326,
    CSR_BREATH = 328,       // 2 x int16
    CSR_AIR = 332,          // air, maximum air, drowning tick timer
    CSR_ANIM_SPEEDS = 344,  // 2 x float
};

// The three creature flag bits the record carries.
constexpr uint32_t kCreatureStateFlagBits = 0x80000000u | 0x800000u | 0x1000000u;

struct CreatureStateRecord {
    uint8_t bytes[kCreatureStateSize];
};
static_assert(sizeof(CreatureStateRecord) == kCreatureStateSize);

// Zeroes the record and fills it from creature row `row` (0..239).
void NetMsg_PackCreatureState(CreatureStateRecord* rec, int row);
// Checks a record from outside (a peer or a file): condition types, loot count and ids, the
// states used as indexes and every float. Null when it is sound, else what is wrong.
const char* NetMsg_CheckCreatureState(const CreatureStateRecord& rec);
// Checks a row's body, action and movement state words from outside against the ranges the
// creature code indexes by. Null when they are sound, else which one is wrong.
const char* NetMsg_CheckStateWords(int16_t body, int16_t action, int16_t move);
// Writes the record back into row `row`: bits 31, 23 and 24 of the creature flags are set or
// cleared from it and the other flag bits stay; the animation speeds also go to the row's
// model instance; a party row's attributes go back to its hero record. A record that fails
// the check above changes nothing and returns false.
bool NetMsg_UnpackCreatureState(int row, const CreatureStateRecord& rec);
