// PCRecord: the whole persistent state of one hero, 47,806 bytes, the same layout in the
// party table, the roster file, savegames and hero transfers. Byte-packed and little-endian;
// members are read and written by name (the compiler handles the odd offsets), and copied
// in and out whole through PCRecord_ToBytes / PCRecord_FromBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "characters/item_instance.h"

constexpr int kPartySize = 8;         // party rows 0..7, also creature rows 0..7
constexpr int kInventorySlots = 405;  // PCInventory slots 0..404
constexpr int kNaturalWeapons = 4;    // slots 405..408
constexpr int kNoSlot = 405;          // the stored "no slot" (first natural weapon)
constexpr int kActionBarEntries = 36;
constexpr int kQuestFlags = 256;
constexpr int kNpcRegisters = 160;
constexpr int kNpcMemoryEntries = 160;  // per-NPC keyword memory rows
constexpr int kNpcMemoryWords = 80;     // 79 keyword entries + a count
constexpr int kPCSkills = 64;
constexpr int kNumRaces = 8;
constexpr int kPCRecordSize = 47806;
constexpr int kPCRecordHeadSize = 22206;  // everything before the per-NPC memory

struct __attribute__((packed)) PCSkill {
    int32_t level;
    int32_t practice;
};

struct __attribute__((packed)) ActionBarEntry {
    int32_t kind;  // 0 empty, 1 an inventory slot
    int32_t slot;  // -1 empty
    int32_t itemId;
};

struct __attribute__((packed)) PCRecord {
    int32_t owner;  // network player id of the controlling machine
    int32_t rosterSlot;
    char name[32];
    int16_t sex;
    int16_t race;
    int16_t equipRecalcWord;
    uint8_t classBytes[5];  // [0] class 1..4, [1] second class
    int16_t creationValue;
    int16_t mass;
    int16_t value55;
    int16_t modelKind;
    int16_t modelKind2;
    uint8_t mirrored;
    uint8_t skinVariant;
    uint8_t hairStyle;
    uint8_t hairColour;
    int16_t lifeState;
    int16_t attributes[6][2];  // [i][0] effective, [i][1] base
    int16_t hitPoints;
    int16_t maxHitPoints;
    int16_t mana;
    int16_t maxMana;
    int16_t derived1;
    int16_t derived1Copy;
    int16_t derived2;
    int16_t derived2Copy;
    int16_t armourTotal;
    int16_t speedValue;
    int32_t movementRate;
    int16_t derived3;
    int16_t derived4;
    int16_t derived5;
    uint8_t reserved121[12];
    int16_t bonusTotals[8];
    int16_t handBonus[3];
    int16_t word155;
    int32_t creationSpeed;
    int16_t shieldArmour;
    int16_t resistances[6][2];  // [i][0] base, [i][1] effective
    int32_t gold;
    int32_t experience;
    int32_t experienceTally;
    int32_t skillPoints;
    int32_t attributePoints;
    int16_t level;
    int32_t regenPercent;
    uint8_t reserved213[32];
    int32_t value245;
    int32_t monstersKilled;
    int32_t deaths;
    int32_t heroesKilled;
    int32_t value261;
    PCSkill skills[kPCSkills];
    uint32_t traits[4];
    int16_t weaponSlots[4];
    int16_t slotRefs[4];
    int16_t shieldSlot;
    int16_t slotRef811;
    int16_t slotRefs813[12];
    float carryCapacity;
    float inventoryMark;
    int8_t banner;
    int8_t byte846;
    int8_t byte847;
    int16_t value848;
    int16_t ackWord;
    int32_t statuses[16];
    int32_t poisonTimer;
    int32_t value920;
    int32_t value924;
    uint8_t reserved928[24];
    int16_t word952;
    uint8_t questFlags[kQuestFlags];
    int8_t npcBytes[kNpcRegisters];
    int32_t npcInts[kNpcRegisters];
    int32_t value2010;
    int32_t relicBoons;
    int32_t countdownA;
    int32_t countdownAAccum;
    int32_t countdownB;
    int32_t countdownBAccum;
    uint8_t reserved2034[108];
    ItemInstance inventory[kInventorySlots];
    ItemInstance naturalWeapons[kNaturalWeapons];
    ActionBarEntry actionBar[kActionBarEntries];
    int16_t npcMemory[kNpcMemoryEntries][kNpcMemoryWords];
};

static_assert(sizeof(PCRecord) == kPCRecordSize);
static_assert(offsetof(PCRecord, rosterSlot) == 4 && offsetof(PCRecord, name) == 8 && offsetof(PCRecord, sex) == 40 &&
              offsetof(PCRecord, race) == 42 && offsetof(PCRecord, classBytes) == 46 &&
              offsetof(PCRecord, creationValue) == 51 && offsetof(PCRecord, mass) == 53 &&
              offsetof(PCRecord, modelKind) == 57 && offsetof(PCRecord, mirrored) == 61 &&
              offsetof(PCRecord, hairColour) == 64 && offsetof(PCRecord, lifeState) == 65 &&
              offsetof(PCRecord, attributes) == 67 && offsetof(PCRecord, hitPoints) == 91 &&
              offsetof(PCRecord, maxMana) == 97 && offsetof(PCRecord, derived1) == 99 &&
              offsetof(PCRecord, armourTotal) == 107 && offsetof(PCRecord, speedValue) == 109 &&
              offsetof(PCRecord, movementRate) == 111 && offsetof(PCRecord, derived3) == 115 &&
              offsetof(PCRecord, derived5) == 119 && offsetof(PCRecord, bonusTotals) == 133 &&
              offsetof(PCRecord, handBonus) == 149 && offsetof(PCRecord, word155) == 155 &&
              offsetof(PCRecord, creationSpeed) == 157 && offsetof(PCRecord, shieldArmour) == 161 &&
              offsetof(PCRecord, resistances) == 163 && offsetof(PCRecord, gold) == 187 &&
              offsetof(PCRecord, experience) == 191 && offsetof(PCRecord, experienceTally) == 195 &&
              offsetof(PCRecord, skillPoints) == 199 && offsetof(PCRecord, attributePoints) == 203 &&
              offsetof(PCRecord, level) == 207 && offsetof(PCRecord, regenPercent) == 209 &&
              offsetof(PCRecord, value245) == 245 && offsetof(PCRecord, monstersKilled) == 249 &&
              offsetof(PCRecord, value261) == 261 && offsetof(PCRecord, skills) == 265 &&
              offsetof(PCRecord, traits) == 777 && offsetof(PCRecord, weaponSlots) == 793 &&
              offsetof(PCRecord, slotRefs) == 801 && offsetof(PCRecord, shieldSlot) == 809 &&
              offsetof(PCRecord, slotRef811) == 811 && offsetof(PCRecord, slotRefs813) == 813 &&
              offsetof(PCRecord, carryCapacity) == 837 && offsetof(PCRecord, inventoryMark) == 841 &&
              offsetof(PCRecord, banner) == 845 && offsetof(PCRecord, value848) == 848 &&
              offsetof(PCRecord, ackWord) == 850 && offsetof(PCRecord, statuses) == 852 &&
              offsetof(PCRecord, poisonTimer) == 916 && offsetof(PCRecord, value920) == 920 &&
              offsetof(PCRecord, value924) == 924 && offsetof(PCRecord, word952) == 952 &&
              offsetof(PCRecord, questFlags) == 954 && offsetof(PCRecord, npcBytes) == 1210 &&
              offsetof(PCRecord, npcInts) == 1370 && offsetof(PCRecord, value2010) == 2010 &&
              offsetof(PCRecord, relicBoons) == 2014 && offsetof(PCRecord, countdownA) == 2018 &&
              offsetof(PCRecord, countdownB) == 2026 && offsetof(PCRecord, inventory) == 2142 &&
              offsetof(PCRecord, naturalWeapons) == 21582 && offsetof(PCRecord, actionBar) == 21774 &&
              offsetof(PCRecord, npcMemory) == kPCRecordHeadSize);

// Attribute and resistance tables of the eight races.
extern const int16_t gRaceAttributes[kNumRaces][6];
extern const int16_t gRaceResistances[kNumRaces][6];

// The party table: one record per party row.
extern PCRecord gPCData[kPartySize];

// Builds a new hero in place. `name` may be null; it is cut to 31 characters.
void PC_InitNewHero(PCRecord* pc, const char* name, int race, int sex, int heroClass);
int PC_ModelKind(const PCRecord& pc);
void PC_GiveFullKit(PCRecord* pc);
int PCRec_ClearNPCMemory(PCRecord* pc);

// Inventory slot 0..408 (405..408 are the natural weapons), or null outside that range.
ItemInstance* PC_Slot(PCRecord* pc, int slot);
const ItemInstance* PC_Slot(const PCRecord& pc, int slot);
// The bit of trait n in the record.
bool PCRec_HasTrait(const PCRecord& pc, int trait);

// The stored bytes of a record, and back. FromBytes accepts exactly 47,806 bytes, or the
// 22,206-byte head (which leaves the per-NPC memory as it was); false for any other size.
void PCRecord_ToBytes(const PCRecord& pc, std::vector<uint8_t>* out);
bool PCRecord_FromBytes(const uint8_t* data, size_t size, PCRecord* pc);

// Checks a record that arrived from a file or a peer before it is used: name terminated,
// race 0..7, sex 0..1, class 0..4, item ids 0..955 with counts not negative, slot
// references, weapon-slot table, shield slot and action bar in range, skill levels not
// negative. False with the reason in `why` when the record must be refused.
bool PCRecord_Check(const PCRecord& pc, std::string* why);
// PCRecord_Check, logging "KORVEX: Hero record refused (<source>): <reason>" on refusal.
bool PCRecord_Accept(const PCRecord& pc, const char* source);
