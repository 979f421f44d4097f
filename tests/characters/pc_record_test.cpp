/*
 * Checks the life of a hero record: built from race, sex and class, written to bytes and read
 * back, and judged when it arrives from elsewhere. PC_InitNewHero supplies the starting record in
 * each test, and PCRecord_ToBytes and PCRecord_FromBytes carry it through its stored form.
 * PCRecord_Check then gives a verdict with a reason, and PCRecord_Accept gives one and logs a
 * refusal. The item, spell and stat tables are global and are built at the start of each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"

namespace {

void BuildTables() {
    InitSpells();
    // The item count comes from the builder itself, so the count and the table stay in step.
    gNumItems = MakeITEMS();
    Stats_InitTables();
}

TEST(PCRecord, NewHeroFromRaceSexAndClass) {
    BuildTables();
    PCRecord& pc = gPCData[0];
    PC_InitNewHero(&pc, "ARWEN", 0, 1, 1);
    EXPECT_EQ(pc.modelKind, 32);
    EXPECT_EQ(pc.modelKind2, 32);
    EXPECT_EQ(pc.hairColour, 1);
    const int want[6] = {13, 14, 13, 13, 13, 10};
    // Index 1 holds the base value and index 0 the value in effect; on a new hero the two are
    // equal.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pc.attributes[i][1], want[i]) << i;
        EXPECT_EQ(pc.attributes[i][0], want[i]) << i;
    }
    EXPECT_EQ(pc.level, 1);
    EXPECT_EQ(pc.experience, 0);
    EXPECT_EQ(pc.experienceTally, 10000);
    EXPECT_EQ(pc.rosterSlot, -1);
    EXPECT_STREQ(pc.name, "ARWEN");
    EXPECT_EQ(pc.weaponSlots[0], 405);
    EXPECT_EQ(pc.weaponSlots[1], -1);
    EXPECT_EQ(pc.questFlags[82], 1);
    EXPECT_EQ(pc.questFlags[81], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pc.naturalWeapons[i].itemId, 1);
    EXPECT_EQ(pc.mass, 150);
    EXPECT_EQ(pc.byte847, 1);
    EXPECT_EQ(pc.speedValue, PC_CalcSpeed(pc));
    EXPECT_EQ(pc.creationSpeed, PC_CalcSpeed(pc));
    EXPECT_EQ(pc.resistances[2][0], 15);
    // The small kit: suede pieces worn, potions on the action bar.
    EXPECT_EQ(pc.inventory[123].itemId, 161);
    EXPECT_TRUE(pc.inventory[123].flags & INST_EQUIPPED);
    EXPECT_EQ(pc.inventory[124].itemId, 165);
    EXPECT_EQ(pc.actionBar[10].kind, 1);
    // An action bar entry names an inventory slot, so the item is found by following that slot:
    // item 60, three of them.
    EXPECT_EQ(pc.inventory[pc.actionBar[10].slot].itemId, 60);
    EXPECT_EQ(pc.inventory[pc.actionBar[10].slot].count, 3);
    EXPECT_EQ(pc.armourTotal, Item_Def(161).armourValue + Item_Def(162).armourValue + Item_Def(164).armourValue +
                                  Item_Def(165).armourValue);

    PCRecord elf;
    // A null name is allowed and gives an empty one.
    PC_InitNewHero(&elf, nullptr, 1, 1, 2);
    EXPECT_EQ(elf.modelKind, 66);
    EXPECT_EQ(elf.hairColour, 2);
    EXPECT_EQ(elf.name[0], 0);
    EXPECT_EQ(PC_ModelKind(elf), 66);
}

TEST(PCRecord, RoundTripsThroughItsBytes) {
    BuildTables();
    PCRecord pc;
    PC_InitNewHero(&pc, "BORIN", 4, 0, 1);
    PC_GiveFullKit(&pc);
    pc.gold = 1234;
    // Traits are packed 32 to a word: 33 is word 1, bit 1, hence the mask 0x2.
    pc.traits[1] = 0x2;  // trait 33
    pc.npcMemory[159][79] = 7;
    std::vector<uint8_t> bytes;
    PCRecord_ToBytes(pc, &bytes);
    ASSERT_EQ(bytes.size(), 47806u);
    // Stored low byte first: 1234 is 210 + 4 x 256, so byte 187 holds 210 and byte 188 holds 4.
    EXPECT_EQ(bytes[187] | (bytes[188] << 8), 1234);  // gold at its stored offset
    EXPECT_EQ(bytes[42], 4);                          // race
    EXPECT_TRUE(PCRec_HasTrait(pc, 33));

    PCRecord back;
    ASSERT_TRUE(PCRecord_FromBytes(bytes.data(), bytes.size(), &back));
    std::vector<uint8_t> again;
    PCRecord_ToBytes(back, &again);
    // Comparing bytes and not structs keeps padding out of the result.
    EXPECT_EQ(again, bytes);

    // The head alone leaves the receiver's per-NPC memory as it was.
    PCRecord receiver;
    std::memset(&receiver, 0, sizeof receiver);
    receiver.npcMemory[3][4] = 99;
    ASSERT_TRUE(PCRecord_FromBytes(bytes.data(), kPCRecordHeadSize, &receiver));
    EXPECT_EQ(receiver.npcMemory[3][4], 99);
    EXPECT_EQ(receiver.gold, 1234);
    // One byte short of the full 47806 is refused; a length must match the head or the whole
    // record.
    EXPECT_FALSE(PCRecord_FromBytes(bytes.data(), 47805, &receiver));
    EXPECT_TRUE(PCRecord_Check(back, nullptr));
}

TEST(PCRecord, ArrivingRecordsAreCheckedBeforeUse) {
    BuildTables();
    PCRecord good;
    PC_InitNewHero(&good, "CHECKED", 2, 0, 3);
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*damage)(PCRecord*);
    } cases[] = {
        {"item id above the table", [](PCRecord* p) { p->inventory[7].itemId = 956; }},
        {"negative item id", [](PCRecord* p) { p->naturalWeapons[2].itemId = -3; }},
        {"negative count", [](PCRecord* p) { p->inventory[123].count = -1; }},
        {"race", [](PCRecord* p) { p->race = 8; }},
        {"sex", [](PCRecord* p) { p->sex = 2; }},
        {"class", [](PCRecord* p) { p->classBytes[0] = 9; }},
        {"name", [](PCRecord* p) { std::memset(p->name, 'A', sizeof p->name); }},
        {"weapon slot", [](PCRecord* p) { p->weaponSlots[1] = 409; }},
        {"shield slot", [](PCRecord* p) { p->shieldSlot = 40; }},
        {"action bar slot",
         [](PCRecord* p) {
             // Kind 1 is also what a new hero's own bar uses, so slot 5000 is what makes this
             // entry bad.
             p->actionBar[3] = ActionBarEntry{1, 5000, 60};
         }},
        {"action bar kind", [](PCRecord* p) { p->actionBar[3].kind = 7; }},
        {"slot reference", [](PCRecord* p) { p->slotRefs813[11] = -2; }},
        {"skill level", [](PCRecord* p) { p->skills[23].level = -1; }},
    };
    // The undamaged record must pass first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(PCRecord_Accept(good, "test"));
    for (const Case& c : cases) {
        // A fresh copy per case, so one damage never hides another.
        PCRecord bad = good;
        c.damage(&bad);
        std::string why;
        EXPECT_FALSE(PCRecord_Check(bad, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_FALSE(PCRecord_Accept(bad, "peer")) << c.what;
    }
    std::ifstream log("debug.log");
    std::string line, last;
    while (std::getline(log, line)) last = line;
    // rfind with position 0 tests for a prefix. The last line comes from the final refusal and
    // must already be in the file while the test is still running.
    EXPECT_EQ(last.rfind("KORVEX: Hero record refused (peer): ", 0), 0u) << last;
}

}  // namespace
