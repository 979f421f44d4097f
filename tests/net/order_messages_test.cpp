// The order, give and mount messages across machines, through the capture seam.
#include <gtest/gtest.h>

#include <vector>

#include "characters/mounts.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/order_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/level_services.h"
#include "tests/creatures/combat_fixture.h"

namespace {

using namespace nettest;

constexpr int32_t kOtherJoinerId = 0x3303;
constexpr int kHero = 0, kFriend = 1, kMount = 9;
constexpr int kSlot = 12;
constexpr int kGem = 700;
// Differs from ACTMODE_STANCE, so the return to stance after a gift can be seen.
constexpr int kGiveHandMode = 13;
constexpr int32_t kPlanLeft = 700;  // ms left before the hero's path is planned again

// Two heroes and a mount in single player, with one gem in the first hero's slot. Tests then
// switch between host and joiner on the same global records, so what one machine changed must be
// put back before the other one's part is played.
struct OrderMessages : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        SinglePlayer();
        // The busy marks are global and would otherwise carry over from an earlier test.
        for (int32_t& busy : gPCBusy) busy = 0;
        Creature(kHero, 0, 0);
        Creature(kFriend, 300, 0);
        Creature(kMount, 0, 400);
        gPCData[kHero].owner = gPCData[kFriend].owner = 1;
        Item(kGem, 0);
        // Cleared before it is filled, so no other field of the instance keeps an old value.
        Gem() = ItemInstance{};
        Gem().itemId = kGem;
        Gem().count = 1;
        gPCOrders[kHero] = PCOrder{};
    }
    // Ends the capture so that it does not outlast the test.
    void TearDown() override { NetSend_StopCapture(); }
    // A reference into the hero's inventory, so assigning to it changes the slot itself.
    static ItemInstance& Gem() { return gPCData[kHero].inventory[kSlot]; }
    // Fills the third entry of the player table. Call it after the role helper, which sets up the
    // session.
    static void AddThirdPlayer() {
        gNetPlayerTable.playerId[2] = kOtherJoinerId;
        gNetPlayerTable.location[2] = PLOC_WORLD;
    }
    // Lists the destinations in sending order and checks on the way that each captured message is
    // an order of the right size.
    static std::vector<int32_t> Dests() {
        std::vector<int32_t> dests;
        for (const NetSentMessage& m : NetSend_Captured()) {
            EXPECT_EQ(m.type, Z4sys_pcorders);
            EXPECT_EQ(static_cast<int32_t>(m.bytes.size()), kMsgPCOrdersSize);
            dests.push_back(m.dest);
        }
        return dests;
    }
};

}  // namespace

TEST_F(OrderMessages, AnOrderGoesToTheHostAndTheOwnerEachOnce) {
    // The order goes to the host and to the hero's owner, leaving out the sender. When the host
    // owns the hero the two are one machine and it gets a single message; a third player's hero
    // gives two, the host first.
    struct Case {
        const char* name;
        int role;  // 0 single player, 1 host, 2 joiner
        int32_t owner;
        std::vector<int32_t> dests;
    } cases[] = {
        {"single player", 0, 1, {}},
        {"host, its own hero", 1, kHostId, {}},
        {"host, a joiner's hero", 1, kJoinerId, {kJoinerId}},
        {"joiner, its own hero", 2, kJoinerId, {kHostId}},
        {"joiner, the host's hero", 2, kHostId, {kHostId}},
        {"joiner, a third player's hero", 2, kOtherJoinerId, {kHostId, kOtherJoinerId}},
    };
    for (const Case& c : cases) {
        if (c.role == 0)
            SinglePlayer();
        else
            TwoPlayers(c.role == 1);
        AddThirdPlayer();
        gPCData[kHero].owner = c.owner;
        // Set again in each round, because sending in a network game brings it to 0.
        Monster[kHero].planTimer = kPlanLeft;
        NetMsg_PCORDERS(kHero);
        EXPECT_EQ(Dests(), c.dests) << c.name;
        // In a network game the sender plans the hero's path afresh.
        EXPECT_EQ(Monster[kHero].planTimer, c.role == 0 ? kPlanLeft : 0) << c.name;
    }
}

TEST_F(OrderMessages, AReceivedOrderIsTakenFromTheOwnerOrTheHostWhenItsKindIsKnown) {
    // The joiner sends a real give order, and the cases below patch its bytes rather than build a
    // message by hand.
    gPCOrders[kHero] = PCOrder{PCORDER_GIVE, 1, kSlot, kMount, {}};
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    NetMsg_PCORDERS(kHero);
    // Copied before Host() changes the role and the capture with it; at(0) throws if nothing was
    // sent.
    const NetSentMessage sent = NetSend_Captured().at(0);
    struct Case {
        const char* name;
        int16_t kind;
        int32_t slot;
        int32_t from;
        bool taken;
    } cases[] = {
        {"from the owner", PCORDER_GIVE, kSlot, kJoinerId, true},
        {"an unknown kind", 4, kSlot, kJoinerId, false},
        {"a give without a slot", PCORDER_GIVE, 405, kJoinerId, false},
        {"from a third player", PCORDER_GIVE, kSlot, kOtherJoinerId, false},
    };
    for (const Case& c : cases) {
        Host();
        AddThirdPlayer();
        // Blank order and running timer, so both an accepted and a refused message leave a visible
        // result.
        gPCOrders[kHero] = PCOrder{};
        Monster[kHero].planTimer = kPlanLeft;
        std::vector<uint8_t> bytes = sent.bytes;
        // The order follows the 8-byte head, with its kind at byte 8. Only the low byte is
        // written, which is enough for the kinds tried here.
        bytes[8] = static_cast<uint8_t>(c.kind);
        // The slot is stored low byte first: 405 is 0x195, so byte 12 gets 0x95 and byte 13 gets
        // 0x01.
        bytes[12] = static_cast<uint8_t>(c.slot & 0xFF);
        bytes[13] = static_cast<uint8_t>(c.slot >> 8);
        NetMsg_Receive(c.from, Z4sys_pcorders, bytes.data(), kMsgPCOrdersSize);
        EXPECT_EQ(gPCOrders[kHero].kind, c.taken ? PCORDER_GIVE : PCORDER_NONE) << c.name;
        // A taken order plans the hero's path afresh; a refused one changes nothing.
        EXPECT_EQ(Monster[kHero].planTimer, c.taken ? 0 : kPlanLeft) << c.name;
        if (c.taken) {
            EXPECT_EQ(gPCOrders[kHero].target, kMount);
        }
    }
    // The host speaks for a joiner's hero too.
    Joiner();
    // Emptied so that the kind checked below can come only from the host's message.
    gPCOrders[kHero] = PCOrder{};
    NetMsg_Receive(kHostId, Z4sys_pcorders, sent.bytes.data(), kMsgPCOrdersSize);
    EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_GIVE);
}

TEST_F(OrderMessages, AGiftGoesThroughTheHostAndItsAnswerFreesTheHero) {
    // A joiner's hero gives its gem to the host's hero.
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    gPCData[kFriend].owner = kHostId;
    // The answer has to bring the hero back to stance, so it starts from another mode.
    gPCActionMode[kHero] = kGiveHandMode;
    NetMsg_GIVEITEM(kHero, kFriend, kSlot);
    EXPECT_EQ(gPCBusy[kHero], 1) << "busy until the answer";
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // Kept as a copy, since the same bytes are delivered twice after the role has changed.
    const NetSentMessage request = NetSend_Captured()[0];
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_giveitem);
    EXPECT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgGiveItemSize);

    // A third player cannot give the joiner's gem away.
    Host();
    AddThirdPlayer();
    // The bytes are those the owner sends next; only the sender differs, and that alone decides
    // the refusal.
    NetMsg_Receive(kOtherJoinerId, Z4sys_giveitem, request.bytes.data(), kMsgGiveItemSize);
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_EQ(Gem().itemId, kGem);

    NetMsg_Receive(kJoinerId, Z4sys_giveitem, request.bytes.data(), kMsgGiveItemSize);
    EXPECT_EQ(Gem().itemId, 0) << "the gem left the giver on the host";
    // Searched by type, because the host may send other messages for the gift besides the answer.
    const NetSentMessage* answer = nullptr;
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == Z4sys_giveack) answer = &m;
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->dest, kJoinerId);
    ASSERT_EQ(static_cast<int32_t>(answer->bytes.size()), kMsgGiveAckSize);
    const NetSentMessage ack = *answer;

    Joiner();
    // The host's part above took the gem out of the shared record, so it is put back for the
    // joiner's copy to lose.
    Gem().itemId = kGem;
    // A set action slot shows that the answer resets it to -1.
    Monster[kHero].actionSlot = kSlot;
    NetMsg_Receive(kHostId, Z4sys_giveack, ack.bytes.data(), kMsgGiveAckSize);
    EXPECT_EQ(Gem().itemId, 0);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(gPCActionMode[kHero], ACTMODE_STANCE);
    EXPECT_EQ(Monster[kHero].actionSlot, -1);
}

TEST_F(OrderMessages, AGiftInSinglePlayerIsAnsweredBeforeTheCallReturns) {
    gPCActionMode[kHero] = kGiveHandMode;
    // With no other machine, request, transfer and answer all run inside this call, so the hero is
    // free again when it returns.
    NetMsg_GIVEITEM(kHero, kFriend, kSlot);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(Gem().itemId, 0);
    EXPECT_EQ(gPCActionMode[kHero], ACTMODE_STANCE);
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(OrderMessages, AMountChangeReachesTheJoinersWhoMoveTheRider) {
    MonsterData& rider = Monster[kHero];
    MonsterData& mount = Monster[kMount];
    // Record 3 names the mount's row and seats the hero in the first rider place; -1 marks an
    // empty place. The test writes the mounted state itself, and NetMsg_DOMOUNT only passes it on.
    gMounts[3] = MountRec{kMount, 1, 0, 0, 0, {kHero, -1, -1, -1, -1, -1}};
    rider.riddenMount = kMount;
    rider.flags |= MONF_SEATED_RIDER;
    rider.height = 900.0f;
    mount.mountIndex = 3;
    mount.height = 2100.0f;
    rider.actionState = 4;
    // The seat lies 10 away from kX, the position the joiner's copy is set to later, so a move can
    // be told from no move.
    const float seat[3] = {kX + 10.0f, 500.0f, kZ + 400.0f};
    for (int i = 0; i < 3; ++i) rider.position[i] = seat[i];
    NetMsg_DOMOUNT(kHero, kMount, 3);
    EXPECT_TRUE(NetSend_Captured().empty()) << "alone: nothing to send";
    Host();
    NetMsg_DOMOUNT(kHero, kMount, 3);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.dest, 0);
    ASSERT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgDoMountSize);

    Joiner();
    const MountRec before = gMounts[3];
    // Everything the message should restore is wiped first, as both roles use the same records.
    gMounts[3] = MountRec{-1, 0, 0, 0, 0, {-1, -1, -1, -1, -1, -1}};
    rider.riddenMount = -1;
    rider.flags &= ~MONF_SEATED_RIDER;
    rider.height = mount.height = 0.0f;
    rider.actionState = 0;
    rider.position[0] = kX;
    NetMsg_Receive(kHostId, Z4sys_domount, sent.bytes.data(), kMsgDoMountSize);
    EXPECT_EQ(rider.riddenMount, kMount);
    EXPECT_EQ(mount.mountIndex, 3);
    EXPECT_EQ(gMounts[3].mountRow, before.mountRow);
    EXPECT_EQ(gMounts[3].riders[0], kHero);
    EXPECT_TRUE(rider.flags & MONF_SEATED_RIDER);
    EXPECT_EQ(rider.height, 900.0f);
    EXPECT_EQ(mount.height, 2100.0f);
    EXPECT_EQ(rider.actionState, 4);
    EXPECT_EQ(rider.position[0], seat[0]);
    // The object's centre has to follow the position, or the body would stay where the rider stood
    // before.
    EXPECT_EQ(rider.obj->centre[0], seat[0]) << "the body moved along";

    // A record index outside the table, or a rider place naming no row, changes nothing.
    for (auto [offset, value] : {std::pair{20, 16}, std::pair{30, 900}}) {
        std::vector<uint8_t> bad = sent.bytes;
        bad[offset] = static_cast<uint8_t>(value & 0xFF);
        bad[offset + 1] = static_cast<uint8_t>(value >> 8);
        // Unseated before each message, so an accepted one would show up as kMount.
        rider.riddenMount = -1;
        NetMsg_Receive(kHostId, Z4sys_domount, bad.data(), kMsgDoMountSize);
        EXPECT_EQ(rider.riddenMount, -1) << offset;
    }
}
