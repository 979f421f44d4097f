// Action modes, controlled PCs of the banners, talk-state resets and scrolls, the modal stop
// test, the menu command reader and the combat flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "render/mouse_fields.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_talk.h"
#include "shell/game_loop.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/spoke.h"
#include "tools/kit/pc_display_art.h"

namespace {

// An item number, used for both `Item_MakeInstance` and `Item_Def`; the matching spell id is read
// from the item table in the test.
constexpr int kGreaterHeal = 226;  // spell id 250

// Bit 0 of a key's entry marks a press not yet read. The value 3 sets bit 0 along with bit 1, and
// forward wins over left when both wait.
TEST(LevelServices, MenuCommandTakesTheFirstPressedKeyAndConsumesTheMenuKeys) {
    gMenuKeys[MOVE_FORWARD] = 3;
    gMenuKeys[MOVE_LEFT] = 3;
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_UP);
    EXPECT_EQ(gMenuKeys[MOVE_LEFT] & 1, 0) << "one call consumes every pressed bit";
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_NONE);

    gMenuKeys[MOVE_JUMP] = 3;
    gMenuKeys[MOVE_BACK] = 3;
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_JUMP);

    // A call takes one mouse bit, unlike the keys, so two set bits give two commands, left first.
    // The first click also shows that `MOVE_BACK` was consumed with the jump, because a waiting
    // key goes ahead of the mouse.
    gMouseFlags = 0x3;
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_LEFTCLICK);
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_RIGHTCLICK);
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_NONE);

    gMouseFlags = 0x2;
    gMenuKeys[MOVE_TURNRIGHT] = 3;
    EXPECT_EQ(Input_ReadMenuCommand(), MENUCMD_TURNRIGHT);
    EXPECT_EQ(gMouseFlags, 0x2) << "a mouse bit that was not the result stays";
}

TEST(LevelServices, ChoiceScrollStaysInsideTheChoices) {
    struct Case {
        int from, step, count, expected;
    };
    // The sum is held between 0 and count - 1: 2 + 1 gives 3 and drops to 2, while 1 - 5 gives -4
    // and rises to 0. With no choices the upper bound is -1 and wins over 0, so the result is -1.
    const Case cases[] = {{2, 1, 3, 2}, {1, -5, 3, 0}, {0, 1, 3, 1}, {0, 1, 0, -1}};
    for (const Case& c : cases) {
        gPCTalkChoice[0].choice = static_cast<int16_t>(c.from);
        gPCTalkChoice[0].choiceCount = static_cast<int16_t>(c.count);
        PCConv_ScrollBy(0, c.step);
        EXPECT_EQ(gPCTalkChoice[0].choice, c.expected) << c.from << " " << c.step;
    }
    // The talk list takes its upper bound from the word list's total: 3 + 4 gives 7 and stops at
    // 4, then 4 - 9 gives -5 and stops at 0.
    gReplyWordList.total = 5;
    gPCTalkState[1].selection = 3;
    TalkState_ScrollBy(1, 4);
    EXPECT_EQ(gPCTalkState[1].selection, 4);
    TalkState_ScrollBy(1, -9);
    EXPECT_EQ(gPCTalkState[1].selection, 0);
}

TEST(LevelServices, TalkStateResetKeepsTheRecordUnlessFull) {
    TalkState& t = gPCTalkState[2];
    // The fields start with values unlike their reset ones, so a field the partial reset leaves
    // alone, such as the selection of 4, can be told from one it clears.
    t = TalkState{7, 5, 4, 3, 2, 1, 0, 9, 8, 6};
    std::strcpy(gPCTalkText[2], "gold");
    PC_ResetTalkState(2, 0, 1);
    EXPECT_EQ(t.npc, -1);
    EXPECT_EQ(t.selection, 4);
    EXPECT_EQ(gPCTalkText[2][0], '\0');
    // A second argument of 1 asks for the full reset. The empty value differs by field: `word1`
    // goes to 0, but `keyword` and `word5` go to -1.
    PC_ResetTalkState(2, 1, 1);
    EXPECT_EQ(t.selection, 0);
    EXPECT_EQ(t.line, 0);
    EXPECT_EQ(t.keyword, -1);
    EXPECT_EQ(t.modeSeen, 1);
    EXPECT_EQ(t.word1, 0);
    EXPECT_EQ(t.word5, -1);
}

TEST(LevelServices, HandModeReadiesTheItemAndItsSpecial) {
    InitSpells();
    gNumItems = MakeITEMS();
    std::memset(&gPCData[0], 0, sizeof(PCRecord));
    // 77 is a marker. Readying an empty slot records slot 12 with item number 0 but leaves the
    // hand's special as it was.
    gCreatureHandSpecial[0][0] = 77;
    PC_SetHandMode(0, ACTMODE_HAND, 12, 1);  // an empty slot
    EXPECT_EQ(gCreatureHandSpecial[0][0], 77);
    EXPECT_EQ(gPCReadiedItem[0][0], 12);
    EXPECT_EQ(gPCReadiedItem[0][1], 0);
    Item_MakeInstance(&gPCData[0].inventory[12], kGreaterHeal, ITEMAMOUNT_ONE);
    PC_SetHandMode(0, ACTMODE_HAND, 12, 1);
    EXPECT_EQ(gCreatureHandSpecial[0][0], Item_Def(kGreaterHeal).spellId);
    EXPECT_EQ(gPCReadiedItem[0][1], kGreaterHeal);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_HAND);
    EXPECT_EQ(gPCActionSubject[0], 12);

    // The counters are set to nonzero values first, so each 0 below is the work of the mode
    // change. The tab count of 3 outlives trading and is then cleared by talking.
    HUD_ResetStayWords();
    gHudOpenCardCount = 1;
    gHud.openTabCount = 3;
    gHud.merchantScroll = 4;
    PC_SetHandMode(0, ACTMODE_TRADING, 20, 1);
    EXPECT_EQ(gHudOpenCardCount, 0);
    EXPECT_EQ(gHud.merchantScroll, 0);
    EXPECT_EQ(gHud.openTabCount, 3) << "trading keeps the inventory open";
    PC_SetHandMode(0, ACTMODE_TALKING, 20, 1);
    EXPECT_EQ(gHud.openTabCount, 0);
}

TEST(LevelServices, BannersPickTheirFirstMember) {
    gPartyCount = 3;
    gPartyList[0] = 0;
    gPartyList[1] = 1;
    gPartyList[2] = 2;
    gPCData[0].banner = 1;
    gPCData[1].banner = 0;
    gPCData[2].banner = 1;
    // The return value is not the chosen PC: the call gives 1 while banner 1 gets PC 0. The choice
    // is also written to each PC under that banner, here rows 0 and 2.
    EXPECT_EQ(Player_SelectFirstPC(1), 1);
    EXPECT_EQ(gBannerControlledPC[1], 0);
    EXPECT_EQ(gPCControlledPC[0], 0);
    EXPECT_EQ(gPCControlledPC[2], 0);
    EXPECT_EQ(Player_SetControlledPC(2), 1);
    EXPECT_EQ(gBannerControlledPC[1], 2);
    EXPECT_EQ(gPCControlledPC[0], 2);
    // -7 is a marker showing that a banner without members keeps its old entry. The 3 returned
    // equals the party count set above.
    gBannerControlledPC[5] = -7;
    EXPECT_EQ(Player_SelectFirstPC(5), 3) << "no member carries banner 5";
    EXPECT_EQ(gBannerControlledPC[5], -7);
}

TEST(LevelServices, TimedStatusesOfTheRecordCopyAreCleared) {
    // Each status gets its index plus 1, so none starts at 0 and a cleared slot can't be mistaken
    // for an untouched one; slot 1, for example, must still hold 2.
    for (int s = 0; s < 16; ++s) gPCData[3].statuses[s] = s + 1;
    PCRecord_ClearTimedStatuses(3);
    for (int s = 0; s < 16; ++s) {
        bool cleared = s == 0 || s == 2 || s == 3 || s == 12 || s == 13;
        EXPECT_EQ(gPCData[3].statuses[s], cleared ? 0 : s + 1) << s;
    }
}

TEST(LevelServices, ModalFramesStopOutsideTheWorldAndWhileASpokeChangeIsPending) {
    gGameState = GS_PLAY;
    gSpokeNumber = 3;
    gSpokeChange.spoke = 3;
    EXPECT_EQ(Level_FrameShouldStop(), 0);
    gSpokeChange.spoke = 4;
    EXPECT_EQ(Level_FrameShouldStop(), 1);
    // The pending spoke is set back to the current one so that the game state alone causes the
    // last stop.
    gSpokeChange.spoke = 3;
    gGameState = GS_MAIN;
    EXPECT_EQ(Level_FrameShouldStop(), 1);
}

TEST(LevelServices, CombatFlagCountsOnlyEngagedMonsters) {
    NPCDialogRec peaceful{};
    peaceful.hostileTo = -1;
    NPCDialogRec angry{};
    angry.hostileTo = 0;
    struct Case {
        const char* what;
        int16_t bodyState;
        int32_t bodyTimer;
        int16_t npcNumber;
        NPCDialogRec* npc;
        int expected;
    };
    // A row with NPC number 0 is judged by body state and timers: a stun counts even at timer 0,
    // and dormancy rules out even a timer of 300. An NPC also needs a foe, where -1 means none and
    // 0 is a valid row.
    const Case cases[] = {
        {"fighting monster", BODY_NORMAL, 300, 0, nullptr, 1},
        {"idle monster, timers at 0", BODY_NORMAL, 0, 0, nullptr, 0},
        {"dormant monster", BODY_DORMANT, 300, 0, nullptr, 0},
        {"stunned monster", BODY_STUNNED, 0, 0, nullptr, 1},
        {"NPC without a foe", BODY_NORMAL, 300, 12, &peaceful, 0},
        {"NPC with a foe", BODY_NORMAL, 300, 12, &angry, 1},
    };
    // Row 9 is the last one inside a count of 10.
    gMonsterCount = 10;
    for (const Case& c : cases) {
        Monster[9] = MonsterData{};
        Monster[9].inUse = 1;
        Monster[9].bodyState = c.bodyState;
        Monster[9].bodyTimer = c.bodyTimer;
        Monster[9].npcNumber = c.npcNumber;
        Monster[9].npc = c.npc;
        Level_UpdateCombatFlag();
        EXPECT_EQ(gCombatFlag, c.expected) << c.what;
    }
    // Row 9 is released so that row 0 alone could raise the flag. The last case left the flag at
    // 1, so the 0 also proves that the update clears it.
    Monster[9].inUse = 0;
    Monster[0] = MonsterData{};
    Monster[0].inUse = 1;
    Monster[0].bodyTimer = 300;
    Level_UpdateCombatFlag();
    EXPECT_EQ(gCombatFlag, 0) << "party rows never count";
}

TEST(PCDisplay, LoadsEveryPictureOfTheKitAndFreesThem) {
    std::string error;
    // The pictures are written to the working directory before loading; if that fails, the test
    // ends here, as the checks on loading would mean nothing.
    ASSERT_TRUE(kit::WritePCDisplayArt(".", &error)) << error;
    EXPECT_EQ(kit::PCDisplayPictures().size(), 70u);
    InitPCDisplay();
    EXPECT_TRUE(PCDisplay_Loaded());
    FreePCDisplay();
    EXPECT_FALSE(PCDisplay_Loaded());
}

}  // namespace
