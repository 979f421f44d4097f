// Writers of the monster record files and the demo bestiary.
#include "tools/kit/monster_files.h"

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_summons.h"
#include "tools/kit/npc_files.h"
#include "tools/kit/treasure_files.h"

namespace kit {

namespace {
constexpr size_t kRecordSize = 340;
constexpr size_t kSoundRecordSize = 184;
}  // namespace

std::vector<uint8_t> MonsterRecordBytes(const MonsterRecord& r) {
    ByteWriter w;
    w.fixedString(r.name, 22);
    w.i16(r.creatureType);
    w.i16(r.npcNumber);
    w.zeros(10);  // NPC values, unread bytes
    w.i16(r.mass);
    w.i16(r.height);
    w.i32(r.walkSpeed);
    w.zeros(8);
    w.i16(r.breath);
    w.zeros(22);
    for (int16_t v : r.resistances) w.i16(v);
    w.zeros(20);
    w.i32(r.level);
    w.i32(r.hitDieSides);
    w.i32(r.hitDieBonus);
    w.zeros(2);
    w.i16(r.combatValue1);
    w.i16(r.combatValue2);
    w.i16(r.baseArmour);
    w.zeros(2);
    w.i16(r.hitEffectKind);
    w.zeros(6);  // NPC pose values, unread
    w.i16(r.modelHeight);
    w.zeros(4);
    w.i16(r.itemUseSpell[0]);
    w.i16(r.itemUseSpell[1]);
    w.i32(r.itemUseRange1);
    w.i32(r.collisionRadius);
    w.i32(r.experience);
    w.i16(r.hunterMarker);
    w.i16(r.treasureTable[0]);
    w.i16(r.treasureTable[1]);
    w.zeros(10);  // unread, two in-memory words
    w.i16(r.modelKind);
    w.zeros(10);  // random textures, unread
    for (size_t i = 0; i < 16; ++i) {
        MonsterEquip e = i < r.equipment.size() ? r.equipment[i] : MonsterEquip{};
        w.u8(e.slotType);
        w.i8(e.chance);
        w.i16(e.itemId);
    }
    for (int16_t v : r.schoolPools) w.i16(v);
    for (size_t i = 0; i < 16; ++i) w.u8(i < r.spells.size() ? r.spells[i] : 0);
    w.u8(r.meleeFighter);
    for (int8_t v : {r.spellChance, r.jumpChance, r.itemUseChance1, r.itemUseChance2, r.stealChance, r.blockChance,
                     r.sideStepChance, r.backOffChance, r.flightChance})
        w.i8(v);
    w.zeros(6);
    w.i32(r.actionDelay);
    w.i32(r.itemUseRange2);
    w.u32(r.recordFlags);
    w.zeros(8);
    for (int32_t v : r.groupDice) w.i32(v);
    w.i16(r.companionChance);
    w.i16(r.companionA);
    w.i16(r.companionB);
    w.i16(r.soundRecord);
    w.zeros(4);
    return w.data();
}

std::vector<uint8_t> MonsterSoundRecordBytes(const MonsterSoundRecord& r) {
    ByteWriter w;
    w.fixedString(r.name, 24);
    for (const MonsterSoundCue& cue : r.cues) {
        w.i8(cue.count);
        w.i8(cue.delay);
        w.i16(cue.cooldown);
        for (int16_t id : cue.soundIds) w.i16(id);
    }
    return w.data();
}

namespace {

template <typename Rec, typename Fn>
std::vector<uint8_t> WholeFile(const std::map<int, Rec>& records, size_t size, Fn bytesOf) {
    int last = records.empty() ? -1 : records.rbegin()->first;
    std::vector<uint8_t> file(static_cast<size_t>(last + 1) * size, 0);
    for (const auto& [number, rec] : records) {
        if (number < 0) continue;
        std::vector<uint8_t> bytes = bytesOf(rec);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(number * size));
    }
    return file;
}

}  // namespace

std::vector<uint8_t> MonsterFileBytes(const std::map<int, MonsterRecord>& records) {
    return WholeFile(records, kRecordSize, MonsterRecordBytes);
}

std::vector<uint8_t> MonsterSoundFileBytes(const std::map<int, MonsterSoundRecord>& records) {
    return WholeFile(records, kSoundRecordSize, MonsterSoundRecordBytes);
}

std::map<int, MonsterRecord> DemoMonsters() {
    std::map<int, MonsterRecord> m;

    MonsterRecord rat;  // a plain biter
    rat.name = "Cave Rat";
    rat.creatureType = 1;
    rat.mass = 20;
    rat.height = 600;
    rat.walkSpeed = 20;
    rat.level = 1;
    rat.hitDieSides = 6;
    rat.combatValue1 = 2;
    rat.modelKind = kDemoRatKind;
    rat.experience = 15;
    rat.equipment = {{1, 100, 107}};  // RAT BITE
    rat.meleeFighter = 1;
    rat.jumpChance = 10;
    rat.backOffChance = 10;
    rat.actionDelay = 900;
    rat.groupDice[0] = 1;
    rat.groupDice[1] = 3;
    rat.groupDice[2] = 1;
    rat.soundRecord = 1;
    m[1] = rat;

    MonsterRecord archer;  // shoots arrows, swaps to a sword up close
    archer.name = "Goblin Archer";
    archer.creatureType = 3;
    archer.mass = 90;
    archer.height = 1400;
    archer.walkSpeed = 28;
    archer.level = 3;
    archer.hitDieSides = 8;
    archer.hitDieBonus = 4;
    archer.combatValue1 = 5;
    archer.combatValue2 = 2;
    archer.baseArmour = 2;
    archer.modelKind = kDemoGoblinKind;
    archer.experience = 60;
    archer.equipment = {{1, 100, 85}, {6, 100, 105}, {2, 50, 151}};  // bow, sword kept, goblin shield
    archer.meleeFighter = 1;
    archer.blockChance = 15;
    archer.sideStepChance = 20;
    archer.actionDelay = 1200;
    archer.soundRecord = 2;
    archer.treasureTable[0] = 0;
    m[2] = archer;

    MonsterRecord shaman;  // casts from a distance
    shaman.name = "Goblin Shaman";
    shaman.creatureType = 3;
    shaman.mass = 80;
    shaman.height = 1400;
    shaman.walkSpeed = 24;
    shaman.level = 5;
    shaman.hitDieSides = 8;
    shaman.combatValue1 = 3;
    shaman.modelKind = kDemoGoblinMageKind;
    shaman.experience = 120;
    shaman.equipment = {{1, 100, 191}};  // GOBLIN STAFF
    shaman.schoolPools[0] = 60;
    shaman.schoolPools[2] = 40;
    shaman.spells = {2, 39, 11};
    shaman.spellChance = 40;
    shaman.itemUseSpell[0] = 50;
    shaman.itemUseChance1 = 10;
    shaman.itemUseRange1 = 0;
    shaman.actionDelay = 1500;
    shaman.soundRecord = 2;
    m[3] = shaman;

    MonsterRecord bat;  // a flier that keeps its height
    bat.name = "Cave Bat";
    bat.creatureType = 1;
    bat.mass = 10;
    bat.height = 400;
    bat.walkSpeed = 40;
    bat.level = 2;
    bat.hitDieSides = 4;
    bat.modelKind = kDemoBatKind;
    bat.experience = 20;
    bat.equipment = {{1, 100, 2}};  // BAT BITE
    bat.meleeFighter = 1;
    bat.flightChance = 30;
    bat.recordFlags = 0x20000 | 0x40000 | 0x100;
    bat.actionDelay = 800;
    m[4] = bat;

    // The fighters by the entry are a new hero's first fights: a level-1 hero wins them, and
    // their purses pay the sword master's first lesson. Their blows do not shove (record flag
    // 0x4000): a fight there never pushes a hero into the gate area beside the entry.
    constexpr uint32_t kBlowsDoNotPush = 0x4000;
    MonsterRecord warden;  // the generic body, armed and helmeted
    warden.name = "Gate Warden";
    warden.creatureType = 2;
    warden.mass = 120;
    warden.height = 1600;
    warden.collisionRadius = 160;
    warden.walkSpeed = 30;
    warden.breath = 30;
    warden.level = 2;
    warden.hitDieSides = 8;
    warden.hitDieBonus = 10;
    warden.combatValue1 = 3;
    warden.combatValue2 = 1;
    warden.baseArmour = 1;
    warden.modelKind = 0;
    warden.experience = 90;
    warden.treasureTable[0] = kDemoWardenPurse;
    warden.equipment = {{1, 100, kDemoSword}, {3, 100, kDemoHelmet}};
    warden.meleeFighter = 1;
    warden.blockChance = 5;
    warden.actionDelay = 1500;
    warden.recordFlags = kBlowsDoNotPush;
    m[kDemoWarden] = warden;

    MonsterRecord brute;  // a heavy fighter with bare fists, slow to swing
    brute.name = "Hill Brute";
    brute.creatureType = 4;
    brute.mass = 200;
    brute.height = 2200;
    brute.collisionRadius = 260;
    brute.walkSpeed = 24;
    brute.breath = 40;
    brute.level = 3;
    brute.hitDieSides = 10;
    brute.hitDieBonus = 6;
    brute.combatValue1 = 3;
    brute.combatValue2 = 0;
    brute.baseArmour = 1;
    brute.modelKind = 25;
    brute.experience = 150;
    brute.treasureTable[0] = kDemoBrutePurse;
    // Its fists are a weapon of reach: bare, its blows would have to come from closer than its
    // broad body lets it stand.
    brute.equipment = {{1, 100, 1}};  // PUNCH
    brute.meleeFighter = 1;
    brute.actionDelay = 1800;
    brute.recordFlags = kBlowsDoNotPush;
    m[kDemoBrute] = brute;

    MonsterRecord spider;  // a beast whose bite poisons
    spider.name = "Giant Spider";
    spider.creatureType = 3;
    spider.mass = 60;
    spider.height = 700;
    spider.walkSpeed = 30;
    spider.level = 3;
    spider.hitDieSides = 8;
    spider.hitDieBonus = 2;
    spider.combatValue1 = 4;
    spider.combatValue2 = 3;
    spider.resistances[3] = 100;  // poison
    spider.modelKind = kDemoSpiderKind;
    spider.experience = 45;
    spider.equipment = {{1, 100, 242}};  // SPIDER BITE: a poison special
    spider.meleeFighter = 1;
    spider.actionDelay = 1000;
    spider.soundRecord = 1;
    m[kDemoSpider] = spider;

    MonsterRecord skeleton;  // parries and blocks; shrugs off poison, half of the cold
    skeleton.name = "Skeleton Warrior";
    skeleton.creatureType = 9;
    skeleton.mass = 70;
    skeleton.height = 1500;
    skeleton.walkSpeed = 22;
    skeleton.level = 4;
    skeleton.hitDieSides = 10;
    skeleton.hitDieBonus = 6;
    skeleton.combatValue1 = 5;
    skeleton.combatValue2 = 8;
    skeleton.baseArmour = 4;
    skeleton.resistances[1] = 25;  // fire
    skeleton.resistances[3] = 100;
    skeleton.resistances[4] = 50;  // cold
    skeleton.modelKind = kDemoSkeletonKind;
    skeleton.experience = 90;
    skeleton.equipment = {{1, 100, 29}, {2, 100, 73}};  // LONGSWORD, ROTTED SHIELD
    skeleton.meleeFighter = 1;
    skeleton.blockChance = 25;
    skeleton.actionDelay = 1300;
    skeleton.soundRecord = 2;
    m[kDemoSkeleton] = skeleton;

    MonsterRecord stag;  // peaceful: it never takes a target and wanders the meadows
    stag.name = "Meadow Stag";
    stag.creatureType = 14;
    stag.mass = 150;
    stag.height = 1600;
    stag.collisionRadius = 220;
    stag.walkSpeed = 26;
    stag.level = 2;
    stag.hitDieSides = 8;
    stag.modelKind = 25;
    stag.experience = 10;
    stag.actionDelay = 1200;
    m[kDemoStag] = stag;

    MonsterRecord hound;  // summoned beside its master, follows it and fights for it
    hound.name = "Spirit Hound";
    hound.creatureType = 1;
    hound.mass = 60;
    hound.height = 800;
    hound.walkSpeed = 34;
    hound.level = 3;
    hound.hitDieSides = 8;
    hound.hitDieBonus = 4;
    hound.combatValue1 = 4;
    hound.modelKind = kDemoWolfKind;
    hound.equipment = {{1, 100, 107}};  // RAT BITE
    hound.meleeFighter = 1;
    hound.jumpChance = 20;
    hound.actionDelay = 900;
    hound.soundRecord = 1;
    m[kDemoHound] = hound;

    MonsterRecord cutpurse;  // goes for the purse rather than the throat
    cutpurse.name = "Goblin Cutpurse";
    cutpurse.creatureType = 3;
    cutpurse.mass = 70;
    cutpurse.height = 1300;
    cutpurse.walkSpeed = 32;
    cutpurse.level = 3;
    cutpurse.hitDieSides = 8;
    cutpurse.combatValue1 = 3;
    cutpurse.modelKind = kDemoGoblinKind;
    cutpurse.experience = 50;
    cutpurse.equipment = {{1, 100, 105}};
    cutpurse.meleeFighter = 1;
    cutpurse.stealChance = 60;
    cutpurse.sideStepChance = 20;
    cutpurse.actionDelay = 1000;
    cutpurse.soundRecord = 2;
    m[kDemoCutpurse] = cutpurse;

    MonsterRecord kobold;  // weak-willed: a frightening spell sends it running
    kobold.name = "Timid Kobold";
    kobold.creatureType = 3;
    kobold.mass = 60;
    kobold.height = 1400;
    kobold.collisionRadius = 150;
    kobold.walkSpeed = 28;
    kobold.level = 1;
    kobold.hitDieSides = 6;
    kobold.combatValue1 = 2;
    kobold.modelKind = 0;
    kobold.experience = 20;
    kobold.equipment = {{1, 100, 105}};  // GOBLIN SWORD
    kobold.meleeFighter = 1;
    kobold.actionDelay = 1100;
    m[kDemoKobold] = kobold;

    MonsterRecord steed;  // peaceful and saddled: one rider sits on its back
    steed.name = "Saddled Elk";
    steed.creatureType = 14;
    steed.mass = 300;
    steed.height = 1800;
    steed.collisionRadius = 300;
    steed.walkSpeed = 40;
    steed.level = 3;
    steed.hitDieSides = 10;
    steed.modelKind = 25;  // the stag's body
    steed.experience = 10;
    steed.actionDelay = 1200;
    steed.recordFlags = 0x200;  // mountable
    m[kDemoSteed] = steed;

    // The two townsfolk by the entry: peaceful, standing where the list places them, each
    // named as its NPC record and its own talk name it.
    auto townsfolk = [](int npc) {
        MonsterRecord r;
        r.name = DemoNpcRecords().at(npc).name;
        r.creatureType = 14;
        r.npcNumber = static_cast<int16_t>(npc);
        r.mass = 100;
        r.height = 1600;
        r.collisionRadius = 160;
        r.level = 2;
        r.modelKind = 0;
        r.actionDelay = 1200;
        return r;
    };
    m[kDemoMerchant] = townsfolk(kDemoMerchantNpc);
    m[kDemoTrainer] = townsfolk(kDemoTrainerNpc);
    AddSummonedMonsters(&m);
    return m;
}

std::map<int, MonsterSoundRecord> DemoMonsterSounds() {
    std::map<int, MonsterSoundRecord> s;
    MonsterSoundRecord rat;
    rat.name = "RAT";
    rat.cues[0] = {1, 8, 2000, {101, 0, 0}};
    rat.cues[2] = {2, 0, 0, {102, 103, 0}};
    rat.cues[3] = {1, 0, 0, {104, 0, 0}};
    s[1] = rat;
    MonsterSoundRecord goblin;
    goblin.name = "GOBLIN";
    goblin.cues[1] = {2, 10, 3000, {110, 111, 0}};
    goblin.cues[2] = {3, 0, 0, {112, 113, 114}};
    goblin.cues[3] = {1, 0, 0, {115, 0, 0}};
    goblin.cues[4] = {1, 0, 0, {116, 0, 0}};
    s[2] = goblin;
    return s;
}

namespace {
bool WriteMonsterFiles(const std::string& root, std::string* error) {
    return WriteFileBytes(root, "Z4MONS.DAT", MonsterFileBytes(DemoMonsters()), error) &&
           WriteFileBytes(root, "Z4MONSND.DAT", MonsterSoundFileBytes(DemoMonsterSounds()), error);
}
}  // namespace

}  // namespace kit

VX_DEMO_STEP(monster_records, 40, kit::WriteMonsterFiles);
