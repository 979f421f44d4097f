// The block request of a joiner's hero goes to the host, which stores it; its answer carries
// the hero's raised guard back, and the owner freezes the walking keys of its controlled hero.
#include "net/block_messages.h"

#include <gtest/gtest.h>

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/pc_action_request.h"
#include "net_roles.h"
#include "shell/control_pc.h"
#include "shell/player_input.h"
#include "shell/player_move.h"

using namespace nettest;

namespace {

constexpr int kHero = 1;

NetSentMessage LastSent() {
    EXPECT_FALSE(NetSend_Captured().empty());
    if (NetSend_Captured().empty()) return {};
    NetSentMessage m = NetSend_Captured().back();
    NetSend_ClearCaptured();
    return m;
}

}  // namespace

TEST(BlockMessages, AJoinersBlockGoesToTheHostAndTheAnswerFreezesItsKeys) {
    PCRequest_ClearAll();
    Monster[kHero] = MonsterData{};
    Monster[kHero].inUse = 1;
    gPCData[kHero].owner = kJoinerId;
    gControlPC = kHero;
    Joiner();
    NetMsg_BLOCK(kHero);
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_NONE) << "the joiner decides nothing";
    const NetSentMessage request = LastSent();
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_block);
    ASSERT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgBlockSize);

    Host();
    ProcMsg_Dispatch(kJoinerId, request.type, request.bytes.data());
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_BLOCK);
    EXPECT_EQ(gPCActionRequests[kHero].target, -1);

    // The host's creature update raised the guard; the answer goes to the owner.
    Monster[kHero].actionState = ACTION_BLOCKING;
    Monster[kHero].moveState = 27;
    Monster[kHero].mana = 12;
    NetMsg_BLOCKACK(kHero);
    const NetSentMessage answer = LastSent();
    EXPECT_EQ(answer.dest, kJoinerId);
    EXPECT_EQ(answer.type, Z4sys_blockack);
    ASSERT_EQ(static_cast<int32_t>(answer.bytes.size()), kMsgBlockAckSize);

    Joiner();
    Monster[kHero] = MonsterData{};
    Monster[kHero].inUse = 1;
    gPCBusy[kHero] = 1;
    gMoveKeys[MOVE_FORWARD] = 1;
    ProcMsg_Dispatch(kHostId, answer.type, answer.bytes.data());
    EXPECT_EQ(Monster[kHero].actionState, ACTION_BLOCKING);
    EXPECT_EQ(Monster[kHero].moveState, 27);
    EXPECT_EQ(gPCData[kHero].mana, 12) << "the action pool goes into the record too";
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(gMoveFrozen, 1);
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 0) << "walking waits for the block's end";
    Move_RestoreInput();

    // A guard that did not rise, or another hero's, leaves the keys alone.
    Monster[kHero].actionState = ACTION_FREE;
    NetMsg_BLOCKACK(kHero);
    EXPECT_EQ(gMoveFrozen, 0);
    gControlPC = 0;
    Monster[kHero].actionState = ACTION_BLOCKING;
    NetMsg_BLOCKACK(kHero);
    EXPECT_EQ(gMoveFrozen, 0);
}
