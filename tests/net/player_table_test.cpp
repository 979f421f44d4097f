/*
 * Checks the table of players in a network session from both ends: adding and removing entries,
 * passing on locations and ready flags, starting the game, and cutting chat lines. Each test first
 * takes a role with LoneHost, Host or Joiner, calls a function, and looks at what it put in the
 * capture list. Both ends share one process and one set of globals, so a message is tested by
 * copying its captured bytes, switching role, and dispatching those bytes with the sender's id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_save_roster.h"
#include "net/player_table_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/spoke.h"

namespace {

using namespace nettest;

// Counts captured messages that match both type and destination, since the last clear. Table
// updates are expected with destination 0, while a message for one player carries that player's
// id.
int Sent(int32_t type, int32_t dest) {
    int n = 0;
    for (const NetSentMessage& m : NetSend_Captured()) n += m.type == type && m.dest == dest;
    return n;
}

TEST(PlayerTable, AddingAndRemovingPlayersKeepsEveryoneInStep) {
    LoneHost();
    gNetPlayerTable.transferPending[0] = 0;
    EXPECT_EQ(Multi_GetPlayerCount(), 1);
    // The result is the slot index, not a count: the host holds slot 0, so the first joiner gets
    // 1.
    EXPECT_EQ(Multi_AddPlayer(0x33, "Joiner One"), 1);
    EXPECT_EQ(Multi_GetPlayerCount(), 2);
    EXPECT_STREQ(gNetPlayerTable.name[1], "Joiner One");
    EXPECT_EQ(Multi_IsPlayerInWorld(0x33), 0);
    EXPECT_EQ(Sent(Z4sys_id, 0), 1);
    EXPECT_EQ(Sent(Z4sys_all_players_r, 0), 1);
    EXPECT_EQ(Sent(Z4sys_multiops, 0x33), 1) << "the session options go to the new player";
    EXPECT_EQ(Sent(Z4sys_saveinfo, 0x33), 1) << "and the network save roster";
    EXPECT_EQ(Sent(Z4sys_pall, 0x33), 1) << "and the party list";
    // Fills up on the table's own answer instead of a fixed number, so the next add is sure to
    // meet a full table and get -1.
    for (int32_t id = 0x40; Multi_FindFreePlayerSlot() >= 0; ++id) Multi_AddPlayer(id, "x");
    EXPECT_EQ(Multi_AddPlayer(0x99, "ninth"), -1);

    // A player leaving mid-transfer or mid-change leaves no wait behind.
    gNetPlayerTable.transferPending[1] = gNetPlayerTable.segmentLoad[1] = gNetPlayerTable.partySynced[1] = 1;
    gNetPlayerTable.location[1] = PLOC_WORLD;
    // Drops the messages from the adds, so the counts below belong to the removal alone.
    NetSend_ClearCaptured();
    Multi_RemovePlayer(0x33);
    EXPECT_EQ(gNetPlayerTable.playerId[1], 0);
    EXPECT_EQ(gNetPlayerTable.name[1][0], 0);
    EXPECT_EQ(gNetPlayerTable.transferPending[1] + gNetPlayerTable.segmentLoad[1] + gNetPlayerTable.partySynced[1] +
                  gNetPlayerTable.location[1],
              0);
    EXPECT_EQ(Sent(Z4sys_id, 0), 1);
    EXPECT_EQ(LogLinesWith("Multi_RemovePlayer( Player: 1 ) CALLED FOR ID:0x33"), 1);
    NetSend_ClearCaptured();
    // An unknown id is still logged, with slot -1, but must not cause the two table broadcasts.
    Multi_RemovePlayer(0x77);
    EXPECT_EQ(Sent(Z4sys_id, 0) + Sent(Z4sys_all_players_r, 0), 0) << "no table update";
    EXPECT_EQ(LogLinesWith("Multi_RemovePlayer( Player: -1 ) CALLED FOR ID:0x77"), 1);

    // Gives the roster a taken slot and a file name, so that the reset has something to clear.
    gNetSaveRoster.state[2] = NETROSTER_TAKEN;
    gNetSaveRoster.taker[2] = 0x33;
    gNetSaveRoster.fileName[0] = 'S';
    Multi_ResetNetState();
    EXPECT_EQ(Multi_GetPlayerCount(), 0);
    EXPECT_EQ(gNetState.running + gNetState.isHost + gNetState.localPlayerId, 0);
    EXPECT_EQ(gNetSaveRoster.state[2] + gNetSaveRoster.taker[2] + gNetSaveRoster.fileName[0], 0)
        << "the network-save roster goes with the session";
}

TEST(PlayerTable, TheLocationGoesIntoTheOwnEntryAndToTheOthers) {
    Joiner();
    Multi_SetPlayerLocation(PLOC_LEAVING);
    EXPECT_EQ(gNetState.location, PLOC_LEAVING);
    EXPECT_EQ(gNetPlayerTable.location[1], PLOC_LEAVING);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_ploc);
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), static_cast<size_t>(kMsgPlocSize));
    // The host takes the location for the sender the transport names, whatever the parameter.
    const std::vector<uint8_t> msg = NetSend_Captured()[0].bytes;
    Host();
    ProcMsg_Dispatch(kJoinerId, Z4sys_ploc, msg.data());
    EXPECT_EQ(gNetPlayerTable.location[1], PLOC_LEAVING);
    // The sender is unknown but the parameter names the joiner. If the host went by the parameter,
    // slot 1 would change to PLOC_TOWN.
    ProcMsg_Dispatch(0x555, Z4sys_ploc, MsgBuilder(Z4sys_ploc, kJoinerId).i32(PLOC_TOWN).data());
    EXPECT_EQ(gNetPlayerTable.location[1], PLOC_LEAVING) << "an id not in the table changes nothing";
}

TEST(PlayerTable, TheTableTravelsWhole) {
    Host();
    std::strcpy(gNetPlayerTable.name[0], "Host");
    std::memset(gNetPlayerTable.name[1], 'j', sizeof gNetPlayerTable.name[1]);  // no terminator
    gNetPlayerTable.location[1] = PLOC_LEAVING;
    NetMsg_ID();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const std::vector<uint8_t> msg = NetSend_Captured()[0].bytes;
    ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgIdSize));
    Joiner();
    ProcMsg_Dispatch(kHostId, Z4sys_id, msg.data());
    EXPECT_EQ(gNetPlayerTable.playerId[0], kHostId);
    EXPECT_EQ(gNetPlayerTable.playerId[1], kJoinerId);
    EXPECT_STREQ(gNetPlayerTable.name[0], "Host");
    // The receiver has to end the name itself: 127 characters are left, and strlen finds a
    // terminator although the sender's field had none.
    EXPECT_EQ(std::strlen(gNetPlayerTable.name[1]), 127u);
    EXPECT_EQ(gNetPlayerTable.location[1], PLOC_LEAVING);
}

TEST(PlayerTable, ReadyFlagsStartAndOptions) {
    Joiner();
    NetMsg_PLAYER_READY(1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, kHostId);
    const std::vector<uint8_t> ready = NetSend_Captured()[0].bytes;
    ASSERT_EQ(ready.size(), static_cast<size_t>(kMsgPlayerReadySize));
    ProcMsg_Dispatch(kHostId, Z4sys_player_ready, ready.data());
    // Only the host collects ready flags; a joiner learns them from the host's Z4sys_all_players_r
    // message further down.
    EXPECT_EQ(gNetPlayerTable.ready[0] + gNetPlayerTable.ready[1], 0) << "a joiner ignores it";

    Host();
    ProcMsg_Dispatch(kJoinerId, Z4sys_player_ready, ready.data());
    EXPECT_EQ(gNetPlayerTable.ready[1], 1);
    ASSERT_EQ(Sent(Z4sys_all_players_r, 0), 1);
    // Taken from the end of the list because the host sends the flags in answer to the ready
    // message it has just handled.
    const std::vector<uint8_t> flags = NetSend_Captured().back().bytes;

    Joiner();
    ProcMsg_Dispatch(kHostId, Z4sys_all_players_r, flags.data());
    EXPECT_EQ(gNetPlayerTable.ready[1], 1);

    ProcMsg_Dispatch(kHostId, Z4sys_startgame, MsgBuilder(Z4sys_startgame, 5).i32(2).data());
    EXPECT_EQ(gSpokeNumber, 5);
    EXPECT_EQ(gEntryNumber, 2);
    EXPECT_EQ(gNetState.gameStarted, 1);
    Host();
    // A known value, so that a spoke of 9 taken from the joiner's message would show.
    gSpokeNumber = 1;
    ProcMsg_Dispatch(kJoinerId, Z4sys_startgame, MsgBuilder(Z4sys_startgame, 9).i32(0).data());
    EXPECT_EQ(gSpokeNumber, 1);
    EXPECT_EQ(LogLinesWith("ProcMsg_STARTGAME HOST RECEIVED (IGNORING SPOKE: 9)"), 1);

    Joiner();
    ProcMsg_Dispatch(kHostId, Z4sys_multiops, MsgBuilder(Z4sys_multiops, 1).i32(-1).data());
    EXPECT_EQ(gPvpMode, 1);
    EXPECT_EQ(gGameDifficulty, -1);
    // Neither 40 nor -9 may reach the globals. The test passes whether such values are pulled to a
    // limit or dropped, since 1 and -1 were already set.
    ProcMsg_Dispatch(kHostId, Z4sys_multiops, MsgBuilder(Z4sys_multiops, 40).i32(-9).data());
    EXPECT_EQ(gPvpMode, 1) << "kept in range";
    EXPECT_EQ(gGameDifficulty, -1);
}

TEST(PlayerTable, SessionChatIsCutShownAndSent) {
    Host();
    std::strcpy(gNetPlayerTable.name[0], "Host");
    std::strcpy(gNetPlayerTable.name[1], "Jo");
    gFrontEndActive = 1;  // the session chat list takes lines while the front end runs
    FrontEnd_ClearSessionChat();
    const std::string long_(1000, 'z');
    NetMsg_NETCHAT(kHostId, 0, long_.c_str());
    ASSERT_EQ(gSessionChatLines.size(), 1u) << "no font: the whole line fits the list";
    EXPECT_EQ(gSessionChatLines[0], "Host: " + std::string(891, 'z'));
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const std::vector<uint8_t>& sent = NetSend_Captured()[0].bytes;
    // 8 bytes come before the text and one terminator after it: 8 + 891 + 1 = 900. The last 'z' is
    // therefore at index 898 and the zero at 899.
    ASSERT_EQ(sent.size(), 891u + 9u);
    EXPECT_EQ(sent[8 + 890], 'z');
    EXPECT_EQ(sent[8 + 891], 0);
    // Received: the line speaks for its transport sender; an unknown sender shows nothing.
    FrontEnd_ClearSessionChat();
    // Stored low byte first, the number gives 68 69 00 00 in hex, which is "hi" with its
    // terminator, right where the text begins.
    const MsgBuilder msg = MsgBuilder(Z4sys_netchat, kJoinerId).i32(0x006968);  // "hi"
    ProcMsg_Dispatch(kJoinerId, Z4sys_netchat, msg.data());
    ProcMsg_Dispatch(0x777, Z4sys_netchat, msg.data());
    EXPECT_EQ(gSessionChatLines, std::vector<std::string>{"Jo: hi"});
    // The flag is a global, so it is put back for the tests that run after this one.
    gFrontEndActive = 0;
}

}  // namespace
