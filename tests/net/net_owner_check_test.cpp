// Who may speak for a hero: a received request only from the hero's owner, a received change
// of a hero from its owner or the host; a message this machine built always passes.
#include <gtest/gtest.h>

#include "characters/pc_record.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_owner_check.h"
#include "net_msg_build.h"
#include "net_roles.h"

namespace {

using namespace nettest;

constexpr int32_t kOtherJoinerId = 0x3303;

struct Verdict {
    bool owns = false, speaks = false;
    int owned = -2;
};
Verdict sVerdict;
int sRow = 0;

void Probe(const uint8_t*) {
    sVerdict.owns = NetMsg_CheckSenderOwnsRow(sRow, "Probe");
    sVerdict.speaks = NetMsg_CheckSenderSpeaksForRow(sRow, "Probe");
    sVerdict.owned = NetMsg_OwnedPartyRow(sRow, "Probe");
}

}  // namespace

TEST(NetOwnerCheck, OwnerAloneRequestsAndTheHostMayAlsoChange) {
    struct Case {
        bool host;        // the role of this machine
        bool received;    // through the dispatcher, or a local half
        int32_t owner;    // the hero's owner
        int32_t sender;
        int row;
        bool owns, speaks;
    };
    const Case cases[] = {
        {true, true, kJoinerId, kJoinerId, 2, true, true},             // the owner's request
        {true, true, kHostId, kJoinerId, 2, false, false},             // another player's hero
        {true, true, kOtherJoinerId, kJoinerId, 7, false, false},      // a third player's hero
        {true, true, 0, kJoinerId, 3, false, false},                   // an empty row
        {true, true, 0, 0, 3, false, false},                           // no sender at all
        {false, true, kJoinerId, kHostId, 1, false, true},             // the host changes a joiner's hero
        {false, true, kOtherJoinerId, kOtherJoinerId, 1, true, true},  // relayed from its owner
        {false, true, kJoinerId, kOtherJoinerId, 1, false, false},     // relayed from a third player
        {true, false, kJoinerId, kHostId, 4, true, true},              // a local half passes
        {true, true, kJoinerId, kJoinerId, 8, false, false},           // outside the party
        {true, true, kJoinerId, kJoinerId, -1, false, false},
    };
    const ProcMsgHandler previous = ProcMsg_SetHandlerForTest(Z4sys_fight, Probe);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " owner " << c.owner << " sender " << c.sender);
        TwoPlayers(c.host);
        gNetPlayerTable.playerId[2] = kOtherJoinerId;
        for (PCRecord& pc : gPCData) pc.owner = 0;
        if (c.row >= 0 && c.row < kPartySize) gPCData[c.row].owner = c.owner;
        sRow = c.row;
        sVerdict = {};
        const MsgBuilder msg(Z4sys_fight, c.row);
        const int refusals = NetMsg_RefusalCount();
        if (c.received)
            ProcMsg_Dispatch(c.sender, Z4sys_fight, msg.data());
        else
            ProcMsg_RunLocal(Z4sys_fight, msg.data());
        EXPECT_EQ(sVerdict.owns, c.owns);
        EXPECT_EQ(sVerdict.speaks, c.speaks);
        EXPECT_EQ(sVerdict.owned, c.owns ? c.row : -1);
        EXPECT_EQ(NetMsg_RefusalCount() - refusals, (c.owns ? 0 : 2) + (c.speaks ? 0 : 1));
    }
    ProcMsg_SetHandlerForTest(Z4sys_fight, previous);
}

TEST(NetOwnerCheck, ARefusedRequestIsLogged) {
    Host();
    gPCData[5].owner = kHostId;
    sRow = 5;
    const ProcMsgHandler previous = ProcMsg_SetHandlerForTest(Z4sys_smash, Probe);
    const MsgBuilder msg(Z4sys_smash, 5);
    ProcMsg_Dispatch(kJoinerId, Z4sys_smash, msg.data());
    ProcMsg_SetHandlerForTest(Z4sys_smash, previous);
    EXPECT_FALSE(sVerdict.owns);
    EXPECT_GE(LogLinesWith("Probe: party row 5 is not the sender's"), 1);
}
