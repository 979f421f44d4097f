// The world-item, weapon, inventory, gold and creature-state messages between a host and a
// joiner, played in one process: each side's half runs with that side's role.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/monster_data.h"
#include "net/creature_state.h"
#include "net/inventory_messages.h"
#include "net/item_messages.h"
#include "net/order_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/script_messages.h"
#include "net/torch_light_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_defs.h"
#include "objects/object_ext.h"
#include "objects/world_items.h"
#include "shell/byte_io.h"
#include "shell/random.h"
#include "tests/objects/world_objects_fixture.h"
#include "world/terrain_map.h"

namespace {

using namespace nettest;

// Each test makes a change as one side, keeps the bytes the send capture caught, puts the shared
// tables into the state the other side would hold, and hands it the bytes. Both sides use the same
// globals, so values to compare are copied out before the tables are reset, and messages are
// copied before a role switch, which empties the capture. A refused message is recognised by the
// refusal counter rising by exactly one while the target state stays as it was.
constexpr float kBlock = 131072.0f;
// The half-block offsets put the viewer in the middle of a block: x = 8.5 * 131072 = 1114112 and z
// = 11.5 * 131072 = 1507328. The middle component is the height.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kSword = 29;  // items with models
constexpr int kMail = 27;
// Party rows end below 8 (the torch-light test has row 8 refused), so row 9 is a creature's and
// not a hero's.
constexpr int kCreature = 9;

class ItemMessages : public ::testing::Test {
protected:
    // The fixed seed makes the random draws repeat from run to run. The owner is written after
    // PC_InitNewHero and Host, so hero 0 starts out as the host's own.
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        gRandSeed = 4242;
        PC_InitNewHero(&gPCData[0], "HOLDER", 1, 0, 1);
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        std::copy(kViewer, kViewer + 3, Monster[0].position);
        Host();
        gPCData[0].owner = kHostId;
    }
    // Attachments come off before the body they hang on is freed. The row is then cleared in
    // either case, so the next test does not find a pointer to a freed body.
    void TearDown() override {
        if (Monster[kCreature].obj) {
            DetachAllItems(kCreature);
            GOBJ_Free(Monster[kCreature].obj);
        }
        Monster[kCreature] = MonsterData{};
        Terrain_Free();
        NetSend_StopCapture();
    }
    // A creature beside the viewer whose body has a model, so that it carries attachments.
    void MakeCreature() {
        MonsterData& m = Monster[kCreature];
        m = MonsterData{};
        m.inUse = 1;
        std::copy(kViewer, kViewer + 3, m.position);
        m.position[1] = 300.0f;
        m.obj = GOBJ_New();
        // The tag is the monster base plus the row, so the row can be got back from the object.
        m.obj->tag = OBJTAG_MONSTER + kCreature;
        m.obj->model = LoadItemModel(187, m.obj->tag, 1.0f, 0);
        // The count is one past the highest row in use: row 9 needs a count of 10.
        gMonsterCount = kCreature + 1;
    }
    // The captured messages of `type`.
    static std::vector<NetSentMessage> SentOfType(int32_t type) {
        // The messages are copied, so the result survives a later role switch. They keep their
        // sending order, which makes back() the newest.
        std::vector<NetSentMessage> out;
        for (const NetSentMessage& m : NetSend_Captured())
            if (m.type == type) out.push_back(m);
        return out;
    }
    // The type is read from the message's own first word. Going in through NetMsg_Receive puts the
    // message through the receive gate as well as its handler, as if it had come from `sender`.
    static void Receive(int32_t sender, const std::vector<uint8_t>& m) {
        NetMsg_Receive(sender, ByteReader(m).i32(), m.data(), static_cast<int32_t>(m.size()));
    }
};

TEST_F(ItemMessages, ANewItemWithAnExtensionIsTheSameObjectAndExtensionOnAJoiner) {
    ItemInstance inst{};
    Item_InitInstance(kSword, &inst);
    inst.count = 1;
    // The condition and magic level are set to particular values so that the byte comparison at
    // the end has more than defaults to compare.
    inst.condition = 321;
    inst.magicLevel = 4;
    const int index = DropItemAt(kSword, kViewer, 512, &inst);
    ASSERT_GE(index, 0);
    ASSERT_NE(gTerrObjExt[index], nullptr);
    const auto sent = SentOfType(Z4sys_newitem);
    ASSERT_EQ(sent.size(), 1u);
    // The extension follows the fixed part whole, so the message grows by exactly
    // sizeof(ObjectExt). Without an extension the fixed part travels alone.
    ASSERT_EQ(sent[0].bytes.size(), static_cast<size_t>(kMsgNewItemSize + sizeof(ObjectExt)));
    EXPECT_EQ(sent[0].dest, 0);
    // Everything the joiner must reproduce is saved here, because DestroyTerrObject below takes
    // the only object there is.
    const int32_t hostCount = gTerrObjCount;
    float base[3], angles[3];
    std::memcpy(base, gTerrObj[index]->base, sizeof base);
    std::memcpy(angles, gTerrObj[index]->angles, sizeof angles);
    ObjectExt ext;
    std::memcpy(&ext, gTerrObjExt[index], sizeof ext);

    // The joiner has no such object yet, and a lower count.
    DestroyTerrObject(index);
    // With the count equal to the index, the new row lies just outside the counted ones. The
    // joiner has to take the count from the message to get back to hostCount.
    gTerrObjCount = index;
    Joiner();
    Receive(kHostId, sent[0].bytes);
    ASSERT_NE(gTerrObj[index], nullptr);
    EXPECT_EQ(gTerrObj[index]->tag, OBJTAG_ITEM + index);
    EXPECT_EQ(gTerrObjRecNo[index], kSword);
    EXPECT_EQ(gTerrObjCount, hostCount);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(gTerrObj[index]->base[k], base[k]) << k;
        EXPECT_FLOAT_EQ(gTerrObj[index]->angles[k], angles[k]) << k;
    }
    ASSERT_NE(gTerrObjExt[index], nullptr);
    // Comparing raw bytes covers each field, including ones this test does not know about.
    EXPECT_EQ(std::memcmp(gTerrObjExt[index], &ext, sizeof ext), 0) << "the 168 bytes, owner included";
    // A joiner that sent anything on receipt would echo the host's announcement back.
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(ItemMessages, ANewItemThatBreaksTheTablesCreatesNothing) {
    // Without an instance the message has no extension, so each case below needs to change only
    // one word of it.
    const int index = DropItemAt(kSword, kViewer, 512, nullptr);
    ASSERT_GE(index, 0);
    const std::vector<uint8_t> good = SentOfType(Z4sys_newitem).at(0).bytes;
    DestroyTerrObject(index);
    Joiner();
    // Overwrites one 32-bit word at byte offset `at` in a copy of the good message. By the cases
    // below, 4 is the count, 8 the index, 12 the item record and 16 the first position word.
    auto with = [&](int at, int32_t v) {
        std::vector<uint8_t> m = good;
        std::memcpy(m.data() + at, &v, 4);
        return m;
    };
    const float nan = std::nanf("");
    // The bits are copied, not converted: `with` takes an integer, and turning a NaN into one by a
    // cast is undefined.
    int32_t nanWord;
    std::memcpy(&nanWord, &nan, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> msg;
    };
    // In the third case the count equals the index. A row must lie inside the counted ones, so an
    // item at index 3 needs a count of at least 4.
    const Case cases[] = {
        {"index past the table", with(8, MAX_WORLDOBJECTS - 1)},
        {"negative index", with(8, -3)},
        {"count not past the index", with(4, index)},
        {"item record outside the table", with(12, 0)},
        {"position not a number", with(16, nanWord)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so a message that is refused twice, or not at all, fails its
        // own case and not a later one.
        const int refusals = NetMsg_RefusalCount();
        Receive(kHostId, c.msg);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(gTerrObj[index], nullptr);
    }
    // An extension of an unknown kind, or naming an item beyond the table.
    std::vector<uint8_t> withExt = with(40, 1);
    // The message gets its full length with an extension, so it is the extension's contents that
    // are put to the test and not a missing tail.
    withExt.resize(kMsgNewItemSize + sizeof(ObjectExt));
    ObjectExt ext{};
    ext.kind = 7;
    // The first round fails on the kind. The second has a known kind, which leaves the item id of
    // 30000 as the reason.
    for (int32_t kind : {7, OBJEXT_ITEM}) {
        ext.kind = kind;
        ext.item.itemId = 30000;
        std::memcpy(withExt.data() + kMsgNewItemSize, &ext, sizeof ext);
        const int refusals = NetMsg_RefusalCount();
        Receive(kHostId, withExt);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1) << kind;
        EXPECT_EQ(gTerrObj[index], nullptr);
    }
}

TEST_F(ItemMessages, AFallenAttachmentBecomesTheSameWorldItemOnAJoiner) {
    MakeCreature();
    ASSERT_NE(ZEMAttachItem(kCreature, kMail, 3), nullptr);
    const int index = DropAttachedItem(kCreature, 3, 0);
    ASSERT_GE(index, 0);
    const auto sent = SentOfType(Z4sys_detachitem);
    ASSERT_EQ(sent.size(), 1u);
    // The flags and position are saved from the host's object before it is destroyed, since the
    // joiner's object will take the same row.
    const uint32_t flags = gTerrObj[index]->flags;
    float base[3];
    std::memcpy(base, gTerrObj[index]->base, sizeof base);

    // The joiner still carries the mail and has nothing at that index.
    DestroyTerrObject(index);
    // The host's drop took the mail off the shared creature row, so it is put back to stand for
    // the joiner's own copy.
    ASSERT_NE(ZEMAttachItem(kCreature, kMail, 3), nullptr);
    Joiner();
    Receive(kHostId, sent[0].bytes);
    EXPECT_EQ(FindAttachSlot(kCreature, 3), -1) << "no longer carried";
    ASSERT_NE(gTerrObj[index], nullptr);
    EXPECT_EQ(gTerrObj[index]->tag, OBJTAG_ITEM + index);
    EXPECT_EQ(gTerrObjRecNo[index], kMail);
    EXPECT_EQ(gTerrObj[index]->flags, flags);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(gTerrObj[index]->base[k], base[k]) << k;

    // Again for an index now in use: nothing is created, the count is taken all the same.
    ASSERT_NE(ZEMAttachItem(kCreature, kMail, 3), nullptr);
    // The first receipt left an object at this index, so the row is occupied now. The count is set
    // to 1 so that taking it from the message shows.
    gTerrObjCount = 1;
    Receive(kHostId, sent[0].bytes);
    EXPECT_NE(FindAttachSlot(kCreature, 3), -1);
    // The count is the message's second word, right after the type.
    ByteReader param(sent[0].bytes.data() + 4, 4);
    EXPECT_EQ(gTerrObjCount, param.i32());
}

TEST_F(ItemMessages, WeaponSwapsCarryTheirTwoWeaponSetWords) {
    MakeCreature();
    // The four values differ from one another, so a hero's slots mixed up with a monster's hands,
    // or the first word with the second, would show below.
    gPCData[0].weaponSlots[0] = 131;
    gPCData[0].weaponSlots[2] = 133;
    NetMsg_SWAPWEAP(0, 0);
    Monster[kCreature].weaponHands[0] = 2;
    Monster[kCreature].weaponHands[2] = 5;
    NetMsg_MONSWAPWEAP(kCreature, 0);
    const auto hero = SentOfType(Z4sys_swapweap), monster = SentOfType(Z4sys_monswapweap);
    ASSERT_EQ(hero.size(), 1u);
    ASSERT_EQ(monster.size(), 1u);

    Joiner();
    // Both pairs are wiped to -1, since in one process the host's values would otherwise still be
    // there and the checks would pass without any message.
    gPCData[0].weaponSlots[0] = gPCData[0].weaponSlots[2] = -1;
    Monster[kCreature].weaponHands[0] = Monster[kCreature].weaponHands[2] = -1;
    Receive(kHostId, hero[0].bytes);
    Receive(kHostId, monster[0].bytes);
    EXPECT_EQ(gPCData[0].weaponSlots[0], 131);
    EXPECT_EQ(gPCData[0].weaponSlots[2], 133);
    EXPECT_EQ(Monster[kCreature].weaponHands[0], 2);
    EXPECT_EQ(Monster[kCreature].weaponHands[2], 5);

    // A monster hand past its carried items, or a weapon beyond the item table, is refused.
    for (const auto& bad : {MsgBuilder(Z4sys_monswapweap, kCreature).i32(0).i32(16).i32(-1).bytes(),
                            MsgBuilder(Z4sys_monswapweap, kCreature).i32(30000).i32(0).i32(-1).bytes()}) {
        // After the row come the weapon and the two hands. The second message has a valid 0 for
        // its first hand, so hand 0 still being 2 shows that a refused message is not applied in
        // part.
        const int refusals = NetMsg_RefusalCount();
        Receive(kHostId, bad);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(Monster[kCreature].weaponHands[0], 2);
    }
}

TEST_F(ItemMessages, AJoinersDropGoesToTheHostWhichPlacesIt) {
    Joiner();
    float at[3] = {kViewer[0], 0.0f, kViewer[2]};
    NetMsg_DROPITEM(kSword, at, nullptr);
    ItemInstance coins{};
    coins.itemId = 1;
    coins.count = 0;
    // Finds the first money item in the loaded table, or 0 if there is none. The coin step is then
    // skipped and the count of one message below still holds.
    const int money = [] {
        for (int id = 1; id <= gNumItems; ++id)
            if (Item_Def(id).itemClass == ITEMCLASS_MONEY) return id;
        return 0;
    }();
    if (money) NetMsg_DROPITEM(money, at, &coins);  // no coin in it: nothing at all
    // The one message is the sword's. A joiner places nothing itself, it only asks the host.
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage request = NetSend_Captured()[0];
    EXPECT_EQ(request.dest, kHostId);
    EXPECT_EQ(static_cast<int32_t>(request.bytes.size()), kMsgDropItemSize);

    Host();
    const int32_t count = gTerrObjCount;
    Receive(kJoinerId, request.bytes);
    EXPECT_GT(gTerrObjCount, count) << "a new world item";
    EXPECT_EQ(SentOfType(Z4sys_newitem).size(), 1u) << "announced to everyone";

    // A drop far outside the world is refused.
    std::vector<uint8_t> far = request.bytes;
    // 1e30 is a finite number, so this tests the range of the position and not the check for a
    // NaN. Byte 8 begins the position, after the type and the parameter.
    const float away = 1e30f;
    std::memcpy(far.data() + 8, &away, 4);
    const int refusals = NetMsg_RefusalCount();
    Receive(kJoinerId, far);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
}

TEST_F(ItemMessages, GoldAndRemovalsRunHereThenOnThePeers) {
    PCRecord& pc = gPCData[0];
    pc.gold = 100;
    // The host applies the change at once and sends it as a difference: 100 + 50 = 150, then 150 -
    // 1000 is held at 0.
    NetMsg_PCGOLD(0, 50);
    EXPECT_EQ(pc.gold, 150);
    NetMsg_PCGOLD(0, -1000);
    EXPECT_EQ(pc.gold, 0) << "never below 0";
    const auto gold = SentOfType(Z4sys_pcgold);
    ASSERT_EQ(gold.size(), 2u);
    Joiner();
    pc.gold = 10;
    // The message carries the +50 and not the host's total, so a joiner with 10 ends at 60 and not
    // at 150.
    Receive(kHostId, gold[0].bytes);
    EXPECT_EQ(pc.gold, 60);
    const int refusals = NetMsg_RefusalCount();
    // Unlike the -1000 above, which is cut off at 0, this difference is refused outright and the
    // gold stays at 60.
    Receive(kHostId, MsgBuilder(Z4sys_pcgold, 0).i32(INT32_MIN).bytes());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(pc.gold, 60);

    Host();
    const int index = DropItemAt(kSword, kViewer, 512, nullptr);
    ASSERT_GE(index, 0);
    NetSend_ClearCaptured();
    NetMsg_DELTERRO(index);
    EXPECT_EQ(gTerrObj[index], nullptr) << "gone here first";
    const auto removal = SentOfType(Z4sys_delterro);
    ASSERT_EQ(removal.size(), 1u);
    EXPECT_EQ(removal[0].dest, 0);
}

TEST_F(ItemMessages, ACreaturesStateTravelsWholeAndAHerosOnlyFromItsOwnerOrTheHost) {
    MakeCreature();
    Monster[kCreature].hitPoints = 33;
    Monster[kCreature].maxHitPoints = 40;
    NetMsg_PMAN(kCreature);
    const auto sent = SentOfType(Z4sys_pman);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(sent[0].bytes.size()), kMsgPManSize);
    Joiner();
    // Spoiled first, so that 33 can come only from the message.
    Monster[kCreature].hitPoints = 1;
    Receive(kHostId, sent[0].bytes);
    EXPECT_EQ(Monster[kCreature].hitPoints, 33);

    // A third player's state for the joiner's hero reaches the host and is refused.
    Host();
    gPCData[0].owner = kJoinerId;
    // The third player is entered in the table as being in the world, so it is a known peer whose
    // only shortcoming is that it does not own hero 0.
    gNetPlayerTable.playerId[2] = 0x3303;
    gNetPlayerTable.location[2] = PLOC_WORLD;
    NetMsg_PMAN(0);
    std::vector<uint8_t> state = SentOfType(Z4sys_pman).back().bytes;
    // The captured state holds other hit points than 7, so 7 remaining means it was not applied
    // and any other value means it was.
    Monster[0].hitPoints = 7;
    const int refusals = NetMsg_RefusalCount();
    Receive(0x3303, state);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(Monster[0].hitPoints, 7);
    Receive(kJoinerId, state);
    EXPECT_NE(Monster[0].hitPoints, 7) << "its owner is heard";
}

// The slot messages of a hero of the joiner, from the host: each applies only while the slot
// still holds the item it names. The corrections no machine sends today are handed to the
// dispatcher directly (the receive gate turns them away).
TEST_F(ItemMessages, SlotChangesApplyOnlyToTheItemTheyName) {
    // The first charged item in the table, or 0, in which case the charge step further down is
    // skipped.
    const int charged = [] {
        for (int id = 1; id <= gNumItems; ++id)
            if (Item_Def(id).itemClass == ITEMCLASS_CHARGED) return id;
        return 0;
    }();
    Joiner();
    PCRecord& pc = gPCData[0];
    pc.owner = kJoinerId;
    Item_InitInstance(kSword, &pc.inventory[5]);
    pc.inventory[5].condition = 10;
    // Plays the host as sender and takes the type from the message. Going straight to the
    // dispatcher leaves the handler's own checks as the ones under test.
    auto dispatch = [](const std::vector<uint8_t>& m) { ProcMsg_Dispatch(kHostId, ByteReader(m).i32(), m.data()); };

    // The words after the hero's row are the slot, the item expected in it, the field to change
    // and the new value. The value replaces the old one and is not added to it.
    dispatch(MsgBuilder(Z4sys_itemup, 0).i32(5).i32(kSword).i32(ITEMUP_COUNT).i32(4).bytes());
    EXPECT_EQ(pc.inventory[5].count, 4);
    dispatch(MsgBuilder(Z4sys_itemup, 0).i32(5).i32(kMail).i32(ITEMUP_COUNT).i32(9).bytes());
    EXPECT_EQ(pc.inventory[5].count, 4) << "another item: ignored";
    // The condition step runs only if the sword has a condition maximum in the loaded table.
    if (Item_Def(kSword).conditionMax != 0) {
        dispatch(MsgBuilder(Z4sys_itemup, 0).i32(5).i32(kSword).i32(ITEMUP_CONDITION).i32(77).bytes());
        EXPECT_EQ(pc.inventory[5].condition, 77);
    }
    // The words are the slot, the item expected there, the item to put in its place and the count.
    // A wrong expectation is passed over quietly, while values outside the tables count as
    // refusals.
    dispatch(MsgBuilder(Z4sys_i2item, 0).i32(5).i32(kMail).i32(kMail).i32(2).bytes());
    EXPECT_EQ(pc.inventory[5].itemId, kSword) << "not the expected item: ignored";
    dispatch(MsgBuilder(Z4sys_i2item, 0).i32(5).i32(kSword).i32(kMail).i32(2).bytes());
    EXPECT_EQ(pc.inventory[5].itemId, kMail);
    EXPECT_EQ(pc.inventory[5].count, 2);
    dispatch(MsgBuilder(Z4sys_pcmoney, 0).i32(777).bytes());
    EXPECT_EQ(pc.gold, 777);
    if (charged) {
        Item_InitInstance(charged, &pc.inventory[6]);
        // The first ten words are slots and the next ten their new counts, with the leading 2
        // saying how many pairs are used. Slot 6 at word 0 pairs with 3 at word 10, and slot 5 at
        // word 1 with 8 at word 11.
        std::vector<int32_t> pairs(20, 0);
        pairs[0] = 6;  // the charged item
        pairs[1] = 5;  // not charged: left alone
        pairs[10] = 3;
        pairs[11] = 8;
        MsgBuilder deprune(Z4sys_deprune, 0);
        deprune.i32(2);
        for (int32_t v : pairs) deprune.i32(v);
        dispatch(deprune.bytes());
        EXPECT_EQ(pc.inventory[6].count, 3);
        EXPECT_EQ(pc.inventory[5].count, 2);
    }
    // Slots, items and sums outside their tables are refused.
    for (const auto& bad : {MsgBuilder(Z4sys_itemup, 0).i32(405).i32(kMail).i32(ITEMUP_COUNT).i32(1).bytes(),
                            MsgBuilder(Z4sys_itemup, 0).i32(5).i32(kMail).i32(4).i32(1).bytes(),
                            MsgBuilder(Z4sys_i2item, 0).i32(5).i32(kMail).i32(30000).i32(1).bytes(),
                            MsgBuilder(Z4sys_pcmoney, 0).i32(-1).bytes(),
                            MsgBuilder(Z4sys_deprune, 0).i32(11).zeros(80).bytes()}) {
        // The 11 pairs announced by the last message are more than its ten places hold, although
        // its 80 bytes are the right length for 20 words.
        const int refusals = NetMsg_RefusalCount();
        dispatch(bad);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1) << ByteReader(bad).i32();
    }
    EXPECT_EQ(pc.inventory[5].itemId, kMail);
    EXPECT_EQ(pc.gold, 777);
}

TEST_F(ItemMessages, AMoverLetsGoOfARiderAndItsExtensionGoesWithTheLast) {
    constexpr int kMover = 20;
    gTerrObjExt[kMover] = NewObjectExt(kMover, OBJEXT_MOVER);
    // The riders sit in places 0 and 3 with a gap between, to show that letting one go empties its
    // place with 0 and does not move the other.
    gTerrObjExt[kMover]->mover.riders[0] = 21;
    gTerrObjExt[kMover]->mover.riders[3] = 22;
    NetMsg_DELOEXT(kMover, 21);
    ASSERT_NE(gTerrObjExt[kMover], nullptr);
    EXPECT_EQ(gTerrObjExt[kMover]->mover.riders[0], 0);
    EXPECT_EQ(gTerrObjExt[kMover]->mover.riders[3], 22);
    const auto sent = SentOfType(Z4sys_deloext);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dest, 0);
    Joiner();
    // The same call that worked for the host does nothing in a joiner's role, neither here nor on
    // the wire. Only a message from the host releases the rider.
    NetMsg_DELOEXT(kMover, 22);
    EXPECT_EQ(gTerrObjExt[kMover]->mover.riders[3], 22) << "a joiner leaves movers to the host";
    EXPECT_TRUE(NetSend_Captured().empty());
    Receive(kHostId, MsgBuilder(Z4sys_deloext, kMover).i32(22).bytes());
    EXPECT_EQ(gTerrObjExt[kMover], nullptr) << "no rider left";
}

}  // namespace

TEST(TorchLight, AHerosFourWordsAreStoredFromAMessageThisMachineHandsOnAndFromNoPeer) {
    SinglePlayer();
    // The table is global and this test has no fixture, so the rows are cleared by hand before any
    // check for 0.
    for (auto& row : gPCTorchLight)
        for (int32_t& word : row) word = 0;
    const MsgBuilder light = MsgBuilder(Z4sys_torchlight, 1).i32(5).i32(-6).i32(7).i32(8);
    ASSERT_EQ(light.bytes().size(), static_cast<size_t>(kMsgTorchLightSize));
    ProcMsg_RunLocal(Z4sys_torchlight, light.data());
    EXPECT_EQ(std::vector<int32_t>(gPCTorchLight[1], gPCTorchLight[1] + 4), (std::vector<int32_t>{5, -6, 7, 8}));
    EXPECT_EQ(gPCTorchLight[0][0], 0) << "only the named row";

    // A row outside the party is refused; out of the world nothing is stored.
    const int refusals = NetMsg_RefusalCount();
    // Party rows run from 0 to 7, so 8 is the first one outside. The unnamed builder lives until
    // the call ends, which keeps its data valid for the handler.
    ProcMsg_RunLocal(Z4sys_torchlight, MsgBuilder(Z4sys_torchlight, 8).i32(1).i32(1).i32(1).i32(1).data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    // Location 0 takes this machine out of the world. Row 2 is valid, so it is the location that
    // keeps the words from being stored.
    Multi_SetPlayerLocation(0);
    ProcMsg_RunLocal(Z4sys_torchlight, MsgBuilder(Z4sys_torchlight, 2).i32(9).i32(9).i32(9).i32(9).data());
    EXPECT_EQ(gPCTorchLight[2][0], 0);

    // No machine sends it: the gate drops it from every peer.
    Host();
    // The joiner is made the row's owner, so the gate's answer concerns the message type and not
    // whose hero it names.
    gPCData[2].owner = kJoinerId;
    const MsgBuilder sent = MsgBuilder(Z4sys_torchlight, 2).i32(9).i32(9).i32(9).i32(9);
    EXPECT_EQ(NetMsg_GateCheck(kJoinerId, Z4sys_torchlight, sent.data(), kMsgTorchLightSize), NetGateResult::WrongSide);
    NetMsg_Receive(kJoinerId, Z4sys_torchlight, sent.data(), kMsgTorchLightSize);
    EXPECT_EQ(gPCTorchLight[2][0], 0);
    gPCData[2].owner = 0;
    NetSend_StopCapture();
}
