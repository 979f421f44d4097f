// The terrain map block transfer: the lock and its acknowledgements, the messages of a window
// move, the release list a joiner applies, the party's places, and the spokes without terrain.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/terrain_block_messages.h"
#include "net/world_sync_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/world_items.h"
#include "script/active_npcs.h"
#include "script/event_effects.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/idle.h"
#include "shell/spoke.h"
#include "tests/objects/world_objects_fixture.h"
#include "world/terr_objects.h"

namespace {

using namespace nettest;

// Items and creatures in these tests are made at this point; the party test shifts it by 900 on
// the first axis and -300 on the third, so a place that was not carried over shows up on either.
const float kAt[3] = {40960.0f, 128.0f, 81920.0f};
const float kTurn[3] = {0.0f, 256.0f, 0.0f};
// Must lie beyond the party rows: a creature release naming a party row, such as 3, is refused.
constexpr int kCreatureRow = 9;

// Reads the type from the first four bytes, so a message must hold at least that much. The sender
// defaults to the host, and a test playing the host has to name the joiner itself.
void Receive(const std::vector<uint8_t>& msg, int32_t from = kHostId) {
    int32_t type;
    std::memcpy(&type, msg.data(), 4);
    NetMsg_Receive(from, type, msg.data(), static_cast<int32_t>(msg.size()));
}

// Keeps the order of sending, so comparing the result checks the sequence as well as the kinds of
// message.
std::vector<int32_t> SentTypes() {
    std::vector<int32_t> types;
    for (const NetSentMessage& m : NetSend_Captured()) types.push_back(m.type);
    return types;
}

// Linking into the grid reads the row's object and position, so it comes after the model and the
// record are set up. The creature count is raised to cover the row, row 9 giving at least 10, and
// is not lowered here.
void MakeCreature(int row) {
    CreateMonsterModel(row, 12);
    InitMonsterFromMonRec(row, kAt, kTurn, kit::kDemoWarden, 0);
    ADDOLIST(Monster[row].obj, Monster[row].position);
    if (gMonsterCount <= row) gMonsterCount = row + 1;
}

std::vector<uint8_t> WorldCounts(int32_t type) {
    MsgBuilder b(type, 0);
    // The second value is the creature count: a joiner that takes the message ends with
    // gMonsterCount at kPartyRows + 5, one that does not keeps its own.
    b.i32(0).i32(kPartyRows + 5).i32(1000).i32(1230).i32(0);
    for (int i = 0; i < kMaxActiveNPCs; ++i) b.i32(0);
    if (type == Z4sys_srqdone) b.zeros(4 * MAX_WORLDTAG_SECTIONS);
    return b.bytes();
}

class TerrainBlock : public ::testing::Test {
protected:
    // Starts on spoke 0, where the terrain messages are sent and applied; tests of a spoke without
    // terrain switch to 4 themselves.
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        gSpokeNumber = 0;
        gMonsterCount = kPartyRows;
    }
    // The object, creature and network tables are globals shared by the tests, so whatever a test
    // leaves in them has to go before the next one starts.
    void TearDown() override {
        for (int i = 0; i < MAX_WORLDOBJECTS; ++i) DestroyTerrObject(i);
        for (int row = 0; row < MAX_MONSTER; ++row)
            if (Monster[row].inUse) RemoveMonster(row);
        gMonsterCount = kPartyRows;
        NetSend_StopCapture();
        std::memset(&gNetState, 0, sizeof gNetState);
        std::memset(&gNetPlayerTable, 0, sizeof gNetPlayerTable);
    }
};

}  // namespace

// The host marks each joiner as pending when it locks, an acknowledgement clears that joiner's
// mark, and the idle service ends the transfer once none is left.
TEST_F(TerrainBlock, TheSessionHoldsUntilEveryJoinerAcknowledges) {
    Host();
    NetMsg_TMBLOCK();
    EXPECT_EQ(gNetState.transferLock, 1);
    EXPECT_EQ(gNetPlayerTable.transferPending[0], 0) << "the host does not wait for itself";
    EXPECT_EQ(gNetPlayerTable.transferPending[1], 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // The message is the bare type as a little-endian 32-bit value, hence one type byte and three
    // zeros.
    EXPECT_EQ(NetSend_Captured()[0].bytes, (std::vector<uint8_t>{Z4sys_tmblock, 0, 0, 0}));
    EXPECT_EQ(NetSend_Captured()[0].dest, 0);

    // The joiner's acknowledgement frees the host, whose idle service ends the transfer.
    Receive(MsgBuilder(Z4sys_tmback, kJoinerId).bytes(), kJoinerId);
    EXPECT_EQ(gNetPlayerTable.transferPending[1], 0);
    // Emptied so that the list below holds just what the idle service sends.
    NetSend_ClearCaptured();
    IdleService();
    EXPECT_EQ(gNetState.transferLock, 0);
    EXPECT_EQ(SentTypes(), (std::vector<int32_t>{Z4sys_tmbend}));

    // On the joiner: the lock notice holds it, the end frees it.
    Joiner();
    const std::vector<uint8_t> lock{Z4sys_tmblock, 0, 0, 0}, end{Z4sys_tmbend, 0, 0, 0};
    Receive(lock);
    EXPECT_EQ(gNetState.transferLock, 1);
    Receive(end);
    EXPECT_EQ(gNetState.transferLock, 0);
}

TEST_F(TerrainBlock, AWindowMoveSendsItsMessagesInOrder) {
    Host();
    ASSERT_EQ(LoadItemObject(20, 29, kAt, kTurn, 2), 0);
    MakeCreature(kCreatureRow);
    gTerrReleaseCount = 0;
    // Releases travel in the order they are added: after 3, 4 and the count 2 come the pairs for
    // 31 and 12, eight 32-bit values or 32 bytes with the type.
    TerrQuad_AddRelease(31, TOBJ_ITEM);
    TerrQuad_AddRelease(12, TOBJ_CREATURE);
    gTerrBlockNewObjectCount = 1;
    gTerrBlockNewObjects[0] = 20;
    gTerrBlockNewMonsterCount = 1;
    gTerrBlockNewMonsters[0] = kCreatureRow;
    NetMsg_TERRMAPBLOCK(3, 4);
    EXPECT_EQ(SentTypes(), (std::vector<int32_t>{Z4sys_terrmapblock, Z4sys_tmbobjpack, Z4sys_tmbmonpack, Z4sys_tmbparty,
                                                 Z4sys_terrmapbdone}));
    // A copy, because taking the joiner's role below starts a new capture.
    const std::vector<NetSentMessage> sent = NetSend_Captured();
    EXPECT_EQ(
        sent[0].bytes,
        MsgBuilder(Z4sys_terrmapblock, 3).i32(4).i32(2).i32(31).i32(TOBJ_ITEM).i32(12).i32(TOBJ_CREATURE).bytes());
    // Byte 4 is the first after the type; with one object and one creature queued, both packs
    // carry 1 there.
    EXPECT_EQ(sent[1].bytes[4], 1);
    EXPECT_EQ(sent[2].bytes[4], 1);
    EXPECT_EQ(sent[3].bytes.size(), static_cast<size_t>(kMsgTmbPartySize));
    EXPECT_EQ(sent[4].bytes.size(), static_cast<size_t>(kWorldCountsSize));
    for (const NetSentMessage& m : sent) EXPECT_EQ(m.dest, 0) << m.type;

    // The joiner takes the entering item and creature while it holds for the transfer.
    DestroyTerrObject(20);
    RemoveMonster(kCreatureRow);
    Joiner();
    for (const NetSentMessage& m : sent)
        EXPECT_EQ(NetMsg_GateCheck(kHostId, m.type, m.bytes.data(), static_cast<int32_t>(m.bytes.size())),
                  NetGateResult::Pass)
            << m.type;
    // Set by hand because the block message that would set it is not replayed; the loop delivers
    // just the two packs, and the last check expects no log line about a missing wait.
    gNetState.transferLock = 1;
    for (size_t i = 1; i < 3; ++i) Receive(sent[i].bytes);
    ASSERT_NE(gTerrObj[20], nullptr);
    EXPECT_EQ(gTerrObjRecNo[20], 29);
    EXPECT_EQ(Monster[kCreatureRow].inUse, 1);
    EXPECT_EQ(Monster[kCreatureRow].monsterNumber, kit::kDemoWarden);
    EXPECT_EQ(LogLinesWith("WITHOUT TERRMAPBLOCK WAIT"), 0);
}

TEST_F(TerrainBlock, AJoinerReleasesOnlyWhatItsTablesHold) {
    Joiner();
    ASSERT_EQ(LoadPropObject(10, 1, kAt, kTurn, 0), 0);
    ASSERT_EQ(LoadItemObject(11, 29, kAt, kTurn, 2), 0);
    ASSERT_EQ(LoadItemObject(12, 29, kAt, kTurn, 2), 0);
    MakeCreature(kCreatureRow);
    // Taken as a base, since only the increase matters: the three entries marked refused count,
    // while the unknown kind 9 is passed over without counting and leaves item 12 standing.
    const int refusals = NetMsg_RefusalCount();
    MsgBuilder b(Z4sys_terrmapblock, 2);
    b.i32(3).i32(7);
    b.i32(10).i32(TOBJ_PROP);
    b.i32(11).i32(TOBJ_ITEM);
    b.i32(kCreatureRow).i32(TOBJ_CREATURE);
    b.i32(12).i32(9);                        // no kind of release: skipped
    b.i32(-5).i32(TOBJ_ITEM);                // refused
    b.i32(3).i32(TOBJ_CREATURE);             // a party row: refused
    b.i32(MAX_WORLDOBJECTS).i32(TOBJ_PROP);  // refused
    Receive(b.bytes());
    // No lock notice was received here; the block message itself puts the joiner on hold.
    EXPECT_EQ(gNetState.transferLock, 1);
    EXPECT_EQ(gTerrObj[10], nullptr);
    EXPECT_EQ(gTerrObj[11], nullptr);
    EXPECT_NE(gTerrObj[12], nullptr);
    EXPECT_EQ(Monster[kCreatureRow].inUse, 0);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 3);
}

TEST_F(TerrainBlock, NoTerrainMessageOffTheTerrain) {
    struct Case {
        int spoke;
        size_t sent;
    };
    // On terrain the eight are one for the lock, five for the window move and two for the last two
    // calls; on spoke 4 nothing goes out and the lock stays clear.
    for (const Case& c : {Case{0, 8}, Case{4, 0}}) {
        SCOPED_TRACE(c.spoke);
        Host();
        gSpokeNumber = c.spoke;
        // Even with nothing to release or bring in, the window move still sends its five messages.
        gTerrReleaseCount = gTerrBlockNewObjectCount = gTerrBlockNewMonsterCount = 0;
        NetMsg_TMBLOCK();
        NetMsg_TERRMAPBLOCK(1, 1);  // five messages
        NetMsg_TERRMAPBDONE();
        NetMsg_SRQTERRMAP(kJoinerId, 1, 1);
        EXPECT_EQ(NetSend_Captured().size(), c.sent);
        EXPECT_EQ(gNetState.transferLock, c.spoke == 0 ? 1 : 0);
    }

    // A joiner on a spoke without terrain applies none of them.
    Joiner();
    gSpokeNumber = 4;
    // Stands in the slot the release below names, so its survival shows that the list was not
    // applied.
    ASSERT_EQ(LoadItemObject(11, 29, kAt, kTurn, 2), 0);
    Receive({Z4sys_tmblock, 0, 0, 0});
    Receive(MsgBuilder(Z4sys_terrmapblock, 1).i32(1).i32(1).i32(11).i32(TOBJ_ITEM).bytes());
    EXPECT_EQ(gNetState.transferLock, 0);
    EXPECT_NE(gTerrObj[11], nullptr);
    Receive(MsgBuilder(Z4sys_tmbobjpack, 0).bytes());
    Receive(MsgBuilder(Z4sys_tmbmonpack, 0).i32(kPartyRows + 20).i32(0).bytes());
    EXPECT_EQ(gMonsterCount, kPartyRows) << "the creature pack's counts are not taken";
    Receive(WorldCounts(Z4sys_terrmapbdone));
    EXPECT_EQ(gMonsterCount, kPartyRows);
}

// The host holds until each pending joiner has answered, so a joiner that cannot use the counts
// must still acknowledge. Of the four cases, just spoke 0 with the player in the world takes them.
TEST_F(TerrainBlock, EveryJoinerAcknowledgesTheEndOfATransfer) {
    for (int spoke : {0, 4})
        for (int32_t location : {PLOC_WORLD, PLOC_TOWN}) {
            SCOPED_TRACE(testing::Message() << "spoke " << spoke << " location " << location);
            Joiner();
            gSpokeNumber = spoke;
            gNetPlayerTable.location[1] = location;
            // Reset on each pass, because the case that takes the counts leaves it at kPartyRows +
            // 5.
            gMonsterCount = kPartyRows;
            Receive(WorldCounts(Z4sys_terrmapbdone));
            ASSERT_EQ(NetSend_Captured().size(), 1u);
            EXPECT_EQ(NetSend_Captured()[0].dest, kHostId);
            EXPECT_EQ(NetSend_Captured()[0].bytes, MsgBuilder(Z4sys_tmback, kJoinerId).bytes());
            const bool takes = spoke == 0 && location == PLOC_WORLD;
            EXPECT_EQ(gMonsterCount, takes ? kPartyRows + 5 : kPartyRows);
        }
}

TEST_F(TerrainBlock, ThePartysPlacesReachEveryMachine) {
    Host();
    MakeCreature(0);
    MakeCreature(2);
    const float moved[3] = {kAt[0] + 900.0f, kAt[1], kAt[2] - 300.0f};
    // Moves the creature's position but not its object's base, so the message has to be filled
    // from the position.
    std::memcpy(Monster[2].position, moved, sizeof moved);
    NetMsg_TMBPARTY(0);
    EXPECT_EQ(gNetState.terrPartySent, 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const std::vector<uint8_t> msg = NetSend_Captured()[0].bytes;
    ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgTmbPartySize));
    // Bytes 8 to 15 hold one presence flag per party row, here set for rows 0 and 2; the points
    // start at byte 16.
    EXPECT_EQ(std::vector<uint8_t>(msg.begin() + 8, msg.begin() + 16), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));

    // The joiner's copy of row 2 stands elsewhere; a re-placing message also ends its fall.
    Joiner();
    std::memcpy(Monster[2].position, kAt, sizeof kAt);
    Monster[2].fallStart = 5.0f;
    Monster[2].flags |= MONF_FALLING;
    std::vector<uint8_t> replace = msg;
    // Byte 4 carries the argument given to NetMsg_TMBPARTY, sent as 0 above; 1 turns the same
    // message into the re-placing kind.
    replace[4] = 1;
    gCameraReset = 0;
    Receive(replace);
    EXPECT_EQ(Monster[2].position[0], moved[0]);
    EXPECT_EQ(Monster[2].position[2], moved[2]);
    // The object's base has to follow the position, or the creature would be drawn or found at its
    // old place.
    EXPECT_EQ(Monster[2].obj->base[0], moved[0]);
    EXPECT_EQ(Monster[2].fallStart, 0.0f);
    EXPECT_EQ(Monster[2].flags & MONF_FALLING, 0u);
    EXPECT_EQ(gCameraReset, 1);

    // A present row this machine does not hold, and a point off the grid, are refused.
    const int refusals = NetMsg_RefusalCount();
    std::vector<uint8_t> bad = msg;
    // Flags row 5, which was not made here, for one refusal; the far point written at byte 16
    // belongs to row 0 and gives the second.
    bad[8 + 5] = 1;
    const float far[3] = {-1e30f, 0.0f, 0.0f};
    std::memcpy(bad.data() + 16, far, sizeof far);
    Receive(bad);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 2);
    EXPECT_NE(Monster[0].position[0], far[0]);
}
