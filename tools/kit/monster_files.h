// "Z4MONS.DAT" and "Z4MONSND.DAT": monster records (340 bytes, record n at n x 340) and
// monster sound records (184 bytes, record n at n x 184).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

struct MonsterEquip {
    uint8_t slotType = 0;  // 1 main hand, 2 off hand, 6 kept unattached
    int8_t chance = 0;     // percent
    int16_t itemId = 0;
};

struct MonsterRecord {
    std::string name;  // up to 21 characters
    int16_t creatureType = 0;
    int16_t npcNumber = 0;  // nonzero: its creatures are this NPC
    int16_t mass = 100;
    int16_t height = 0;
    int32_t walkSpeed = 0;
    int16_t breath = 0;
    int16_t resistances[6] = {};
    int32_t level = 1, hitDieSides = 8, hitDieBonus = 0;
    int16_t combatValue1 = 0, combatValue2 = 0, baseArmour = 0;
    int16_t hitEffectKind = 0;
    int16_t modelHeight = 0;
    int16_t itemUseSpell[2] = {};
    int32_t itemUseRange1 = 0;
    int32_t collisionRadius = 0;
    int32_t experience = 0;
    int16_t hunterMarker = 0;
    int16_t treasureTable[2] = {};
    int16_t modelKind = 0;
    std::vector<MonsterEquip> equipment;  // at most 16
    int16_t schoolPools[6] = {};
    std::vector<uint8_t> spells;  // at most 16 spell ids
    uint8_t meleeFighter = 0;
    int8_t spellChance = 0, jumpChance = 0, itemUseChance1 = 0, itemUseChance2 = 0, stealChance = 0, blockChance = 0,
           sideStepChance = 0, backOffChance = 0, flightChance = 0;
    int32_t actionDelay = 1000;
    int32_t itemUseRange2 = 0;
    uint32_t recordFlags = 0;
    int32_t groupDice[3] = {};
    int16_t companionChance = 0, companionA = 0, companionB = 0;
    int16_t soundRecord = 0;
};

struct MonsterSoundCue {
    int8_t count = 0;
    int8_t delay = 0;
    int16_t cooldown = 0;
    int16_t soundIds[3] = {};
};

struct MonsterSoundRecord {
    std::string name;  // up to 23 characters
    MonsterSoundCue cues[16];
};

std::vector<uint8_t> MonsterRecordBytes(const MonsterRecord& rec);
std::vector<uint8_t> MonsterSoundRecordBytes(const MonsterSoundRecord& rec);
// Whole files: record n at its number; numbers without a record are zero-filled.
std::vector<uint8_t> MonsterFileBytes(const std::map<int, MonsterRecord>& records);
std::vector<uint8_t> MonsterSoundFileBytes(const std::map<int, MonsterSoundRecord>& records);

// The demo bestiary (with the summoned monsters of monster_summons.h). The monsters placed in
// the demo world: a warden with a sword and a
// helmet on the generic body, and hill brutes on the brute's body.
constexpr int kDemoWarden = 5;
constexpr int kDemoBrute = 6;
constexpr int kDemoSpider = 7;     // poisons with its bite
constexpr int kDemoSkeleton = 8;   // parries, blocks and resists
constexpr int kDemoStag = 9;       // a peaceful wanderer
constexpr int kDemoHound = 10;     // the companion a summoning calls to its master's side
constexpr int kDemoCutpurse = 11;  // steals and runs
constexpr int kDemoKobold = 12;    // a timid fighter, easily frightened into flight
constexpr int kDemoShaman = 3;     // casts from a distance
constexpr int kDemoSteed = 20;     // a saddled elk a hero can ride
constexpr int kDemoMerchant = 21;  // the NPC who keeps the store by the entry
constexpr int kDemoTrainer = 22;   // the NPC who trains heroes for gold
constexpr int kDemoSword = 29;     // LONGSWORD
constexpr int kDemoHelmet = 193;   // FOOTMAN'S HELM
// The model kinds of the bestiary's bodies (the game's kind table names each kind's base
// model: a rat, a bat, goblins, a spider, bones and a wolf).
constexpr int16_t kDemoSkeletonKind = 19;
constexpr int16_t kDemoGoblinKind = 20;
constexpr int16_t kDemoRatKind = 21;
constexpr int16_t kDemoBatKind = 9;
constexpr int16_t kDemoGoblinMageKind = 31;
constexpr int16_t kDemoWolfKind = 41;
constexpr int16_t kDemoSpiderKind = 42;
std::map<int, MonsterRecord> DemoMonsters();
std::map<int, MonsterSoundRecord> DemoMonsterSounds();

}  // namespace kit
