// The storekeeper and the sword master by spoke 0's entry: their files in the demo tree load,
// each NPC activates quietly and greets a hero that comes near, each keyword gets its answer,
// and their replies set the quest flag and train.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "npc_fixture.h"
#include "scene_fixture.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_script.h"
#include "script/npc_talk.h"
#include "script/npc_update.h"
#include "net/npc_messages.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "tests/net/net_roles.h"
#include "tests/support/test_paths.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

namespace {

constexpr int kRow = 9;
// This number indexes both Monster and gPCData, since the hero has a creature row and a party row
// under the same index. kRow must stay a different row, or the NPC would overwrite the hero.
constexpr int kTalker = 0;

// The demo tree's NPC files, copied into the suite's folder, then loaded.
void LoadDemoTreeNpcs() {
    // The later tests repeat this copy into the same working folder, and copy_file throws on an
    // existing target unless it is told to overwrite.
    for (const char* name : {"NPCDATA.PAK", "Z4NPC.DAT"})
        std::filesystem::copy_file(std::string(vxtest::kTestDataDir) + "/" + name, name,
                                   std::filesystem::copy_options::overwrite_existing);
    NPC_InitLevel();
}

// Creature row kRow becomes NPC `npc` and activates: its script runs from address 0. The
// talker is the local player's hero, standing in the world, carrying `gold`.
void Activate(int npc, int gold) {
    nettest::SinglePlayer();
    NPC_ResetTalkState();
    // Wiping the rows also drops their npc pointers, so a test that activates twice calls
    // DoneNPC(kRow) first, while the pointer can still be reached.
    for (int row = 0; row < MAX_MONSTER; ++row) Monster[row] = MonsterData{};
    for (int pc = 0; pc < kPartyRows; ++pc) gPCData[pc] = PCRecord{};
    Monster[kTalker].inUse = 1;
    Monster[kTalker].lifeState = LIFE_ACTIVE;
    gPCData[kTalker].gold = gold;
    // The hero's state has to be complete before the last call below, because activation already
    // runs the script.
    gPCData[kTalker].owner = gNetState.localPlayerId;
    gPCActionMode[kTalker] = ACTMODE_STANCE;
    gFrameMs = 100;
    npctest::ActivateNpcRow(kRow, npc);
}

// Runs the NPC again from `label` of its readable script, as the reply `reply` resumes it.
void ResumeAt(const char* source, const char* label, int reply) {
    // The script's inputs are globals, so the current NPC and talker, the typed text and the reply
    // index are set before RunNPCScript. The address comes from assembling the source afresh,
    // while the script that runs was loaded from the copied files; both must come from the same
    // source for the label to fit. An unknown label makes at() throw.
    NPC_SetCurrent(kRow, kTalker);
    gTypedText = nullptr;
    gReplyIndex = reply;
    gScriptIP = kit::AssembleNpcScript(source).labels.at(label);
    RunNPCScript();
}

// Use this between Activate and DoneNPC: it dereferences the row's pointer without a check. The
// record is looked up anew on each call, so a second activation leaves no stale reference.
NPCDialogRec& Rec() { return *Monster[kRow].npc; }

}  // namespace

TEST(NpcTownsfolk, EachStandsInSpokeZeroAsAMonsterNamingItsNpc) {
    const auto monsters = kit::DemoMonsters();
    EXPECT_EQ(monsters.at(kit::kDemoMerchant).npcNumber, kit::kDemoMerchantNpc);
    EXPECT_EQ(monsters.at(kit::kDemoTrainer).npcNumber, kit::kDemoTrainerNpc);
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    for (int rec : {kit::kDemoMerchant, kit::kDemoTrainer}) {
        // The chain has two links: the monster record names the NPC, and a terrain list record of
        // kind 3 places that monster by its number.
        const auto placed = std::find_if(d.list.begin(), d.list.end(), [rec](const kit::TerrainListRecord& r) {
            return r.kind == 3 && r.rec == rec;
        });
        // This has to be fatal, because the position is read through the iterator next.
        ASSERT_NE(placed, d.list.end()) << rec;
        // Out of the gate area north-east of the entry.
        const bool inGateArea = placed->pos[0] >= 1089000.0f && placed->pos[0] <= 1093000.0f &&
                                placed->pos[2] >= 1497400.0f && placed->pos[2] <= 1500400.0f;
        EXPECT_FALSE(inGateArea) << rec;
    }
}

TEST(NpcTownsfolk, EachActivatesQuietlyAndGreetsAHeroThatComesNear) {
    LoadDemoTreeNpcs();
    for (int npc : {kit::kDemoMerchantNpc, kit::kDemoTrainerNpc}) {
        SCOPED_TRACE(npc);
        // Activate already runs the script, so the stop count is taken before it. Comparing
        // against this value keeps stops from earlier tests out of the result.
        const int32_t stops = gNPCScriptStops;
        Activate(npc, 100);
        ASSERT_NE(Monster[kRow].npc, nullptr);
        EXPECT_EQ(gNPCScriptStops, stops) << "the script ran without a stop";
        for (int k = 0; k < NPCText_Count(Rec().rspBuff); ++k)
            EXPECT_GE(Lexicon_FindKey(NPCText_Get(Rec().rspBuff, k)), 0) << "every keyword is a lexicon word";
        EXPECT_NE(Rec().onAct[ACT_TALK], -1) << "keywords are heard";
        EXPECT_EQ(gNPCMsgQ.count, 0) << "no partner yet: nothing is said";
        EXPECT_EQ(gPCActionMode[kTalker], ACTMODE_STANCE);

        // Listening alone queues nothing here; the update that follows runs the greeting, which is
        // string 0 of the NPC's own texts. The check looks for it inside the line, so the line may
        // carry more around it.
        NPC_AddListener(kRow, kTalker);
        NPC_UpdateAll();
        EXPECT_EQ(gNPCScriptStops, stops);
        EXPECT_EQ(gPCActionMode[kTalker], ACTMODE_TALKING) << "the greeting opens the talk";
        EXPECT_EQ(gPCActionSubject[kTalker], kRow);
        ASSERT_GE(gNPCMsgQ.count, 1);
        EXPECT_NE(std::string(gNPCMsgQ.lines[0].text).find(NPCText_Get(Rec().strBuff, 0)), std::string::npos)
            << "the greeting";
        DoneNPC(kRow);
    }
}

TEST(NpcTownsfolk, EachGreetsAgainWhenAHeroClicksToTalk) {
    LoadDemoTreeNpcs();
    for (int npc : {kit::kDemoMerchantNpc, kit::kDemoTrainerNpc}) {
        SCOPED_TRACE(npc);
        Activate(npc, 100);
        ASSERT_NE(Rec().onAct[ACT_INITTALK], -1) << "a click to talk is heard";
        // Unlike the test above, no listener is added: the queued action alone must make the hero
        // a partner during the update.
        NPC_PushAction(&Rec(), kTalker, ACT_INITTALK, 0);
        NPC_UpdateAll();
        EXPECT_EQ(Rec().partner[kTalker], 1) << "the clicking hero becomes a partner";
        EXPECT_EQ(gPCActionMode[kTalker], ACTMODE_TALKING) << "the talk opens";
        ASSERT_GE(gNPCMsgQ.count, 1);
        EXPECT_NE(std::string(gNPCMsgQ.lines[0].text).find(NPCText_Get(Rec().strBuff, 0)), std::string::npos)
            << "the greeting";
        DoneNPC(kRow);
    }
}

TEST(NpcTownsfolk, TheStorekeeperKeepsAStoreAndGivesTheQuest) {
    LoadDemoTreeNpcs();
    Activate(kit::kDemoMerchantNpc, 100);
    EXPECT_STREQ(Rec().name, "Haldis");
    EXPECT_EQ(Rec().canTrade, 1);
    ResumeAt(kit::DemoMerchantSource(), "reply", 1);
    EXPECT_EQ(Rec().flags[0], 1) << "the quest is taken";
    const int32_t stops = gNPCScriptStops;
    // Taking the same reply again must leave the flag at 1 and must not stop the script.
    ResumeAt(kit::DemoMerchantSource(), "reply", 1);
    EXPECT_EQ(Rec().flags[0], 1);
    EXPECT_EQ(gNPCScriptStops, stops);
    DoneNPC(kRow);
}

TEST(NpcTownsfolk, EachKeywordGetsItsAnswer) {
    LoadDemoTreeNpcs();
    struct Case {
        int npc;
        const char* asked;  // typed words
        int answer;         // the text said
    };
    const Case cases[] = {
        {kit::kDemoMerchantNpc, "wares", 7}, {kit::kDemoMerchantNpc, "ring", 5},
        {kit::kDemoMerchantNpc, "name", 8},  {kit::kDemoMerchantNpc, "dragons", 9},
        {kit::kDemoTrainerNpc, "training", 1}, {kit::kDemoTrainerNpc, "sword", 7},
        {kit::kDemoTrainerNpc, "name", 8},     {kit::kDemoTrainerNpc, "dragons", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Activate(c.npc, 100);
        // Making the hero a partner by hand skips the greeting, and clearing the queue drops
        // whatever activation may have said, so the lines counted below come from the typed words.
        Rec().partner[kTalker] = 1;
        NPCMsgQ_Clear();
        NetMsg_NPCTALK(kRow, kTalker, -1, -1, c.asked);
        NPC_UpdateAll();
        // The cases hold string indexes, not wording, so the texts can be reworded freely. The
        // string is copied while the NPC's record still exists.
        const std::string answer = NPCText_Get(Rec().strBuff, c.answer);
        int said = 0;
        for (int i = 0; i < gNPCMsgQ.count; ++i)
            said += std::string(gNPCMsgQ.lines[i].text).find(answer) != std::string::npos;
        // Exactly one line must hold the answer: 0 means the keyword went unheard, 2 that it was
        // answered twice.
        EXPECT_EQ(said, 1) << answer;
        NPCMsgQ_Clear();
        DoneNPC(kRow);
    }
}

TEST(NpcTownsfolk, TheSwordMasterTrainsThroughAReplyForFiftyGold) {
    LoadDemoTreeNpcs();
    Activate(kit::kDemoTrainerNpc, 120);
    // This starting level also serves the second half, because Activate resets the hero's record
    // and so undoes the lesson.
    const int level = gPCData[kTalker].skills[0].level;
    ResumeAt(kit::DemoTrainerSource(), "reply", 0);
    // A lesson costs 50: the hero goes from 120 to 70 and the trainer from 40 to 90.
    EXPECT_EQ(gPCData[kTalker].gold, 70);
    EXPECT_EQ(gPCData[kTalker].skills[0].level, level + 1);
    EXPECT_EQ(Rec().gold, 40 + 50);
    DoneNPC(kRow);

    Activate(kit::kDemoTrainerNpc, 20);
    ResumeAt(kit::DemoTrainerSource(), "reply", 0);
    EXPECT_EQ(gPCData[kTalker].gold, 20) << "a light purse buys no lesson";
    EXPECT_EQ(gPCData[kTalker].skills[0].level, level);
    DoneNPC(kRow);
}

TEST(NpcTownsfolk, TheStorekeeperSaysSoWhenTheHeroCannotPay) {
    // Her store reports each purchase, identification or repair to her script: the item
    // bought, or -1 when the hero's purse was too light.
    LoadDemoTreeNpcs();
    // The second value is the counter-case: a report that names an item must not bring the
    // complaint.
    for (const int item : {-1, 29}) {
        SCOPED_TRACE(item);
        // The purse is empty in both cases, so the difference in the answer comes from the
        // reported value and not from the hero's gold.
        Activate(kit::kDemoMerchantNpc, 0);
        Rec().partner[kTalker] = 1;
        NPCMsgQ_Clear();
        const int32_t stops = gNPCScriptStops;
        NPC_PushAction(&Rec(), kTalker, ACT_BUYITEM, item);
        NPC_UpdateAll();
        EXPECT_EQ(gNPCScriptStops, stops);
        int said = 0;
        for (int i = 0; i < gNPCMsgQ.count; ++i)
            said += std::string(gNPCMsgQ.lines[i].text).find("You cannot afford that.") != std::string::npos;
        EXPECT_EQ(said, item == -1 ? 1 : 0);
        NPCMsgQ_Clear();
        DoneNPC(kRow);
    }
}
