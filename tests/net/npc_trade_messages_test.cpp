// The NPC trade messages between machines: the store request's checks on a host, the store
// and class state sent to the others, and the merchant page and training window opened on
// the PC's owner.
#include "net/npc_trade_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net_msg_build.h"
#include "script/npc_lexicon.h"
#include "script/npc_store.h"
#include "shell/level_services.h"
#include "tests/script/trade_fixture.h"

namespace {

using namespace tradetest;
using nettest::MsgBuilder;

// A store request as the PC's machine builds it.
std::vector<uint8_t> Request(int pc, int npc, int action, int slot, int value, int itemId = -1) {
    // The message is the type and the PC's row, four words for the NPC row, action, slot and
    // value, and the raw bytes of one item instance. Its total length has to equal
    // kMsgNpcBuySellSize.
    MsgBuilder b(Z4sys_npcbuysell, pc);
    b.i32(npc).i32(action).i32(slot).i32(value);
    std::vector<uint8_t> bytes = b.bytes();
    // Zeroed so that the bytes are predictable: a purchase, or a row or slot out of range, sends a
    // blank instance.
    ItemInstance inst{};
    // The range checks let the bad-value cases, such as row 9 or slot kInventorySlots, build a
    // message without reading outside the arrays.
    if (action != NPCSTORE_BUY && pc >= 0 && pc < kPartySize && slot >= 0 && slot < kInventorySlots)
        inst = gPCData[pc].inventory[slot];
    // An id of 0 or more replaces the copied one, so a test can send an item that the slot does
    // not hold; -1 keeps the slot's own id.
    if (itemId >= 0) inst.itemId = static_cast<int16_t>(itemId);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&inst);
    bytes.insert(bytes.end(), p, p + sizeof inst);
    return bytes;
}

// Copies four bytes at a byte offset, with no check of the length, so callers assert the message
// size first.
int32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Gives the first captured message of a type, or null when there is none. The pointer leads into
// the capture itself, so copy the bytes before clearing the capture or changing role.
const NetSentMessage* Sent(int32_t type) {
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == type) return &m;
    return nullptr;
}

struct TradeMsgs : testing::Test {
    NPCDialogRec* rec = nullptr;
    // Hero 0 belongs to the host and hero 1 to the joiner, each with 100 gold. The record is
    // fetched after MakeNpc has set up the row, and the capture is cleared last so that a test
    // sees only its own messages.
    void SetUp() override {
        WriteWorld();
        nettest::Host();
        npctest::MakeNpc(kNpcRow, kMerchant);
        rec = Monster[kNpcRow].npc;
        Hero(0, 100);
        Hero(1, 100);
        gPCData[0].owner = nettest::kHostId;
        gPCData[1].owner = nettest::kJoinerId;
        NetSend_ClearCaptured();
    }
};

}  // namespace

TEST_F(TradeMsgs, TheHostCarriesOutAJoinersSaleAndAnswersItsOwner) {
    Put(1, 5, kStaff);
    const std::vector<uint8_t> msg = Request(1, kNpcRow, NPCSTORE_SELL, 5, 1);
    ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgNpcBuySellSize));
    // Handing the bytes to the dispatcher with the joiner's id as sender stands for their arrival
    // over the network.
    ProcMsg_Dispatch(nettest::kJoinerId, Z4sys_npcbuysell, msg.data());
    // The sale pays 15, so 100 becomes 115, while the store asks 60 for the same staff below.
    EXPECT_EQ(gPCData[1].gold, 115);
    EXPECT_EQ(gPCData[1].inventory[5].itemId, 0);
    EXPECT_EQ(rec->storeItems[7].itemId, kStaff);

    const NetSentMessage* inv = Sent(Z4sys_npcinv);
    ASSERT_NE(inv, nullptr) << "the store slot to every machine";
    // Destination 0 addresses every machine, whereas the acknowledgement below goes to the hero's
    // owner alone.
    EXPECT_EQ(inv->dest, 0);
    ASSERT_EQ(inv->bytes.size(), static_cast<size_t>(kMsgNpcInvSize));
    // After the type come the NPC row, the store place, its price and the NPC's purse after the
    // sale.
    EXPECT_EQ(Word(inv->bytes, 4), kNpcRow);
    EXPECT_EQ(Word(inv->bytes, 8), 7);
    EXPECT_EQ(Word(inv->bytes, 12), 60);
    EXPECT_EQ(Word(inv->bytes, 16), rec->gold);

    const NetSentMessage* ack = Sent(Z4sys_npcbuyack);
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->dest, nettest::kJoinerId);
    ASSERT_EQ(ack->bytes.size(), static_cast<size_t>(kMsgNpcBuyAckSize));
    EXPECT_EQ(Word(ack->bytes, 4), 1);
    EXPECT_EQ(Word(ack->bytes, 8), 5);
    EXPECT_EQ(Word(ack->bytes, 12), 0) << "the slot is empty";
    EXPECT_EQ(Word(ack->bytes, 16), NPCSTORE_SELL);
}

TEST_F(TradeMsgs, BadRequestValuesAreDroppedWithALine) {
    // Both heroes hold the staff before the table is built, because Request copies the slot at
    // that moment. The first case therefore names a real item and fails on ownership.
    Put(1, 5, kStaff);
    Put(0, 5, kStaff);
    struct Case {
        const char* what;
        std::vector<uint8_t> msg;
    } cases[] = {
        {"another player's PC", Request(0, kNpcRow, NPCSTORE_SELL, 5, 1)},
        {"a row without NPC record", Request(1, kNpcRow + 1, NPCSTORE_SELL, 5, 1)},
        {"a party row as NPC", Request(1, 1, NPCSTORE_SELL, 5, 1)},
        {"no such action", Request(1, kNpcRow, 4, 5, 1)},
        {"an inventory slot outside", Request(1, kNpcRow, NPCSTORE_SELL, kInventorySlots, 1)},
        {"a store place outside", Request(1, kNpcRow, NPCSTORE_BUY, 16, 1)},
        {"a count below 0", Request(1, kNpcRow, NPCSTORE_BUY, 0, -3)},
        {"an item outside the table", Request(1, kNpcRow, NPCSTORE_SELL, 5, 1, 2000)},
        {"a party row outside", Request(9, kNpcRow, NPCSTORE_SELL, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on across cases, so each one is measured against its value just before
        // the dispatch.
        const int refusals = NetMsg_RefusalCount();
        ProcMsg_Dispatch(nettest::kJoinerId, Z4sys_npcbuysell, c.msg.data());
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_TRUE(NetSend_Captured().empty());
        EXPECT_EQ(gPCData[0].gold + gPCData[1].gold, 200);
        EXPECT_EQ(gPCData[1].inventory[5].itemId, kStaff);
        // Place 7 is where an accepted sale puts the staff, so an empty place shows that the store
        // was not touched.
        EXPECT_EQ(rec->storeItems[7].itemId, 0);
    }
}

TEST_F(TradeMsgs, AJoinerAsksTheHostAndTheAnswerSetsItsSlot) {
    nettest::Joiner();
    Put(1, 340, kArrows, 30);
    // The joiner only asks: it marks the hero busy and sends the request, and its own inventory
    // waits for the answer.
    NetMsg_NPCBUYSELL(1, kNpcRow, NPCSTORE_SELL, 340, 20);
    EXPECT_EQ(gPCBusy[1], 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& m = NetSend_Captured()[0];
    EXPECT_EQ(m.dest, nettest::kHostId);
    EXPECT_EQ(m.type, Z4sys_npcbuysell);
    // Request reads the slot after the call, so the bytes match only while the local stack is
    // still the 30 arrows that were sent.
    EXPECT_EQ(m.bytes, Request(1, kNpcRow, NPCSTORE_SELL, 340, 20)) << "the slot's instance travels";
    EXPECT_EQ(gPCData[1].inventory[340].count, 30) << "the host decides";

    MsgBuilder ack(Z4sys_npcbuyack, 1);
    // The answer carries the count left, not the count sold: 30 - 20 = 10, and the slot is set to
    // that value.
    ack.i32(340).i32(10).i32(NPCSTORE_SELL);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_npcbuyack, ack.data());
    EXPECT_EQ(gPCData[1].inventory[340].count, 10);
    EXPECT_EQ(gPCBusy[1], 0);
}

TEST_F(TradeMsgs, StoreSlotsAndTheWholeStoreFollowTheHost) {
    Put(1, 5, kStaff);
    NPC_SellToStore(kNpcRow, 1, 5, 1, 1);
    const NetSentMessage* inv = Sent(Z4sys_npcinv);
    ASSERT_NE(inv, nullptr);
    // Copied because the next line clears the capture that inv points into.
    const std::vector<uint8_t> slotMsg = inv->bytes;
    NetSend_ClearCaptured();
    NetMsg_LOADNPCINV(0, kNpcRow);
    const NetSentMessage* load = Sent(Z4sys_loadnpcinv);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->dest, 0);
    // Eight bytes of type and parameter, then 16 places of a 48-byte instance and a 4-byte price:
    // 8 + 52 * 16 = 840.
    ASSERT_EQ(load->bytes.size(), static_cast<size_t>(8 + 52 * 16));
    // The parameter packs two values, the NPC row in the low 16 bits and the number of store
    // places above them.
    EXPECT_EQ(Word(load->bytes, 4), kNpcRow | (16 << 16));
    const std::vector<uint8_t> storeMsg = load->bytes;

    // The host takes no store change from a joiner.
    const int32_t gold = rec->gold;
    // A purse of 1 differs from the one in the message, so an accepted change would show.
    rec->gold = 1;
    ProcMsg_Dispatch(nettest::kJoinerId, Z4sys_npcinv, slotMsg.data());
    EXPECT_EQ(rec->gold, 1);

    // A joiner's copy of the NPC gets the slot, the purse and then the whole store.
    nettest::Joiner();
    // Both roles share the same global records here, so the store is wiped to prove that the
    // messages fill it again.
    std::memset(rec->storeItems, 0, sizeof(ItemInstance) * 16);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_npcinv, slotMsg.data());
    EXPECT_EQ(rec->storeItems[7].itemId, kStaff);
    EXPECT_EQ(rec->storePrices[7], 60);
    EXPECT_EQ(rec->gold, gold);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_loadnpcinv, storeMsg.data());
    EXPECT_EQ(rec->storeItems[0].itemId, kLongsword);
    EXPECT_EQ(rec->storePrices[3], 1000);
    // A store of another size is left alone.
    rec->storeCount = 15;
    // The message still says 16 places while the record now says 15, so the wiped store has to
    // stay empty.
    std::memset(rec->storeItems, 0, sizeof(ItemInstance) * 16);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_loadnpcinv, storeMsg.data());
    EXPECT_EQ(rec->storeItems[0].itemId, 0);
    rec->storeCount = 16;
    // A store with one item beyond the item table is refused whole.
    std::vector<uint8_t> damaged = storeMsg;
    const int16_t beyond = 30000;
    // The instances stand together after the 8-byte head with the item id first, so 8 + 48 * 5 =
    // 248 is the id of place 5.
    std::memcpy(damaged.data() + 8 + 48 * 5, &beyond, sizeof beyond);
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_loadnpcinv, damaged.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    // Place 0 comes before the damaged one and is still empty, so the whole message is checked
    // before anything is written.
    EXPECT_EQ(rec->storeItems[0].itemId, 0);
    EXPECT_TRUE(NetSend_Captured().empty()) << "a joiner answers nothing";
}

TEST_F(TradeMsgs, ClassBytesReachOnlyAnotherOwner) {
    // Hero 0 belongs to the host, which is the sender here, so there is no other machine to tell.
    NetMsg_PCCLASS(0, 1, 3);
    EXPECT_TRUE(NetSend_Captured().empty()) << "never its own PC";
    NetMsg_PCCLASS(1, 1, 3);
    const NetSentMessage* m = Sent(Z4sys_pcclass);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dest, nettest::kJoinerId);
    ASSERT_EQ(m->bytes.size(), static_cast<size_t>(kMsgPCClassSize));
    const std::vector<uint8_t> msg = m->bytes;

    nettest::Joiner();
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_pcclass, msg.data());
    EXPECT_EQ(gPCData[1].classBytes[1], 3);
    MsgBuilder bad(Z4sys_pcclass, 1);
    // The body is an index and a value, as in the 1 and 3 sent above; this pair is refused and
    // counted.
    bad.i32(5).i32(9);
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_pcclass, bad.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    MsgBuilder notOurs(Z4sys_pcclass, 0);
    // Row 0 belongs to the host, so the joiner leaves its class bytes alone even though the host
    // is the sender.
    notOurs.i32(1).i32(4);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_pcclass, notOurs.data());
    EXPECT_EQ(gPCData[0].classBytes[1], 0) << "the host's PC";
}

TEST_F(TradeMsgs, MerchantPageAndTrainingWindowOpenOnTheOwner) {
    nettest::SinglePlayer();
    // The fixture gave this hero the host's network id; in single player it belongs to player 1.
    gPCData[0].owner = 1;
    gPCActionSubject[0] = kNpcRow;
    NetMsg_NPCTRADE(0, kNpcRow);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TRADING);
    EXPECT_EQ(gPCActionSubject[0], kNpcRow);
    NetMsg_NPCTRAIN(0, kNpcRow);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TRAINING);
    // The mode is still training from the call before, so a merchant page opened for row -1 would
    // show as a change.
    NetMsg_NPCTRADE(0, -1);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TRAINING) << "no NPC";
    // A subject other than the NPC only logs a warning; the page opens all the same.
    gPCActionSubject[0] = 3;
    NetMsg_NPCTRADE(0, kNpcRow);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TRADING);
    EXPECT_EQ(LogLines("NPCI:20 TRADE != gPCReadyData:3"), 1) << "warned, and opened";
}

TEST_F(TradeMsgs, ATrainingPurchaseIsAnsweredAndPaysTheNpcsOwnPrice) {
    nettest::SinglePlayer();
    gPCData[0].owner = 1;
    gPCBusy[0] = 1;
    gPCData[0].skills[7].level = 2;
    // The NPC offers service 1007 for 40 gold, and a purchase raises skills[7].
    NPC_AddTrainOp(kNpcRow, 1007, 40, 0);
    // Gold goes 100, 60, 20 and the level 2, 3, 4; the third round cannot pay 40 and changes
    // neither. An offer of -40 would add gold if the offer were used as the price.
    for (int32_t offer : {40, -40, 0}) {
        SCOPED_TRACE(offer);
        // Read anew in each round, since the purchases add up.
        const int level = gPCData[0].skills[7].level, gold = gPCData[0].gold;
        MsgBuilder buy(Z4sys_npcbuytrain, 0);
        buy.i32(kNpcRow).i32(1007).i32(offer);
        ProcMsg_RunLocal(Z4sys_npcbuytrain, buy.data());
        EXPECT_EQ(gPCData[0].skills[7].level, level + (gold >= 40 ? 1 : 0));
        EXPECT_EQ(gPCData[0].gold, gold >= 40 ? gold - 40 : gold) << "whatever the offer";
        EXPECT_EQ(gPCBusy[0], 0);
    }
    // A service the NPC does not offer is not sold.
    MsgBuilder other(Z4sys_npcbuytrain, 0);
    other.i32(kNpcRow).i32(1008).i32(40);
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_RunLocal(Z4sys_npcbuytrain, other.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    // Service 1008 would have raised skills[8].
    EXPECT_EQ(gPCData[0].skills[8].level, 0);
}
