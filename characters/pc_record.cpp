// The hero record: creation, the race tables, stored bytes and the check of arriving records.
#include "characters/pc_record.h"

#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_stats.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

// Builds new heroes in the party table's record layout, gives slot and trait access, and moves
// records to and from raw bytes. PC_InitNewHero fills a zeroed record in dependency order:
// identity, attributes, derived values, slot references, items, then a final recalculation. An
// arriving record is copied in by PCRecord_FromBytes, which judges only its size, and then has to
// pass PCRecord_Accept, which runs PCRecord_Check and logs the reason for a refusal.
PCRecord gPCData[kPartySize];

const int16_t gRaceAttributes[kNumRaces][6] = {
    {15, 12, 13, 12, 14, 10}, {12, 15, 15, 14, 10, 10}, {18, 10, 12, 10, 16, 10}, {11, 13, 14, 16, 11, 10},
    {20, 8, 9, 9, 20, 10},    {17, 9, 10, 14, 16, 10},  {10, 14, 16, 16, 10, 10}, {12, 14, 14, 14, 12, 10},
};

const int16_t gRaceResistances[kNumRaces][6] = {
    {15, 15, 15, 15, 15, 15}, {20, 10, 25, 5, 10, 20}, {5, 20, 10, 25, 20, 10}, {20, 20, 20, 0, 25, 5},
    {10, 5, 40, 5, 30, 0},    {0, 0, 20, 40, 0, 30},   {10, 15, 15, 20, 25, 5}, {10, 10, 20, 20, 15, 15},
};

namespace {

// The second column is for sex 1, the first for any other value.
const int16_t kModelKinds[kNumRaces][2] = {{30, 32}, {65, 66}, {49, 49}, {64, 64},
                                           {33, 33}, {76, 76}, {75, 75}, {65, 66}};

bool RaceInTable(int race) { return race >= 0 && race < kNumRaces; }

// Takes the race as given, so a race outside the table gets colour 0, while the other tables fall
// back to race 0.
uint8_t StartingHairColour(int race, int sex) {
    if (race == 0) return sex == 1 ? 1 : 0;
    if (race == 1) return sex == 0 ? 1 : 2;
    if (race == 2) return 2;
    return 0;
}

}  // namespace

int PC_ModelKind(const PCRecord& pc) {
    int race = RaceInTable(pc.race) ? pc.race : 0;
    return kModelKinds[race][pc.sex == 1 ? 1 : 0];
}

// Slots run on from the inventory into the natural weapons: slot 407 is naturalWeapons[2]. The
// pointer refers into the record itself, so writes through it change the hero.
ItemInstance* PC_Slot(PCRecord* pc, int slot) {
    if (slot >= 0 && slot < kInventorySlots) return &pc->inventory[slot];
    if (slot >= kInventorySlots && slot < kInventorySlots + kNaturalWeapons)
        return &pc->naturalWeapons[slot - kInventorySlots];
    return nullptr;
}

// The cast only reuses the lookup above; the result is const again, so the record is not changed.
const ItemInstance* PC_Slot(const PCRecord& pc, int slot) { return PC_Slot(const_cast<PCRecord*>(&pc), slot); }

bool PCRec_HasTrait(const PCRecord& pc, int trait) {
    if (trait < 0 || trait >= 128) return false;
    // Four words of 32 bits: trait 37 is bit 5 of word 1.
    return (pc.traits[trait / 32] >> (trait % 32)) & 1u;
}

void PC_InitNewHero(PCRecord* pc, const char* name, int race, int sex, int heroClass) {
    // Fields not set below, such as gold, experience and skills, start at zero because of this.
    std::memset(pc, 0, sizeof *pc);
    pc->owner = 0;
    pc->rosterSlot = -1;
    if (name) std::snprintf(pc->name, sizeof pc->name, "%s", name);

    pc->race = static_cast<int16_t>(race);
    pc->sex = static_cast<int16_t>(sex);
    pc->classBytes[0] = static_cast<uint8_t>(heroClass);
    pc->equipRecalcWord = 0;

    // Race and sex must be stored first, since PC_ModelKind reads them from the record.
    pc->modelKind = pc->modelKind2 = static_cast<int16_t>(PC_ModelKind(*pc));
    pc->hairColour = StartingHairColour(race, sex);

    const int16_t* start = gRaceAttributes[RaceInTable(race) ? race : 0];
    int attr[6];
    for (int i = 0; i < 6; ++i) attr[i] = start[i];
    // The changes for sex 1 cancel out in total: race 0 goes from 15, 12, 12, 14 to 13, 14, 13, 13
    // in entries 0, 1, 3 and 4.
    if (sex == 1) {
        attr[0] -= 2;
        attr[1] += 2;
        attr[3] += 1;
        attr[4] -= 1;
    }
    for (int i = 0; i < 6; ++i) {
        pc->attributes[i][0] = static_cast<int16_t>(attr[i]);
        pc->attributes[i][1] = static_cast<int16_t>(attr[i]);
    }
    pc->lifeState = 0;

    // The PC_Calc functions get nothing but the record, so the values they use must be stored
    // before each call.
    pc->maxHitPoints = pc->hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(*pc));
    pc->maxMana = pc->mana = static_cast<int16_t>(PC_CalcMaxMana(*pc));

    // Each division drops its own remainder. Race 0 with sex 0 gives 18 + 1 + 1 + 1 + 1 + 1 - 3 =
    // 20.
    pc->creationValue =
        static_cast<int16_t>(18 + attr[0] / 8 + attr[1] / 8 + attr[2] / 8 + attr[4] / 8 + attr[5] / 8 - attr[3] / 4);
    pc->derived1 = pc->derived1Copy = static_cast<int16_t>(PC_CalcDerived1(*pc));
    pc->derived2 = pc->derived2Copy = static_cast<int16_t>(PC_CalcDerived2(*pc));

    // The first weapon slot points at the first natural weapon, while the other references use -1
    // for empty.
    pc->weaponSlots[0] = kNoSlot;
    for (int i = 1; i < 4; ++i) pc->weaponSlots[i] = -1;
    for (int i = 0; i < 4; ++i) pc->slotRefs[i] = -1;
    pc->shieldSlot = -1;
    pc->slotRef811 = -1;
    for (int i = 0; i < 12; ++i) pc->slotRefs813[i] = -1;

    pc->mass = 150;
    pc->value55 = 510;
    pc->ackWord = 0;
    pc->carryCapacity = static_cast<float>(attr[0]) * 1500.0f * 0.03125f;
    pc->value848 = static_cast<int16_t>(attr[3] + 2 * (attr[0] + attr[4]) + 85);
    // Uses value848, so that is set first. Race 0 with sex 0 has value848 = 12 + 2 * 29 + 85 =
    // 155, and the rate is (410 + 58 + 155) / 10 = 62.
    pc->movementRate = ((attr[3] + 70) * 5 + (attr[4] + attr[0]) * 2 + pc->value848) / 10;

    pc->speedValue = static_cast<int16_t>(PC_CalcSpeed(*pc));
    pc->creationSpeed = pc->speedValue;
    pc->derived5 = static_cast<int16_t>(PC_CalcDerived5(*pc));

    // Resistances keep the base at [0] and the effective value at [1], the reverse of attributes.
    // Both start equal here, but code that writes one of them must keep the two apart.
    const int16_t* res = gRaceResistances[RaceInTable(race) ? race : 0];
    for (int i = 0; i < 6; ++i) {
        pc->resistances[i][0] = res[i];
        pc->resistances[i][1] = res[i];
    }

    pc->experienceTally = 10000;
    pc->level = 1;
    pc->byte847 = 1;

    ActionBar_Clear(pc);
    PC_GiveStartingKit(pc, 0);
    for (int i = 0; i < kNaturalWeapons; ++i) Item_MakeInstance(&pc->naturalWeapons[i], 1, ITEMAMOUNT_DEFINED);

    pc->questFlags[82] = 1;
    // Comes last so that the recalculation sees the starting kit and the natural weapons.
    PC_RecalcStats(pc);
}

void PC_GiveFullKit(PCRecord* pc) { PC_GiveStartingKit(pc, 1); }

int PCRec_ClearNPCMemory(PCRecord* pc) {
    std::memset(pc->npcMemory, 0, sizeof pc->npcMemory);
    return 0;
}

void PCRecord_ToBytes(const PCRecord& pc, std::vector<uint8_t>* out) {
    ByteWriter writer;
    writer.bytes(&pc, sizeof pc);
    *out = std::move(writer.data());
}

bool PCRecord_FromBytes(const uint8_t* data, size_t size, PCRecord* pc) {
    // The size test comes before the read, so at most one whole record is written to `pc`. The
    // head size ends exactly where npcMemory begins.
    if (size != static_cast<size_t>(kPCRecordSize) && size != static_cast<size_t>(kPCRecordHeadSize)) return false;
    ByteReader reader(data, size);
    return reader.bytes(pc, size);
}

bool PCRecord_Check(const PCRecord& pc, std::string* why) {
    char text[160];
    // Always returns false, so a check can report and leave in one statement. Formats with fewer
    // than two numbers ignore the extra arguments, and `why` may be null.
    auto refuse = [&](const char* format, int a, int b) {
        std::snprintf(text, sizeof text, format, a, b);
        if (why) *why = text;
        return false;
    };
    if (std::memchr(pc.name, 0, sizeof pc.name) == nullptr) return refuse("name not terminated", 0, 0);
    if (!RaceInTable(pc.race)) return refuse("race %d", pc.race, 0);
    if (pc.sex != 0 && pc.sex != 1) return refuse("sex %d", pc.sex, 0);
    if (pc.classBytes[0] > 4) return refuse("class %d", pc.classBytes[0], 0);
    // The loop stays within 0..408, so PC_Slot never returns null here.
    for (int slot = 0; slot < kInventorySlots + kNaturalWeapons; ++slot) {
        const ItemInstance* inst = PC_Slot(pc, slot);
        if (inst->itemId < 0 || inst->itemId > kMaxItemId)
            return refuse("slot %d holds item id %d", slot, inst->itemId);
        // The count of an empty slot is not looked at.
        if (inst->itemId != 0 && inst->count < 0) return refuse("slot %d holds count %d", slot, inst->count);
    }
    for (int i = 0; i < 4; ++i) {
        int s = pc.weaponSlots[i];
        if (s != -1 && (s < 0 || s >= kInventorySlots + kNaturalWeapons)) return refuse("weapon slot %d is %d", i, s);
    }
    // Shared rule for slot references: -1 for none, or 0..408, which includes the natural weapons.
    auto badRef = [](int s) { return s != -1 && (s < 0 || s >= kInventorySlots + kNaturalWeapons); };
    for (int i = 0; i < 4; ++i)
        if (badRef(pc.slotRefs[i])) return refuse("slot reference %d is %d", i, pc.slotRefs[i]);
    // The messages number the references 0..3 for slotRefs, 4 for slotRef811 and 5..16 for
    // slotRefs813.
    for (int i = 0; i < 12; ++i)
        if (badRef(pc.slotRefs813[i])) return refuse("slot reference %d is %d", 5 + i, pc.slotRefs813[i]);
    if (badRef(pc.slotRef811)) return refuse("slot reference %d is %d", 4, pc.slotRef811);
    // Narrower than the other references: a shield may only be named in slots 120..139.
    if (pc.shieldSlot != -1 && (pc.shieldSlot < 120 || pc.shieldSlot > 139))
        return refuse("shield slot %d", pc.shieldSlot, 0);
    for (int i = 0; i < kActionBarEntries; ++i) {
        const ActionBarEntry& entry = pc.actionBar[i];
        if (entry.kind != 0 && entry.kind != 1) return refuse("action bar entry %d has kind %d", i, entry.kind);
        // Applies to empty entries too, so even an entry of kind 0 needs -1 or a slot in range.
        if (badRef(entry.slot)) return refuse("action bar entry %d names slot %d", i, entry.slot);
    }
    for (int k = 0; k < kPCSkills; ++k)
        if (pc.skills[k].level < 0) return refuse("skill %d level %d", k, pc.skills[k].level);
    if (pc.banner < 0 || pc.banner > 8) return refuse("banner %d", pc.banner, 0);
    return true;
}

bool PCRecord_Accept(const PCRecord& pc, const char* source) {
    std::string why;
    if (PCRecord_Check(pc, &why)) return true;
    DebugLog("KORVEX: Hero record refused (%s): %s", source ? source : "?", why.c_str());
    return false;
}
