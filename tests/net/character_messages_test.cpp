/*
 * Exercises the messages that change or report a hero: relic boons, attribute pairs, single
 * statistics and handed items. One hero sits in the same row of gPCData and Monster, and the tests
 * choose its owner and which machine this process plays. Outgoing messages are read back from the
 * capture, and incoming ones are captured bytes or hand-built ones given to NetMsg_Receive, so one
 * process stands for both ends. The role and the owner must be set before a message is sent or
 * received, because they decide whether a change is applied here, sent on or refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/character_messages.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/status_lines.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

using namespace nettest;

constexpr int kRow = 3;

class HeroMessages : public ::testing::Test {
protected:
    // The tables and records are globals that outlive a test, so the hero and its monster row are
    // rebuilt each time. The spell, item and stat tables come first, and PC_RecalcStats runs only
    // once level, class and attributes are in place. Both halves of each attribute pair start at
    // 10, so a later difference comes from the test itself.
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        SinglePlayer();
        std::memset(&pc, 0, sizeof pc);
        pc.level = 1;
        pc.classBytes[0] = 1;
        for (int i = 0; i < 6; ++i) pc.attributes[i][0] = pc.attributes[i][1] = 10;
        PC_RecalcStats(&pc);
        Monster[kRow] = MonsterData{};
        Monster[kRow].inUse = 1;
    }
    // A session of two where the hero belongs to the joiner.
    void OwnedByJoiner(bool host) {
        // The flag only picks which side this process plays; the hero belongs to the joiner either
        // way.
        TwoPlayers(host);
        pc.owner = kJoinerId;
    }
    // Splits a message into 32-bit words: word 0 is the message type, word 1 the row, and the
    // values follow. A tail shorter than four bytes is left out.
    static std::vector<int32_t> Words(const NetSentMessage& m) {
        ByteReader r(m.bytes);
        std::vector<int32_t> words;
        while (r.remaining() >= 4) words.push_back(r.i32());
        return words;
    }
    // A reference, not a copy: the tests see directly what the message code writes into the global
    // record.
    PCRecord& pc = gPCData[kRow];
};

TEST_F(HeroMessages, RelicBoonAppliesAtOnceForAnOwnHeroAndGoesToAnotherOwner) {
    pc.owner = gNetState.localPlayerId;
    pc.experienceTally = 10000;
    // Zeroed so that the matching values checked below can only have been written by the call.
    Monster[kRow].attributes[4] = Monster[kRow].maxHitPoints = 0;
    NetMsg_RELICBOON(kRow, 2, 50000, 3);
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_EQ(pc.relicBoons, 2);
    // The amount is added to the tally: 10000 + 50000 = 60000. The last argument raises attribute
    // 4 in the same way, from 10 to 13.
    EXPECT_EQ(pc.experienceTally, 60000);
    EXPECT_EQ(pc.attributes[4][1], 13);
    EXPECT_EQ(pc.attributes[4][0], 13);
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc)) << "recomputed";
    EXPECT_EQ(Monster[kRow].attributes[4], 13) << "the row takes the record's values";
    EXPECT_EQ(Monster[kRow].maxHitPoints, pc.maxHitPoints);
    // The fifth stores its count only.
    NetMsg_RELICBOON(kRow, 5, 125000, 3);
    EXPECT_EQ(pc.relicBoons, 5);
    // Had the 125000 been added, the tally would now read 185000.
    EXPECT_EQ(pc.experienceTally, 60000);

    OwnedByJoiner(true);
    NetMsg_RELICBOON(kRow, 3, 75000, 3);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // A copy, because changing the role below clears the capture and these bytes are needed again
    // for the receive.
    const NetSentMessage m = NetSend_Captured()[0];
    EXPECT_EQ(m.dest, kJoinerId);
    EXPECT_EQ(Words(m), (std::vector<int32_t>{Z4sys_relicboon, kRow, 3, 75000, 3}));
    EXPECT_EQ(pc.relicBoons, 5) << "the owner applies it";

    // The joiner that owns the hero applies it on receipt and sends the hero back.
    OwnedByJoiner(false);
    NetMsg_Receive(kHostId, Z4sys_relicboon, m.bytes.data(), static_cast<int32_t>(m.bytes.size()));
    // The count is stored, not added: it goes from 5 to 3. The tally does add up, 60000 + 75000 =
    // 135000.
    EXPECT_EQ(pc.relicBoons, 3);
    EXPECT_EQ(pc.experienceTally, 135000);
    ASSERT_FALSE(NetSend_Captured().empty());
    // Looks at the last message only, so others may precede the update without failing the test.
    const NetSentMessage& update = NetSend_Captured().back();
    EXPECT_EQ(update.type, Z4sys_pcupdate) << "the hero goes back to the host";
    EXPECT_EQ(update.dest, kHostId);
    EXPECT_EQ(Words(update)[1], kRow);
}

TEST_F(HeroMessages, AttributesAreRecomputedAndSentAsSixPairs) {
    pc.attributes[4][1] = 14;  // spent points, not yet in the effective value
    OwnedByJoiner(false);
    NetMsg_PCATTR(kRow);
    EXPECT_EQ(pc.attributes[4][0], 14) << "recomputed before it is sent";
    EXPECT_EQ(Monster[kRow].attributes[4], 14);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage m = NetSend_Captured()[0];
    EXPECT_EQ(m.dest, 0) << "to every other player";
    // After type and row come two words for each attribute, so the pair of attribute 4 is at words
    // 2 + 2 * 4 = 10 and 11, the two 14s.
    EXPECT_EQ(Words(m), (std::vector<int32_t>{Z4sys_pcattr, kRow, 10, 10, 10, 10, 10, 10, 10, 10, 14, 14, 10, 10}));

    // The host stores the owner's pairs and recomputes the hero.
    TwoPlayers(true);
    pc.owner = kJoinerId;
    // Puts the pair back to 10, so the 14 expected after the receive has to come out of the
    // message.
    pc.attributes[4][0] = pc.attributes[4][1] = 10;
    NetMsg_Receive(kJoinerId, Z4sys_pcattr, m.bytes.data(), static_cast<int32_t>(m.bytes.size()));
    EXPECT_EQ(pc.attributes[4][1], 14);
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc));
    // Alone, nothing travels.
    SinglePlayer();
    NetSend_ClearCaptured();
    NetMsg_PCATTR(kRow);
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(HeroMessages, StatisticsAreSentWithTheirValuesByKind) {
    pc.skills[12] = {4, 77};
    // Trait 21 is set and 22 is not, which gives the table below one case for each answer, {1, 0}
    // and {0, 0}.
    PC_SetTrait(&pc, 21);
    pc.hitPoints = 31;
    pc.ackWord = 6;
    pc.level = 7;
    OwnedByJoiner(false);
    // What the two values hold depends on the kind: 0 an attribute pair, 1 a skill's level and
    // practice, 2 whether a trait is set, 4 the index repeated, 5 hit points and ackWord, 6 the
    // level. An unused second value is sent as 0.
    const struct {
        int kind, index;
        std::vector<int32_t> values;
    } cases[] = {{0, 2, {10, 10}},   {1, 12, {4, 77}}, {2, 21, {1, 0}}, {2, 22, {0, 0}},
                 {4, 900, {900, 0}}, {5, 0, {31, 6}},  {6, 0, {7, 0}}};
    for (const auto& c : cases) {
        NetSend_ClearCaptured();
        NetMsg_PCSTAT(kRow, c.kind, c.index);
        ASSERT_EQ(NetSend_Captured().size(), 1u) << c.kind;
        const NetSentMessage& m = NetSend_Captured()[0];
        EXPECT_EQ(m.dest, 0) << "to every other player";
        std::vector<int32_t> want = {Z4sys_pcstat, kRow, c.kind, c.index};
        want.insert(want.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(Words(m), want) << c.kind;
    }
    // Kind 0 recomputes the hero first, on every machine.
    pc.attributes[4][1] = 20;
    // Only the base was raised to 20; the effective value is still 10 until this call recomputes
    // it.
    NetMsg_PCSTAT(kRow, 0, 4);
    EXPECT_EQ(pc.attributes[4][0], 20);
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc));
    EXPECT_EQ(Monster[kRow].attributes[4], 20) << "the row takes the record's values";
    // A row not in use, or alone, sends nothing.
    NetSend_ClearCaptured();
    Monster[kRow].inUse = 0;
    NetMsg_PCSTAT(kRow, 6, 0);
    SinglePlayer();
    Monster[kRow].inUse = 1;
    NetMsg_PCSTAT(kRow, 6, 0);
    NetMsg_PCSTAT(8, 6, 0);
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(HeroMessages, ReceivedStatisticsChangeTheHeroByKind) {
    OwnedByJoiner(true);
    pc.experienceTally = 500;
    // Builds the same six words that NetMsg_PCSTAT sends (type, row, kind, index, two values) and
    // delivers them as if from the joiner.
    auto receive = [](int row, int kind, int index, int v1, int v2) {
        const MsgBuilder m = MsgBuilder(Z4sys_pcstat, row).i32(kind).i32(index).i32(v1).i32(v2);
        NetMsg_Receive(kJoinerId, Z4sys_pcstat, m.data(), static_cast<int32_t>(m.bytes().size()));
    };
    // The two values differ on purpose: 25 arrives as the effective value and 24 as the base, and
    // the recompute replaces the 25 with 24.
    receive(kRow, 0, 1, 25, 24);
    EXPECT_EQ(pc.attributes[1][1], 24);
    EXPECT_EQ(pc.attributes[1][0], 24) << "recomputed from the base";
    EXPECT_EQ(pc.maxMana, PC_CalcMaxMana(pc));
    receive(kRow, 1, 40, 3, 120);
    EXPECT_EQ(pc.skills[40].level, 3);
    EXPECT_EQ(pc.skills[40].practice, 120);
    receive(kRow, 2, 30, 1, 0);
    EXPECT_EQ(PCRec_TestTrait(&pc, 30), 1);
    receive(kRow, 2, 30, 0, 0);
    EXPECT_EQ(PCRec_TestTrait(&pc, 30), 0);
    // Kind 4 adds to the tally, 500 + 250 = 750.
    receive(kRow, 4, 250, 250, 0);
    EXPECT_EQ(pc.experienceTally, 750);
    receive(kRow, 3, 250, 250, 0);
    EXPECT_EQ(pc.experienceTally, 750) << "kind 3 changes nothing";
    // An amount of 0 is a special case: it clears the tally instead of adding nothing.
    receive(kRow, 4, 0, 0, 0);
    EXPECT_EQ(pc.experienceTally, 0);
    receive(kRow, 5, 0, 17, 9);
    EXPECT_EQ(pc.hitPoints, 17);
    EXPECT_EQ(Monster[kRow].hitPoints, 17);
    EXPECT_EQ(pc.ackWord, 9);
    EXPECT_EQ(Monster[kRow].ackWord, 9);
    // A new level also refills the hero: hit points and mana end at their recomputed maximums,
    // replacing the 17 hit points set just before.
    receive(kRow, 6, 0, 5, 0);
    EXPECT_EQ(pc.level, 5);
    EXPECT_EQ(pc.hitPoints, pc.maxHitPoints);
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc));
    EXPECT_EQ(pc.mana, pc.maxMana);

    // Rows, kinds and indexes outside their tables are dropped.
    const PCRecord before = pc;
    // Refusals are counted from here: six messages with a bad row, kind or index, then one from a
    // sender who does not own the hero, make seven.
    const int refusals = NetMsg_RefusalCount();
    receive(8, 5, 0, 1, 1);
    receive(-1, 5, 0, 1, 1);
    receive(kRow, 7, 0, 1, 1);
    // The six attributes have indexes 0 to 5, so 6 is the first one past the end.
    receive(kRow, 0, 6, 1, 1);
    receive(kRow, 1, 64, 1, 1);
    receive(kRow, 2, 128, 1, 0);
    pc.owner = kHostId;  // the joiner does not speak for the host's hero
    receive(kRow, 5, 0, 1, 1);
    // The owner is part of the record, so it must be restored before the byte comparison with the
    // earlier copy.
    pc.owner = kJoinerId;
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 7);
    EXPECT_EQ(std::memcmp(&before, &pc, sizeof pc), 0);
}

TEST_F(HeroMessages, AnItemGivenToAnOwnHeroIsPutAtOnce) {
    pc.owner = gNetState.localPlayerId;
    NetMsg_GIVEITPC(kRow, 29, 3, nullptr);
    EXPECT_TRUE(NetSend_Captured().empty());
    const int slot = PCInv_FindItem(pc, 29);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(pc.inventory[slot].flags & INST_KNOWN) << "mode 3 marks it known";

    OwnedByJoiner(true);
    // This time an existing instance is passed along instead of nullptr, and the hero's owner is
    // the other machine, so the item is sent and not put here.
    NetMsg_GIVEITPC(kRow, 29, 0, &pc.inventory[slot]);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, kJoinerId);
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), 68u);
}

// The status line a hero handed something is shown: the gold with its amount, the item with
// its name, or, with a full bag, the item that fell to the ground.
TEST_F(HeroMessages, AHeroHandedGoldOrAnItemIsToldOnTheStatusLine) {
    std::string error;
    // The string file has to be on disk before LoadSTRINGS reads it; the fixture does not load the
    // status texts.
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
    LoadSTRINGS();
    pc.owner = gNetState.localPlayerId;
    int money = 0;
    // Finds the first money item by its class instead of relying on a fixed id. Ids run from 1 to
    // gNumItems inclusive, and 0 means none was found.
    for (int id = 1; id <= gNumItems && !money; ++id)
        if (Item_Def(id).itemClass == ITEMCLASS_MONEY) money = id;
    ASSERT_GT(money, 0);
    struct Case {
        const char* what;
        int item, mode;
        bool fullBag;
    } cases[] = {
        {"gold", money, 0, false},
        {"an item", 29, 3, false},
        {"an item without room", 29, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with an empty bag; otherwise the items of one case would take room in
        // the next.
        for (ItemInstance& slot : pc.inventory) slot = ItemInstance{};
        if (c.fullBag)
            for (ItemInstance& slot : pc.inventory) Item_MakeInstance(&slot, 29, ITEMAMOUNT_DEFINED);
        // The amount is not fixed by the test, so the expected text is built from the difference
        // between the gold after and before the call.
        const int32_t gold = pc.gold;
        // Wiped so that a count of 1 below means exactly one line came from this call.
        std::memset(&gStatusBottom, 0, sizeof gStatusBottom);
        NetSend_ClearCaptured();
        NetMsg_GIVEITPC(kRow, c.item, c.mode, nullptr);
        std::string expected;
        if (c.item == money)
            expected = "You receive " + std::to_string(pc.gold - gold) + " gold.";
        else if (c.fullBag)
            expected = "Your pack is full: it falls to the ground.";
        else
            expected = std::string("You receive ") + Item_Def(29).name + ".";
        EXPECT_STREQ(StatusText_Last(), expected.c_str());
        EXPECT_EQ(gStatusBottom.count, 1) << "one line";
        if (c.item == money) {
            EXPECT_GT(pc.gold, gold);
        }
    }
    SysString_Free();
}

}  // namespace
