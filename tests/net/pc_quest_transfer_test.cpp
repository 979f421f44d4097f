// What a hero carries of the game's quests is cleared before it enters another session.
#include <gtest/gtest.h>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "net/pc_quest_transfer.h"
#include "tests/support/item_picks.h"
#include "tests/support/new_game.h"

namespace {

TEST(PCQuestData, ClearingTakesTheQuestStateAndKeepsTheRest) {
    PCRecord hero = vxtest::ReadyHero();
    // The planted 9 is nonzero, so a flag the clearing misses fails its own check, and the printed
    // index names it.
    for (int flag : {3, 5, 7, 10, 14, 20, 67, 76, 122}) hero.questFlags[flag] = 9;
    hero.questFlags[6] = hero.questFlags[21] = hero.questFlags[77] = 4;  // not quest state
    // Two entries far apart are marked in each array, so a clearing that stops short of 159 shows.
    hero.npcBytes[0] = hero.npcBytes[159] = 1;
    hero.npcInts[0] = hero.npcInts[159] = 2;
    hero.value2010 = 3;
    hero.relicBoons = 4;
    hero.countdownB = 5;
    hero.reserved2034[107] = 6;
    hero.npcMemory[12][0] = 7;
    hero.gold = 500;
    PCRec_ClearQuestData(&hero);
    for (int flag : {3, 5, 7, 10, 14, 20, 67, 76, 122}) EXPECT_EQ(hero.questFlags[flag], 0) << flag;
    for (int flag : {6, 21, 77}) EXPECT_EQ(hero.questFlags[flag], 4) << flag;
    // What was planted is positive, so one entry left standing would make this sum 1 rather than
    // 0.
    EXPECT_EQ(hero.npcBytes[0] + hero.npcBytes[159], 0);
    EXPECT_EQ(hero.npcInts[0] + hero.npcInts[159], 0);
    EXPECT_EQ(hero.value2010 + hero.relicBoons + hero.countdownB + hero.reserved2034[107], 0);
    // This asks just that the 7 is gone, not for zero, since fresh memory may start from another
    // value.
    EXPECT_NE(hero.npcMemory[12][0], 7) << "the per-NPC memory starts afresh";
    EXPECT_EQ(hero.gold, 500);
}

TEST(PCQuestData, DroppingTakesOnlyTheQuestItems) {
    InitSpells();
    gNumItems = MakeITEMS();
    const int questItem = vxtest::FirstItem(true), plainItem = vxtest::FirstItem(false);
    ASSERT_GT(questItem, 0);
    PCRecord hero{};
    Item_MakeInstance(&hero.inventory[0], questItem, ITEMAMOUNT_NEW);
    // A quest item sits at either end of the inventory, 0 and 404, to catch a loop that skips the
    // first or last slot.
    Item_MakeInstance(&hero.inventory[404], questItem, ITEMAMOUNT_NEW);
    Item_MakeInstance(&hero.inventory[7], plainItem, ITEMAMOUNT_NEW);
    PCRec_DropQuestItems(&hero);
    EXPECT_EQ(hero.inventory[0].itemId, 0);
    EXPECT_EQ(hero.inventory[404].itemId, 0);
    EXPECT_EQ(hero.inventory[7].itemId, plainItem);
}

}  // namespace
