// The item-use, spell and pick-up requests: in single player the player's use runs the host's
// half and, with the creature update, the answer at once; a joiner sends the request and the
// host answers the owner, each message at the size its type is gated to.
#include <gtest/gtest.h>

#include "characters/spoke_character_services.h"
#include "creatures/monster_update.h"
#include "net/item_use_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/object_use_messages.h"
#include "net/pc_action_request.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "shell/byte_io.h"
#include "shell/player_targets.h"
#include "tests/creatures/combat_fixture.h"

namespace {

using namespace nettest;

// Follows a hero's item use, spell and pick-up from the request to the answer. A use leaves an
// entry in gPCActionRequests, the creature update carries it out, and the answer writes the slot
// and the hero's state back and clears gPCBusy. Both machines share one set of globals, so the
// tests overwrite the slot and the hero between steps to stand for the other side's copy. Messages
// go straight to the dispatcher or handler, so the receive gate plays no part.
constexpr int kHero = 0, kFoe = 9;
constexpr int kSlot = 20;
constexpr int kPotion = 900;

struct ItemUseMessages : vxtest::CombatWorld {
    // Hit points and mana exist both in the creature row and in the hero's record, so both are set
    // to the same start. The potion is written into the item table here, which keeps the numbers
    // below independent of the game's data.
    void SetUp() override {
        CombatWorld::SetUp();
        SinglePlayer();
        PCRequest_ClearAll();
        for (int32_t& busy : gPCBusy) busy = 0;
        MonsterData& hero = Creature(kHero, 0, 0, 100);
        hero.hitPoints = gPCData[kHero].hitPoints = 50;
        hero.mana = gPCData[kHero].mana = 40;
        gPCData[kHero].owner = 1;
        Creature(kFoe, 2000, 0);
        ItemDef& d = Item(kPotion, ITEMCLASS_POTION);
        d.useKind = 1;
        d.spellId = 30;
        d.reuseDelay = 5000;
        d.amount = 1;  // one potion to an item picked up
        Slot() = ItemInstance{};
        Slot().itemId = kPotion;
        Slot().count = 2;
    }
    static ItemInstance& Slot() { return gPCData[kHero].inventory[kSlot]; }
    // The one captured message (a copy: the roles clear the capture).
    static NetSentMessage Sent() {
        // EXPECT is used because gtest's ASSERT cannot stand in a function that returns a value.
        // An empty capture therefore has to yield an empty message instead of reading element 0.
        EXPECT_EQ(NetSend_Captured().size(), 1u);
        return NetSend_Captured().empty() ? NetSentMessage{} : NetSend_Captured()[0];
    }
};

TEST_F(ItemUseMessages, InSinglePlayerTheUseRunsFromThePlayerToTheAnswer) {
    Player_UseItem(kHero, -1, kSlot);
    // Copied, because the creature update below empties the entry.
    const PCActionRequest r = gPCActionRequests[kHero];
    EXPECT_EQ(r.kind, PCREQ_USEITEM);
    EXPECT_EQ(r.subCode, 1);
    EXPECT_EQ(r.target, -1);
    EXPECT_EQ(r.value, kSlot);
    EXPECT_EQ(gPCBusy[kHero], 0) << "a use does not mark the hero busy";
    EXPECT_TRUE(NetSend_Captured().empty()) << "nothing travels";

    gPCBusy[kHero] = 1;  // what the answer clears
    UpdatePCMonster(kHero);
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_NONE) << "the request was carried out";
    // From 50 to 80. The same use takes one of the two potions and starts the 5000 of reuseDelay
    // as the slot's cooldown.
    EXPECT_EQ(Monster[kHero].hitPoints, 80) << "the potion healed";
    EXPECT_EQ(Slot().count, 1);
    EXPECT_EQ(Slot().cooldownLeft, 5000);
    EXPECT_EQ(gPCBusy[kHero], 0) << "and the answer came at once";
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(ItemUseMessages, AJoinersUseGoesToTheHostAndTheAnswerBack) {
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    NetMsg_USEITEM(kHero, kFoe, kSlot);
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_NONE) << "the joiner decides nothing";
    const NetSentMessage request = Sent();
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_useitem);
    ASSERT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgUseItemSize);

    // The host takes the joiner's instance into its copy of the hero, and the request.
    Host();
    // 9 stands for a host copy that has drifted. Going back to 2 shows that the instance in the
    // request replaced it.
    Slot().count = 9;
    ProcMsg_Dispatch(kJoinerId, request.type, request.bytes.data());
    EXPECT_EQ(Slot().count, 2);
    EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_USEITEM);
    EXPECT_EQ(gPCActionRequests[kHero].target, kFoe);

    // Its answer carries the slot afterwards and the hero's state to the owner.
    Slot().count = 1;
    Monster[kHero].mana = 33;
    Monster[kHero].actionTimer = 1800;
    NetMsg_USEACK(kHero, kSlot, 0, kFoe);
    const NetSentMessage answer = Sent();
    EXPECT_EQ(answer.dest, kJoinerId);
    EXPECT_EQ(answer.type, Z4sys_useack);
    ASSERT_EQ(static_cast<int32_t>(answer.bytes.size()), kMsgUseAckSize);

    Joiner();
    // The slot and hero go back to what the joiner held before the answer, so each value checked
    // below must have come out of the message.
    Slot().count = 2;
    Monster[kHero].mana = 40;
    Monster[kHero].actionTimer = 0;
    Monster[kHero].targetRow = -1;
    gPCBusy[kHero] = 1;
    ProcMsg_Dispatch(kHostId, answer.type, answer.bytes.data());
    EXPECT_EQ(Slot().count, 1);
    EXPECT_EQ(Monster[kHero].mana, 33);
    // The answer has to reach both copies of the mana, the creature row's and the record's.
    EXPECT_EQ(gPCData[kHero].mana, 33);
    EXPECT_EQ(Monster[kHero].actionTimer, 1800);
    EXPECT_EQ(Monster[kHero].targetRow, kFoe);
    EXPECT_EQ(Monster[kHero].engaged, 1);
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(ItemUseMessages, TheSpellAnswerCarriesTheActionPoolAndForgetsAMovedItem) {
    Host();
    gPCData[kHero].owner = kJoinerId;
    Monster[kHero].mana = 12;
    Monster[kHero].spellRecoveryLeft = 700;
    Monster[kHero].targetRow = kFoe;
    Slot() = ItemInstance{};  // the scroll was read up
    NetMsg_SPELLACK(kHero, kSlot, -1);
    const NetSentMessage answer = Sent();
    EXPECT_EQ(answer.type, Z4sys_spellack);
    ASSERT_EQ(static_cast<int32_t>(answer.bytes.size()), kMsgSpellAckSize);

    Joiner();
    // The joiner still has the item and a bar entry pointing at its slot. The answer brings an
    // empty slot, so the entry must be dropped with it.
    Slot().itemId = kPotion;
    gPCData[kHero].actionBar[0] = {1, kSlot, kPotion};
    Monster[kHero].mana = 40;
    Monster[kHero].spellRecoveryLeft = 0;
    gPCBusy[kHero] = 1;
    ProcMsg_Dispatch(kHostId, answer.type, answer.bytes.data());
    EXPECT_EQ(Slot().itemId, 0);
    EXPECT_EQ(gPCData[kHero].mana, 12);
    EXPECT_EQ(Monster[kHero].spellRecoveryLeft, 700);
    EXPECT_EQ(gPCData[kHero].actionBar[0].slot, -1) << "the bar forgets the used-up scroll";
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(ItemUseMessages, BadRowsSlotsAndItemsAreRefused) {
    Host();
    const int before = NetMsg_RefusalCount();
    struct Case {
        int32_t row, slot;
        // Each case has one bad value among good ones: a row past the party, a negative row, a
        // slot past the inventory, and an item past the table.
        int16_t itemId;
    } cases[] = {{8, kSlot, kPotion}, {-1, kSlot, kPotion}, {kHero, 405, kPotion}, {kHero, kSlot, 956}};
    for (const Case& c : cases) {
        ByteWriter w;
        NetMsg_Begin(w, Z4sys_useitem, c.row);
        w.i32(-1);
        w.i32(c.slot);
        ItemInstance instance{};
        instance.itemId = c.itemId;
        w.bytes(&instance, sizeof instance);
        // The type, row, target and slot take 16 bytes and the instance must make up the other 48
        // of the 64. The size check below fails if ItemInstance changes size.
        w.zeros(kMsgUseItemSize - 64);
        ASSERT_EQ(NetMsg_Finish(w), kMsgUseItemSize);
        ProcMsg_Dispatch(kJoinerId, Z4sys_useitem, gNetMsgBuffer);
        EXPECT_EQ(gPCActionRequests[kHero].kind, PCREQ_NONE) << c.row << " " << c.slot << " " << c.itemId;
    }
    EXPECT_EQ(NetMsg_RefusalCount(), before + 4);
    EXPECT_EQ(Slot().itemId, kPotion) << "the refused instance was not stored";
}

TEST_F(ItemUseMessages, APickUpRunsTheHostsHalfAndIsNotSentForNothing) {
    constexpr int kIndex = 40;
    GOBJ* item = GOBJ_New();
    item->tag = OBJTAG_ITEM + kIndex;
    gTerrObj[kIndex] = item;
    gTerrObjRecNo[kIndex] = kPotion;
    // Adds up all slots, since a picked-up potion may join a stack or take a slot of its own.
    auto potions = [] {
        int n = 0;
        for (const ItemInstance& i : gPCData[kHero].inventory) n += i.itemId == kPotion ? i.count : 0;
        return n;
    };

    // A joiner sends it to the host; a joiner handling it decides nothing.
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    NetMsg_REQITEM(kHero, OBJTAG_ITEM + kIndex, 0);
    EXPECT_EQ(gPCBusy[kHero], 1);
    const NetSentMessage request = Sent();
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(request.type, Z4sys_reqitem);
    ASSERT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgReqItemSize);
    // The handler is called in the joiner's role, where it must leave the inventory alone: the
    // count stays at 2.
    ProcMsg_REQITEM(request.bytes.data());
    EXPECT_EQ(potions(), 2);

    // In single player the host's half and the answer run at once.
    SinglePlayer();
    gPCData[kHero].owner = 1;
    gPCBusy[kHero] = 0;
    // Index 41 holds no object. Marking the hero busy here would leave it waiting for an answer
    // that never comes.
    NetMsg_REQITEM(kHero, OBJTAG_ITEM + kIndex + 1, 0);
    EXPECT_EQ(gPCBusy[kHero], 0) << "no such object: nothing sent";
    EXPECT_EQ(potions(), 2);

    NetMsg_REQITEM(kHero, OBJTAG_ITEM + kIndex, 0);
    // The 2 potions in the slot plus the 1 that the item's amount gives.
    EXPECT_EQ(potions(), 3) << "an item without a trap is picked up";
    EXPECT_EQ(gTerrObj[kIndex], nullptr) << "and leaves the world";
    EXPECT_EQ(gPCBusy[kHero], 0) << "the answer came at once";
    EXPECT_TRUE(NetSend_Captured().empty());
    // Cleans up only if the pick-up failed and the object is still in the table. Otherwise the
    // pointer is compared but not followed.
    if (gTerrObj[kIndex] == item) {
        gTerrObj[kIndex] = nullptr;
        GOBJ_Free(item);
    }
}

}  // namespace
