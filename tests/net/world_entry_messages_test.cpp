// Heroes entering and leaving the world of a network game over flat terrain, through the
// capture seam: the host places an entering joiner's hero and every machine takes the
// placement once its party is synced; a leaving joiner's quest items stay with the host's hero
// and its heroes leave every world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_inventory.h"
#include "characters/pc_stats.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/party_messages.h"
#include "net/pc_full_messages.h"
#include "net/world_entry_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "shell/spoke_tables.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/item_picks.h"
#include "tools/kit/message_pack_files.h"
#include "world/terr_objects.h"

namespace {

using namespace nettest;
using Bytes = std::vector<uint8_t>;

constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kHostRow = 0, kJoinerRow = 1;
constexpr int kMonsterRow = 9;

void Deliver(int32_t sender, const Bytes& msg) {
    ByteReader r(msg);
    NetMsg_Receive(sender, r.i32(), msg.data(), static_cast<int32_t>(msg.size()));
}

Bytes Only(int32_t type) {
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == type) return m.bytes;
    ADD_FAILURE() << "type " << type << " was not sent";
    return {};
}

float Distance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

class WorldEntry : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::CopyTestDataTree(".");  // the heroes' skin pictures
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        std::string error;
        ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;
        Stats_InitTables();
        DebugLog_Clear();
        for (int i = 0; i < 3; ++i) gEntryPoint[i] = static_cast<int32_t>(kViewer[i]);
        gEntryPoint[3] = 0;
        Host();
        gPartyCount = 0;
        for (int row = 0; row < kPartySize; ++row) gPartyRosterSlot[row] = 0;
        const int32_t owners[] = {kHostId, kJoinerId};
        for (int row : {kHostRow, kJoinerRow}) {
            PC_InitNewHero(&gPCData[row], row == kHostRow ? "Keeper" : "Wanderer", 0, 0, 1);
            gPCData[row].owner = owners[row];
            Party_AppendRow(row);
        }
        InitPCMonsterSlot(kHostRow);
        Party_PlaceMembers(kHostId);
        gControlPC = kHostRow;
        NetSend_ClearCaptured();
    }
    void TearDown() override {
        for (int row = 0; row < kPartySize; ++row) PCMonsterRemove(row);
        Terrain_Free();
    }
    // The joiner's hero in the host's world, as its entry leaves it.
    void JoinerEntered() {
        InitPCMonsterSlot(kJoinerRow);
        Party_PlaceMember(kJoinerRow, 1);
        NetSend_ClearCaptured();
    }
};

TEST_F(WorldEntry, AnEnteringHeroIsPlacedByTheHostAndTakenOnceThePartyIsSynced) {
    Deliver(kJoinerId, MsgBuilder(Z4sys_pentry, kJoinerId).bytes());
    ASSERT_EQ(Monster[kJoinerRow].inUse, 1);
    EXPECT_LT(Distance(Monster[kJoinerRow].position, kViewer), 4096.0f) << "on the ring around the entry";
    EXPECT_GT(Distance(Monster[kJoinerRow].position, Monster[kHostRow].position), 1.0f);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const Bytes addparty = NetSend_Captured()[0].bytes;
    EXPECT_EQ(NetSend_Captured()[0].dest, 0);
    ASSERT_EQ(addparty.size(), static_cast<size_t>(kMsgAddPartySize));
    EXPECT_EQ(addparty[8 + kHostRow], 0) << "only the entering player's heroes";
    EXPECT_EQ(addparty[8 + kJoinerRow], 1);
    NetSend_ClearCaptured();
    NetMsg_SRQPARTY(kJoinerId);
    const Bytes srqparty = Only(Z4sys_srqparty);
    ASSERT_EQ(srqparty.size(), static_cast<size_t>(kMsgSrqPartySize));
    EXPECT_EQ(NetSend_Captured()[0].dest, kJoinerId);
    EXPECT_EQ(srqparty[8 + kHostRow] + srqparty[8 + kJoinerRow], 2) << "the whole party";
    float placed[2][3];
    for (int row : {kHostRow, kJoinerRow}) std::memcpy(placed[row], Monster[row].position, sizeof placed[row]);

    // The joiner's world has no heroes yet; its wait for the entry runs.
    for (int row : {kHostRow, kJoinerRow}) PCMonsterRemove(row);
    Joiner();
    gNetState.entryWait = 1;
    Deliver(kHostId, addparty);
    EXPECT_EQ(Monster[kJoinerRow].inUse, 0) << "before the party sync the placement is ignored";
    EXPECT_EQ(gNetState.entryWait, 1);
    Deliver(kHostId, srqparty);
    EXPECT_EQ(gNetPlayerTable.partySynced[1], 1);
    for (int row : {kHostRow, kJoinerRow}) {
        ASSERT_EQ(Monster[row].inUse, 1) << row;
        EXPECT_EQ(std::memcmp(Monster[row].position, placed[row], sizeof placed[row]), 0) << row;
    }
    Deliver(kHostId, addparty);
    EXPECT_EQ(gNetState.entryWait, 0) << "the own entry ends the wait";
    EXPECT_EQ(std::memcmp(Monster[kJoinerRow].position, placed[kJoinerRow], sizeof placed[kJoinerRow]), 0);
}

TEST_F(WorldEntry, AnExitWithTheHostOutsideTheWorldRemovesNothing) {
    JoinerEntered();
    gNetPlayerTable.location[0] = PLOC_TOWN;
    Deliver(kJoinerId, MsgBuilder(Z4sys_pexit, kJoinerId).bytes());
    EXPECT_EQ(nettest::LogLinesWith("ZORN4: ERROR - PCEXIT Controller Not In Spoke!"), 1);
    EXPECT_EQ(Monster[kJoinerRow].inUse, 1);
    EXPECT_EQ(gPartyCount, 2);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// The leaver's quest item goes into the host's controlled hero, or lies beside it when that
// hero has no room; its other items stay with it, and its heroes leave every world.
TEST_F(WorldEntry, ALeavingPlayersQuestItemStaysWithTheHostsHero) {
    const int questItem = vxtest::FirstItem(true), plainItem = vxtest::FirstItem(false);
    ASSERT_GT(questItem, 0);
    ASSERT_GT(plainItem, 0);
    for (bool roomy : {true, false}) {
        SCOPED_TRACE(roomy ? "room in the bag" : "a full bag");
        JoinerEntered();
        PCRecord& keeper = gPCData[kHostRow];
        PCRecord& wanderer = gPCData[kJoinerRow];
        for (ItemInstance& slot : keeper.inventory) {
            slot = ItemInstance{};
            if (!roomy) Item_MakeInstance(&slot, plainItem, ITEMAMOUNT_NEW);
        }
        Item_MakeInstance(&wanderer.inventory[200], questItem, ITEMAMOUNT_NEW);
        Item_MakeInstance(&wanderer.inventory[201], plainItem, ITEMAMOUNT_NEW);
        MonsterData& foe = Monster[kMonsterRow];
        foe = MonsterData{};
        foe.inUse = 1;
        foe.targetRow = kJoinerRow;
        foe.engaged = 1;
        const int objects = gTerrObjCount;  // no quest item lies in the world yet

        Deliver(kJoinerId, MsgBuilder(Z4sys_pexit, kJoinerId).bytes());
        EXPECT_EQ(wanderer.inventory[200].itemId, 0);
        EXPECT_EQ(wanderer.inventory[201].itemId, plainItem);
        if (roomy) {
            EXPECT_NE(PCInv_FindItem(keeper, questItem), -1);
            EXPECT_EQ(gTerrObjCount, objects);
        } else {
            int dropped = -1;
            for (int i = 0; i < gTerrObjCount; ++i)
                if (gTerrObj[i] && gTerrObjRecNo[i] == questItem) dropped = i;
            ASSERT_GE(dropped, 0) << "beside the hero";
            EXPECT_LT(Distance(gTerrObj[dropped]->base, Monster[kHostRow].position), 2048.0f);
        }
        EXPECT_EQ(Monster[kJoinerRow].inUse, 0);
        EXPECT_EQ(Monster[kHostRow].inUse, 1);
        EXPECT_EQ(foe.targetRow, -1);
        EXPECT_EQ(foe.engaged, 0);
        const Bytes delparty = Only(Z4sys_delparty);
        ASSERT_EQ(delparty.size(), static_cast<size_t>(kMsgDelPartySize));
        EXPECT_EQ(delparty[8 + kHostRow], 0);
        EXPECT_EQ(delparty[8 + kJoinerRow], 1);
        EXPECT_EQ(gPartyCount, 2) << "the hero leaves the world, not the party";
        foe = MonsterData{};
    }
    EXPECT_EQ(nettest::LogLinesWith("HOST RECEIVE ProcMsg_PCEXIT( From Player: 1 ) ID:0x2202"), 2);
}

TEST_F(WorldEntry, ALeavingJoinerWaitsUntilItsOwnHeroesAreGone) {
    JoinerEntered();
    Joiner();
    NetMsg_PCEXIT();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_pexit);
    EXPECT_EQ(NetSend_Captured()[0].dest, kHostId);
    EXPECT_EQ(gNetState.entryWait, 1);
    EXPECT_EQ(nettest::LogLinesWith("CLIENT SEND NetMsg_PCEXIT( MyID: 1 ) ID:0x2202"), 1);
    // Another player's heroes go by their marks.
    Deliver(kHostId, MsgBuilder(Z4sys_delparty, kHostId).i32(1).i32(0).bytes());
    EXPECT_EQ(Monster[kHostRow].inUse, 0);
    EXPECT_EQ(Monster[kJoinerRow].inUse, 1);
    EXPECT_EQ(gNetState.entryWait, 1);
    // The own removal takes every hero still in the world, marked or not, and ends the wait.
    InitPCMonsterSlot(kHostRow);
    Deliver(kHostId, MsgBuilder(Z4sys_delparty, kJoinerId).i32(0).i32(0).bytes());
    EXPECT_EQ(Monster[kHostRow].inUse + Monster[kJoinerRow].inUse, 0);
    EXPECT_EQ(gNetState.entryWait, 0);
    EXPECT_EQ(nettest::LogLinesWith("Process ProcMsg_DELPARTY Remove PC: 1 Wanderer"), 1);
    EXPECT_EQ(nettest::LogLinesWith("RECEIVE ProcMsg_DELPARTY( Player: 1 ) ID:0x2202 Remove Party"), 1);
}

// A player that leaves the session takes its heroes out of the world and the party.
TEST_F(WorldEntry, APlayerLeavingTheSessionTakesItsHeroesAlong) {
    JoinerEntered();
    gPCFullReceived[kJoinerRow] = gPCFullReceived[kHostRow] = 1;
    Multi_RemovePlayer(kJoinerId);
    EXPECT_EQ(Monster[kJoinerRow].inUse, 0);
    EXPECT_EQ(gPCFullReceived[kJoinerRow], 0);
    EXPECT_EQ(gPCFullReceived[kHostRow], 1);
    EXPECT_EQ(gPartyCount, 1);
    EXPECT_EQ(gPartyList[0], kHostRow);
    EXPECT_EQ(nettest::LogLinesWith("VX5150 Host::Multi_RemovePlayerPCFromWorld( pID=0x2202 )"), 1);
    std::vector<int32_t> types;
    for (const NetSentMessage& m : NetSend_Captured()) types.push_back(m.type);
    // The host is alone afterwards: the table itself goes to nobody.
    EXPECT_EQ(types, (std::vector<int32_t>{Z4sys_delparty, Z4sys_pall}));
}

// While a hero the host placed is built, the animations it starts stay on this machine.
TEST_F(WorldEntry, TheQuietWordKeepsABuiltHerosAnimationsHere) {
    gNetState.animPackCount = gNetState.animPackBytes = 0;
    gMonsterAnimQuiet = 1;
    SetMonsterStateAnim(kHostRow, 1, 1, 1.0f);
    EXPECT_EQ(gNetState.animPackCount, 0);
    gMonsterAnimQuiet = 0;
    SetMonsterStateAnim(kHostRow, 2, 1, 1.0f);
    EXPECT_EQ(gNetState.animPackCount, 1);
}

// Placements a peer cannot mean are refused before any hero moves.
TEST_F(WorldEntry, PlacementsOutsideTheWorldAreRefused) {
    JoinerEntered();
    NetMsg_SRQPARTY(kJoinerId);
    const Bytes good = Only(Z4sys_srqparty);
    const size_t joinerRecord = 16 + kJoinerRow * kPartyPlacementBytes;
    auto with = [&](size_t at, const std::vector<uint8_t>& bytes) {
        Bytes m = good;
        for (size_t i = 0; i < bytes.size(); ++i) m.at(at + i) = bytes[i];
        return m;
    };
    const std::vector<uint8_t> farAway = {0x00, 0x00, 0x80, 0x7f};  // +infinity
    const std::vector<uint8_t> west = {0x00, 0x00, 0x80, 0xc7};     // -65536, west of the grid
    const Bytes cases[] = {
        with(8 + 2, {1}),                     // a row that is not in the party
        with(8 + kJoinerRow, {2}),            // a presence byte of 2
        with(joinerRecord, farAway),          // a position that is no number
        with(joinerRecord, west),             // outside the object grid
        with(joinerRecord + 16, farAway),     // a heading that is no angle
        with(joinerRecord + 28, {0xf0, 0}),   // a mount row past the table
        with(joinerRecord + 32, farAway),     // a fall timer that is no number
    };
    for (int row : {kHostRow, kJoinerRow}) PCMonsterRemove(row);
    Joiner();
    for (const Bytes& m : cases) {
        const int before = NetMsg_RefusalCount();
        Deliver(kHostId, m);
        EXPECT_EQ(NetMsg_RefusalCount(), before + 1);
        EXPECT_EQ(Monster[kHostRow].inUse + Monster[kJoinerRow].inUse, 0);
        EXPECT_EQ(gNetPlayerTable.partySynced[1], 0);
    }
}

}  // namespace
