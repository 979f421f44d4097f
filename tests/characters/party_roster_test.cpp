#include <gtest/gtest.h>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"

namespace {

// The picked hero of a new game is the creation screen's default hero, finished: alive, named,
// owned by the local player and carrying its class kit, the short sword in the main hand.
TEST(PartyRoster, PickedHeroIsTheDefaultHeroWithItsClassKit) {
    InitSpells();
    gNumItems = MakeITEMS();
    Stats_InitTables();
    gPickCount = 0;
    Roster_LoadHero(3);
    ASSERT_EQ(gPickCount, 1);
    const PCRecord& hero = gPickRecords[0];
    EXPECT_STREQ(hero.name, "Hero");
    EXPECT_EQ(hero.level, 1);
    EXPECT_EQ(hero.owner, 1);
    EXPECT_EQ(hero.rosterSlot, 3);
    EXPECT_EQ(gPickRosterSlot[0], 3);
    EXPECT_GT(hero.maxHitPoints, 0);
    EXPECT_EQ(hero.hitPoints, hero.maxHitPoints);
    EXPECT_EQ(hero.classBytes[0], 1);
    const ItemInstance* sword = PC_Slot(hero, 131);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->itemId, 145);
    EXPECT_EQ(PC_Slot(hero, kNoSlot)->itemId, 1) << "the fists stay as the natural weapon";

    Roster_LoadHero(kRosterSlots);  // no such slot
    EXPECT_EQ(gPickCount, 1);
}

}  // namespace
