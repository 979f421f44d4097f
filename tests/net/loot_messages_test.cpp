// Looting through the request, its answer and the loot list's broadcast: in single player
// the request is handled at once and the items reach the hero; the host broadcasts the list
// it keeps; a joiner takes the host's list and refuses a damaged one.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/loot_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "shell/byte_io.h"
#include "shell/random.h"
#include "tests/net/net_roles.h"

namespace {

using namespace nettest;

// Row numbers in the Monster table; the hero's row is also its index in gPCData and gPCBusy, so
// one number serves all three.
constexpr int kHero = 0;
constexpr int kCorpse = 30;
constexpr int kSword = 29;
constexpr int kDarksword = 100;

// Each test starts in single player with an empty hero record and an empty corpse, both rows in
// use. Tests that play another role switch after SetUp and then set the hero's owner to match.
class LootMessages : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        SinglePlayer();
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        // The memset has just cleared the owner, and SinglePlayer() runs earlier, so the local
        // player's id is put in here.
        gPCData[kHero].owner = gNetState.localPlayerId;
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kCorpse] = MonsterData{};
        Monster[kCorpse].inUse = 1;
        gPCBusy[kHero] = 0;
        // A fixed seed makes anything drawn from the generator repeat from run to run.
        gRandSeed = 7;
    }
    // Fills the places from 0 and sets lootLeft to the number of ids given, zeros included:
    // {kSword, 0, kDarksword} gives 3 with place 1 empty. Places after the last id keep what they
    // held.
    static void Loot(std::initializer_list<int> ids) {
        int n = 0;
        for (int id : ids) Monster[kCorpse].loot[n++] = id;
        Monster[kCorpse].lootLeft = n;
    }
    static int Carried(int itemId) {
        int n = 0;
        for (const ItemInstance& inst : gPCData[kHero].inventory) n += inst.itemId == itemId;
        return n;
    }
    // Builds a loot list message by hand. The count is passed apart from the ids, so a test can
    // make the two disagree.
    static std::vector<uint8_t> Status(int32_t creature, int32_t count, std::initializer_list<int32_t> ids) {
        ByteWriter w;
        w.i32(Z4sys_lootstatus);
        w.i32(creature);
        w.i32(count);
        int n = 0;
        for (int32_t id : ids) {
            w.i32(id);
            ++n;
        }
        // The message carries every place whatever its count says, and the handler gets a bare
        // pointer without a length, so the rest is padded with zeros.
        for (; n < kLootPlaces; ++n) w.i32(0);
        return w.data();
    }
};

}  // namespace

TEST_F(LootMessages, SinglePlayerTakesOnePlaceAndAnswersAtOnce) {
    Loot({kSword, kDarksword, kSword});
    // A timer other than zero shows that the request and its answer carry the action state out and
    // back.
    Monster[kHero].bodyTimer = 250;
    NetMsg_REQLOOT(kHero, kCorpse, 1);
    EXPECT_EQ(Carried(kDarksword), 1) << "the item reaches the hero";
    EXPECT_EQ(Monster[kCorpse].loot[1], 0);
    EXPECT_EQ(Monster[kCorpse].loot[0], kSword);
    EXPECT_EQ(Monster[kCorpse].lootLeft, 3) << "other places hold items: the count stays";
    EXPECT_EQ(gPCBusy[kHero], 0) << "the answer came";
    EXPECT_EQ(Monster[kHero].bodyTimer, 250) << "the action state comes back as it was";
    EXPECT_TRUE(NetSend_Captured().empty()) << "nothing is sent in single player";
}

TEST_F(LootMessages, TakingEverythingEmptiesTheList) {
    Loot({kSword, 0, kDarksword});
    // Place -1 asks for the whole list; the empty place in the middle must not stop the items
    // after it from being taken.
    NetMsg_REQLOOT(kHero, kCorpse, -1);
    EXPECT_EQ(Carried(kSword), 1);
    EXPECT_EQ(Carried(kDarksword), 1);
    EXPECT_EQ(Monster[kCorpse].lootLeft, 0);
    for (int id : Monster[kCorpse].loot) EXPECT_EQ(id, 0);
    // The last item taken by place also empties the list.
    Loot({kSword, 0});
    // Place 0 held the only item, so the count falls from 2 to 0; while another place still holds
    // one, it stays as it was.
    NetMsg_REQLOOT(kHero, kCorpse, 0);
    EXPECT_EQ(Monster[kCorpse].lootLeft, 0);
}

TEST_F(LootMessages, APlaceOutsideTheListOrAGoneCreatureTakesNothingButAnswers) {
    Loot({kSword, kDarksword});
    struct Case {
        const char* what;
        int creature, place;
    };
    // Two items make 0 and 1 the valid places, so 2 is the first past the count. The negative case
    // is -2 because -1 means everything.
    const Case cases[] = {
        {"a place past the count", kCorpse, 2},
        {"a place past the list", kCorpse, kLootPlaces},
        {"a negative place", kCorpse, -2},
        {"a creature row outside the table", MAX_MONSTER, 0},
    };
    for (const Case& c : cases) {
        NetMsg_REQLOOT(kHero, c.creature, c.place);
        EXPECT_EQ(Carried(kSword) + Carried(kDarksword), 0) << c.what;
        // The answer must come for a refused request too, or the hero would stay busy.
        EXPECT_EQ(gPCBusy[kHero], 0) << c.what;
    }
    EXPECT_EQ(Monster[kCorpse].lootLeft, 2);
    Monster[kCorpse].inUse = 0;
    NetMsg_REQLOOT(kHero, kCorpse, 0);
    EXPECT_EQ(Carried(kSword), 0) << "a creature gone from the world";
    EXPECT_EQ(gPCBusy[kHero], 0);
}

TEST_F(LootMessages, TheHostBroadcastsItsListAndAJoinerTakesIt) {
    Host();
    gPCData[kHero].owner = kHostId;
    Loot({kSword, kDarksword});
    NetMsg_REQLOOT(kHero, kCorpse, 0);
    // Other messages may be captured beside the list, so it is searched for by type.
    const NetSentMessage* status = nullptr;
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == Z4sys_lootstatus) status = &m;
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->bytes.size(), static_cast<size_t>(kMsgLootStatusSize));
    ByteReader r(status->bytes);
    // Skips the type word; the creature, the count and the ids by place follow. The count is still
    // 2 because place 1 holds an item.
    r.i32();
    EXPECT_EQ(r.i32(), kCorpse);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.i32(), 0) << "the taken place";
    EXPECT_EQ(r.i32(), kDarksword);

    Joiner();
    // The third item lies past the count of 2 in the message below, so its clearing shows that the
    // whole list is overwritten.
    Loot({kSword, kDarksword, kSword});
    const std::vector<uint8_t> good = Status(kCorpse, 2, {0, kDarksword});
    ProcMsg_LOOTSTATUS(good.data());
    EXPECT_EQ(Monster[kCorpse].lootLeft, 2);
    EXPECT_EQ(Monster[kCorpse].loot[0], 0);
    EXPECT_EQ(Monster[kCorpse].loot[2], 0);

    struct Bad {
        const char* what;
        std::vector<uint8_t> msg;
    };
    // Each message has a 0 in place 1, where the joiner holds kDarksword, so a message applied
    // before its refusal would show in loot[1].
    const Bad bad[] = {
        {"a count above the list", Status(kCorpse, kLootPlaces + 1, {kSword})},
        {"a negative count", Status(kCorpse, -1, {kSword})},
        {"an item outside the table", Status(kCorpse, 1, {kMaxItemId + 1})},
        {"a negative item", Status(kCorpse, 1, {-5})},
    };
    for (const Bad& b : bad) {
        const int refused = NetMsg_RefusalCount();
        ProcMsg_LOOTSTATUS(b.msg.data());
        EXPECT_EQ(NetMsg_RefusalCount(), refused + 1) << b.what;
        EXPECT_EQ(Monster[kCorpse].lootLeft, 2) << b.what;
        EXPECT_EQ(Monster[kCorpse].loot[1], kDarksword) << b.what;
    }
}

TEST_F(LootMessages, AJoinerSendsTheRequestAndWaitsForTheAnswer) {
    Joiner();
    gPCData[kHero].owner = kJoinerId;
    Loot({kSword});
    NetMsg_REQLOOT(kHero, kCorpse, 0);
    EXPECT_EQ(gPCBusy[kHero], 1) << "busy until the answer";
    EXPECT_EQ(Monster[kCorpse].loot[0], kSword) << "the host decides";
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& m = NetSend_Captured()[0];
    EXPECT_EQ(m.type, Z4sys_reqloot);
    ASSERT_EQ(m.bytes.size(), static_cast<size_t>(kMsgReqLootSize));
    ProcMsg_REQLOOT(m.bytes.data());
    EXPECT_EQ(Monster[kCorpse].loot[0], kSword) << "a joiner does not serve a request";

    // The host's answer clears the place on the owner too and ends the busy state.
    ByteWriter w;
    // The answer holds the type, the hero's row, four 16-bit state values, two timers, the
    // creature and the place. The values all differ, so a swapped field would fail the checks
    // below.
    w.i32(Z4sys_reqlootack);
    w.i32(kHero);
    for (int16_t v : {1, 2, 3, 4}) w.i16(v);
    w.i32(40);
    w.i32(50);
    w.i32(kCorpse);
    w.i32(0);
    ProcMsg_REQLOOTACK(w.data().data());
    EXPECT_EQ(Monster[kCorpse].loot[0], 0);
    EXPECT_EQ(gPCBusy[kHero], 0);
    EXPECT_EQ(Monster[kHero].bodyState, 1);
    EXPECT_EQ(Monster[kHero].actionSubState, 4);
    EXPECT_EQ(Monster[kHero].bodyTimer, 40);
    EXPECT_EQ(Monster[kHero].actionTimer, 50);
}
