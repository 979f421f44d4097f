/*
 * Checks how a hero's record, its item slots and its screen mode travel between a host and a
 * joiner. One process plays both sides in turn: Host, Joiner and the other role calls switch the
 * local player and drop the messages captured so far, while the hero in gPCData stays the same
 * object. A test therefore sends under one role, keeps a copy of the captured message, switches
 * role, overwrites the hero with that side's values and feeds the copy to NetMsg_Receive. Fields
 * are given different values on the two sides, so each check tells whose value won.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/character_messages.h"
#include "net/inventory_messages.h"
#include "net/item_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/pc_update_record.h"
#include "net/review_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_defs.h"
#include "screens/modal_run.h"
#include "shell/byte_io.h"
#include "tests/objects/world_objects_fixture.h"
#include "tools/kit/datakit.h"

namespace {

using namespace nettest;

// The same index picks the hero in gPCData and its creature in Monster.
constexpr int kRow = 2;
constexpr int32_t kThirdId = 0x3303;  // a third player of the session

// The first item of `itemClass` whose flags hold `flags`, or 0.
int FindItem(int itemClass, uint32_t flags) {
    // The search starts at 1 because 0 is the answer for nothing found. Passing 0 as `flags`
    // accepts any item of the class, since masking with 0 gives 0.
    for (int id = 1; id <= gNumItems && id <= kMaxItemId; ++id)
        if (Item_Def(id).itemClass == itemClass && (Item_Def(id).flags & flags) == flags) return id;
    return 0;
}

// Gives each test a sound hero in row kRow and a creature row that is in use but has no world
// object. Tests that need a body, such as those of ZeroInvItem, add the object themselves.
class PCUpdate : public ::testing::Test {
protected:
    // The spell, item and stat tables are filled before the hero is made and its stats are
    // computed. The hero made here has sex 1, which the round trip test counts on when the host's
    // copy says 0.
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        SinglePlayer();
        PC_InitNewHero(&pc, "TRAVELLER", 3, 1, 2);
        PC_RecalcStats(&pc);
        Monster[kRow] = MonsterData{};
        Monster[kRow].inUse = 1;
    }
    // The attachments come off while the creature's object still exists, and the row is wiped
    // after the object is freed, so no pointer to it is left for the next test.
    void TearDown() override {
        if (Monster[kRow].obj) {
            DetachAllItems(kRow);
            GOBJ_Free(Monster[kRow].obj);
        }
        Monster[kRow] = MonsterData{};
        NetSend_StopCapture();
    }
    // The one message captured since the last clear.
    static NetSentMessage Only() {
        // A wrong count is reported without ending the test, so the empty case below returns a
        // blank message instead of reading past the end. The result is a copy and outlives the
        // next role change.
        EXPECT_EQ(NetSend_Captured().size(), 1u);
        return NetSend_Captured().empty() ? NetSentMessage{} : NetSend_Captured()[0];
    }
    // Delivers a captured message as if `sender` had sent it, by the receiving entry point whose
    // refusals NetMsg_RefusalCount counts.
    static void Receive(int32_t sender, const NetSentMessage& m) {
        NetMsg_Receive(sender, m.type, m.bytes.data(), static_cast<int32_t>(m.bytes.size()));
    }
    static const uint8_t* RecordOf(const NetSentMessage& m) { return m.bytes.data() + kNetMsgHeaderSize; }
    PCRecord& pc = gPCData[kRow];
};

// Packs a patterned hero, compares it range by range with the offset table, then unpacks it twice:
// once as another player's hero and once as the local player's own.
TEST_F(PCUpdate, PackAndUnpackCopyEveryRangeOfTheOffsetTable) {
    // A hero whose every byte differs from its neighbour's, then made sound again.
    auto* bytes = reinterpret_cast<uint8_t*>(&pc);
    // Neighbouring bytes differ by 7 modulo 256: byte 0 holds 1, byte 1 holds 8, byte 37 holds 4
    // (260 - 256). The pattern repeats after 256 bytes, so a range copied from a slightly wrong
    // offset does not match.
    for (int i = 0; i < kPCRecordHeadSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    PCRecord sound;
    PC_InitNewHero(&sound, "PATTERN", 5, 0, 3);
    // The pattern would leave senseless attributes and a senseless name, so these are put right
    // before `source` is taken as the reference.
    for (int i = 0; i < 6; ++i) pc.attributes[i][0] = pc.attributes[i][1] = sound.attributes[i][0];
    std::memcpy(pc.name, sound.name, sizeof pc.name);
    // A negative value tells the two ways of widening apart: -5 is 0xFFFB in 16 bits, which would
    // read as 65531 if it were extended with zeros.
    pc.creationValue = -5;
    const PCRecord source = pc;

    static PCUpdateRecord rec;
    NetMsg_PackPCUpdate(&rec, source, 0x4444);
    ByteReader head(rec.bytes, 4);
    EXPECT_EQ(head.i32(), 0x4444) << "the owner id";
    const auto* src = reinterpret_cast<const uint8_t*>(&source);
    // Both fields are four bytes wide and lie outside the table, so counting starts at 8. A range
    // added, dropped or resized without the record size following makes the total differ.
    int covered = 4 + 4;  // the owner id and the sign-extended value
    for (const PCUpdateRange& r : kPCUpdateRanges) {
        SCOPED_TRACE(r.at);
        EXPECT_EQ(std::memcmp(rec.bytes + r.at, src + r.from, r.length), 0);
        covered += r.length;
    }
    EXPECT_EQ(covered, kPCUpdateRecordSize) << "the ranges fill the record";
    ByteReader creation(rec.bytes + PCU_CREATION, 4);
    EXPECT_EQ(creation.i32(), -5) << "the 16-bit value goes sign-extended";

    // Back into another hero of another player: every range arrives, sex, race and class too.
    static PCRecord back;
    // Starting from zero lets the check of `owner` below show that unpacking leaves that word
    // alone.
    std::memset(&back, 0, sizeof back);
    NetMsg_UnpackPCUpdate(&back, rec);
    const auto* dst = reinterpret_cast<const uint8_t*>(&back);
    for (const PCUpdateRange& r : kPCUpdateRanges) {
        SCOPED_TRACE(r.at);
        if (r.from == offsetof(PCRecord, inventoryMark)) continue;  // the unpack marks the inventory changed
        EXPECT_EQ(std::memcmp(dst + r.from, src + r.from, r.length), 0);
    }
    EXPECT_EQ(back.creationValue, -5);
    EXPECT_EQ(back.inventoryMark, 0.0f);
    EXPECT_EQ(back.owner, 0) << "the owner word is not the record's to set";

    // The owner's own machine keeps its own sex, race and class bytes.
    gNetState.localPlayerId = 0x4444;
    back.sex = 0;
    back.race = 1;
    back.classBytes[0] = 4;
    // The same record is unpacked again, but its owner id 0x4444 is now the local player. The
    // three bytes set above survive, while gold still arrives.
    NetMsg_UnpackPCUpdate(&back, rec);
    EXPECT_EQ(back.sex, 0);
    EXPECT_EQ(back.race, 1);
    EXPECT_EQ(back.classBytes[0], 4);
    EXPECT_EQ(back.gold, source.gold);
}

// Follows one update from joiner to host and back. The host takes the owner's gold and experience
// but keeps its own health, life state, statuses and poison timer, then sends out the merged
// record, which the joiner adopts except for sex, race and class.
TEST_F(PCUpdate, AJoinersUpdateComesBackWithTheHostsStateAndHealth) {
    // The joiner's hero as the joiner has it.
    Joiner();
    pc.owner = kJoinerId;
    pc.gold = 500;
    pc.hitPoints = 25;
    pc.experience = 1234;
    NetMsg_PCUPDATE(kRow, kHostId);
    const NetSentMessage toHost = Only();
    EXPECT_EQ(toHost.dest, kHostId);
    ASSERT_EQ(static_cast<int32_t>(toHost.bytes.size()), kMsgPCUpdateSize);

    // The host's copy: its own health, state and statuses, and stale other values.
    Host();
    // This is the same object the joiner just sent, so the host's differing values are written
    // over it: 100 gold against 500 in the message, 20 hit points against 25.
    pc.gold = 100;
    pc.hitPoints = 20;
    pc.lifeState = 1;
    pc.statuses[3] = 9;
    pc.poisonTimer = 700;
    pc.sex = 0;
    Receive(kJoinerId, toHost);
    EXPECT_EQ(pc.gold, 500) << "the owner's values are taken";
    EXPECT_EQ(pc.experience, 1234);
    EXPECT_EQ(pc.sex, 1) << "another player's hero: its sex comes with it";
    EXPECT_EQ(pc.hitPoints, 20) << "the host keeps its health";
    EXPECT_EQ(pc.lifeState, 1);
    EXPECT_EQ(pc.statuses[3], 9);
    EXPECT_EQ(pc.poisonTimer, 700);
    const NetSentMessage toAll = Only();
    EXPECT_EQ(toAll.dest, 0) << "the merged record goes to everyone";
    EXPECT_EQ(toAll.type, Z4sys_pcupdate);

    // Back on the joiner: the host's state and health, its own sex, race and class.
    Joiner();
    pc.owner = kJoinerId;
    // The hero is set back to differ from the merged record. Hit points must then fall from 25 to
    // 20, while race 6 and class byte 4 must stay.
    pc.hitPoints = 25;
    pc.lifeState = 0;
    pc.sex = 0;
    pc.race = 6;
    pc.classBytes[0] = 4;
    Receive(kHostId, toAll);
    EXPECT_EQ(pc.hitPoints, 20);
    EXPECT_EQ(pc.lifeState, 1);
    EXPECT_EQ(pc.statuses[3], 9);
    EXPECT_EQ(pc.sex, 0);
    EXPECT_EQ(pc.race, 6);
    EXPECT_EQ(pc.classBytes[0], 4);
    EXPECT_TRUE(NetSend_Captured().empty()) << "a joiner sends nothing on";
}

// An update the host addresses to itself is merged on the spot and goes out with destination 0.
// Merging a hero with itself must leave 17 hit points and 42 gold as they were.
TEST_F(PCUpdate, TheHostsOwnUpdateIsMergedWithItselfAndSentToAll) {
    Host();
    pc.owner = kHostId;
    pc.hitPoints = 17;
    pc.gold = 42;
    NetSend_ClearCaptured();
    NetMsg_PCUPDATE(kRow, kHostId);
    const NetSentMessage m = Only();
    EXPECT_EQ(m.dest, 0);
    ByteReader r(m.bytes);
    EXPECT_EQ(r.i32(), Z4sys_pcupdate);
    EXPECT_EQ(r.i32(), kRow);
    EXPECT_EQ(r.i32(), kHostId) << "the owner id";
    EXPECT_EQ(pc.hitPoints, 17);
    EXPECT_EQ(pc.gold, 42);
    // Alone, or in single player, nothing is sent and nothing handled.
    for (auto role : {LoneHost, SinglePlayer}) {
        // The role call also drops the message captured above; without that the check for an empty
        // capture would fail.
        role();
        NetMsg_PCUPDATE(kRow, gNetState.localPlayerId);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
}

TEST_F(PCUpdate, AHeroWithoutACreatureChangesOnlyInItsRecord) {
    Joiner();
    pc.owner = kJoinerId;
    pc.gold = 321;
    NetMsg_PCUPDATE(kRow, kHostId);
    const NetSentMessage m = Only();
    Host();
    // A zeroed row has inUse 0, which marks it as free.
    Monster[kRow] = MonsterData{};
    Monster[kRow].hitPoints = -7;  // a mark: the free row is not written
    Receive(kJoinerId, m);
    EXPECT_EQ(pc.gold, 321);
    EXPECT_EQ(Monster[kRow].hitPoints, -7);
    EXPECT_EQ(Only().dest, 0) << "the merged record still goes to everyone";
}

TEST_F(PCUpdate, AnUpdateThatMakesNoSoundHeroIsRefusedWhole) {
    Joiner();
    pc.owner = kJoinerId;
    pc.gold = 500;
    NetMsg_PCUPDATE(kRow, kHostId);
    NetSentMessage m = Only();
    // An item id beyond the item table in the first inventory slot.
    const int at = kNetMsgHeaderSize + PCU_INVENTORY;
    // The two bytes are stored low byte first and make 0x7FFF, item id 32767.
    m.bytes[at] = 0xFF;
    m.bytes[at + 1] = 0x7F;
    Host();
    pc.gold = 100;
    const int refusals = NetMsg_RefusalCount();
    Receive(kJoinerId, m);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    // The gold in the message was valid, yet it is not taken either: one bad item refuses the
    // update before anything is written or passed on.
    EXPECT_EQ(pc.gold, 100);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// A third player speaks for a hero of the joiner: the host takes none of it.
TEST_F(PCUpdate, MessagesAboutAHeroFromAnotherPlayerAreRefused) {
    Joiner();
    pc.owner = kJoinerId;
    NetMsg_PCUPDATE(kRow, kHostId);
    const NetSentMessage update = Only();
    const int slotItem = FindItem(ITEMCLASS_POTION, 0);
    ASSERT_GT(slotItem, 0);
    // The slot holds a real item with count 3, so the forged count of 99, or an emptied slot,
    // would change the record if it were accepted.
    pc.inventory[5].itemId = static_cast<int16_t>(slotItem);
    pc.inventory[5].count = 3;
    struct Case {
        const char* what;
        std::vector<uint8_t> msg;
    };
    ItemInstance item{};
    item.itemId = static_cast<int16_t>(slotItem);
    item.count = 99;
    // The message carries the slot number and then the raw bytes of an ItemInstance, which are
    // appended by hand below.
    MsgBuilder pcitem(Z4sys_pcitem, kRow);
    pcitem.i32(5);
    const auto* itemBytes = reinterpret_cast<const uint8_t*>(&item);
    std::vector<uint8_t> pcitemBytes = pcitem.bytes();
    pcitemBytes.insert(pcitemBytes.end(), itemBytes, itemBytes + sizeof item);
    const Case cases[] = {
        {"update", update.bytes},
        {"slot", pcitemBytes},
        {"emptied slot", MsgBuilder(Z4sys_zeroinvitem, kRow).i32(5).bytes()},
        {"slot count", MsgBuilder(Z4sys_itemup, kRow).i32(5).i32(slotItem).i32(ITEMUP_COUNT).i32(50).bytes()},
        {"gold", MsgBuilder(Z4sys_pcgold, kRow).i32(1000000).bytes()},
        {"weapon", MsgBuilder(Z4sys_swapweap, kRow).i32(0).i32(-1).i32(-1).bytes()},
        {"screen", MsgBuilder(Z4sys_review, kRow).i32(REVIEW_ENTER).bytes()},
    };
    Host();
    // The third player is entered in the player table as present in the world, so the refusals
    // cannot be put down to an unlisted sender.
    gNetPlayerTable.playerId[2] = kThirdId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
    static PCRecord before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        before = pc;
        const uint8_t screenMode = gPCScreenMode[kRow];
        const int refusals = NetMsg_RefusalCount();
        NetSend_ClearCaptured();
        // The type is read from the first word of the message, so each case needs nothing but its
        // bytes.
        NetMsg_Receive(kThirdId, ByteReader(c.msg).i32(), c.msg.data(), static_cast<int32_t>(c.msg.size()));
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(std::memcmp(&before, &pc, sizeof pc), 0) << "the hero is unchanged";
        EXPECT_EQ(gPCScreenMode[kRow], screenMode);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    // The owner itself is heard.
    NetMsg_Receive(kJoinerId, Z4sys_pcgold, cases[4].msg.data(), static_cast<int32_t>(cases[4].msg.size()));
    // The gold message carries an amount to add, not a new total. It is picked as cases[4], so the
    // order of the table above matters here.
    EXPECT_EQ(pc.gold, before.gold + 1000000);
}

// Emptying a slot of party row kRow whose body carries attachments at keys 1, 3 and 15.
class ZeroInvItem : public PCUpdate {
protected:
    void SetUp() override {
        PCUpdate::SetUp();
        // The card and the model manager open once: the cases below set the fixture up again.
        static bool prepared = false;
        if (!prepared) {
            // A failure here returns from SetUp before `prepared` is set, so the next SetUp tries
            // again.
            ASSERT_NO_FATAL_FAILURE(vxtest::PrepareWorldObjects());
            prepared = true;
        }
        Monster[kRow].obj = GOBJ_New();
        Monster[kRow].obj->tag = OBJTAG_MONSTER + kRow;
        Monster[kRow].obj->model = LoadItemModel(187, Monster[kRow].obj->tag, 1.0f, 0);  // any model will do
        ASSERT_NE(Monster[kRow].obj->model, nullptr);
        for (int key : {1, 3, 15}) {
            GOBJ* o = GOBJ_New();
            o->tag = OBJTAG_ATTACH;
            ASSERT_GE(AttachObjectToCreature(kRow, o, key), 0);
        }
    }
    bool Attached(int key) const { return FindAttachSlot(kRow, key) >= 0; }
};

// Each case empties slot 132 and looks at what else changed. References to the slot are cleared
// whether or not the item was worn; the stats are recomputed and an attachment is removed just for
// a worn item.
TEST_F(ZeroInvItem, AnEquippedShieldLeavesItsKeyByModelAndAnUnequippedItemOnlyItsWeaponSlots) {
    const int shield = FindItem(ITEMCLASS_SHIELD, ITEM_VISIBLE);
    const int class16 = FindItem(ITEMCLASS_USABLE16, ITEM_VISIBLE);
    ASSERT_GT(shield, 0);
    struct Case {
        const char* what;
        int item;
        bool equipped;
        int16_t model;
        int removedKey;  // -1: every attachment stays
    };
    // A worn shield frees key 3 on model 1 and key 15 on model 4, and a worn item of class 16
    // frees key 1. An item that is not worn frees none.
    const Case cases[] = {
        {"a shield on model 1", shield, true, 1, 3},
        {"a shield on another model", shield, true, 4, 15},
        {"a shield not worn", shield, false, 1, -1},
        {"a worn item of class 16", class16, true, 1, class16 ? 1 : -1},
    };
    constexpr int kSlot = 132;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FindItem gives 0 when no visible item of class 16 exists; that case is then skipped
        // rather than failed.
        if (c.item == 0) continue;
        // The case before may have removed an attachment, so the fixture is rebuilt by hand. The
        // calls still pair up: this TearDown ends the previous SetUp, and the framework's own ends
        // the last one.
        TearDown();
        SetUp();
        Host();
        pc.owner = kJoinerId;  // the host speaks for every hero
        pc.modelKind = c.model;
        Item_InitInstance(c.item, &pc.inventory[kSlot]);
        if (c.equipped) pc.inventory[kSlot].flags |= INST_EQUIPPED;
        pc.shieldArmour = 12;
        // 999 here and 77 below are values that recomputing would not give, so their survival
        // shows the step was not run.
        pc.maxHitPoints = 999;  // anything recomputed shows
        pc.weaponSlots[1] = 77;
        // Three kinds of reference point at the slot being emptied, and each must read -1
        // afterwards.
        pc.slotRefs[2] = kSlot;
        pc.slotRefs813[5] = kSlot;
        pc.shieldSlot = kSlot;
        NetSend_ClearCaptured();
        NetMsg_ZEROINVITEM(kRow, kSlot);

        EXPECT_EQ(pc.inventory[kSlot].itemId, 0);
        EXPECT_FALSE(pc.inventory[kSlot].flags & INST_EQUIPPED);
        EXPECT_NE(pc.weaponSlots[1], 77) << "the weapon slots are rebuilt";
        EXPECT_EQ(pc.slotRefs[2], -1);
        EXPECT_EQ(pc.slotRefs813[5], -1);
        EXPECT_EQ(pc.shieldSlot, -1);
        // With removedKey 3, keys 1 and 15 must still be attached and 3 must not. With -1 no key
        // matches, so all three must remain.
        for (int key : {1, 3, 15}) EXPECT_EQ(Attached(key), key != c.removedKey) << key;
        if (c.equipped) {
            EXPECT_NE(pc.maxHitPoints, 999) << "recomputed";
            EXPECT_EQ(Monster[kRow].combatValues[3], pc.shieldArmour);
        } else {
            EXPECT_EQ(pc.maxHitPoints, 999) << "nothing beyond the weapon slots";
            EXPECT_EQ(pc.shieldArmour, 12);
        }
        const NetSentMessage m = Only();
        EXPECT_EQ(m.dest, 0);
        EXPECT_EQ(ByteReader(m.bytes).i32(), Z4sys_zeroinvitem);
    }
}

// The host's message about a third player's hero empties the slot in the joiner's record but
// leaves the body untouched.
TEST_F(ZeroInvItem, AJoinerEmptiesAnotherPlayersSlotButLeavesItsLooksToItsOwner) {
    const int shield = FindItem(ITEMCLASS_SHIELD, ITEM_VISIBLE);
    ASSERT_GT(shield, 0);
    Joiner();
    pc.owner = kThirdId;
    // Model 1 with a worn shield is the setup that freed key 3 in the test above, so key 3 staying
    // attached is due to the role.
    pc.modelKind = 1;
    Item_InitInstance(shield, &pc.inventory[132]);
    pc.inventory[132].flags |= INST_EQUIPPED;
    const std::vector<uint8_t> msg = MsgBuilder(Z4sys_zeroinvitem, kRow).i32(132).bytes();
    NetMsg_Receive(kHostId, Z4sys_zeroinvitem, msg.data(), static_cast<int32_t>(msg.size()));
    EXPECT_EQ(pc.inventory[132].itemId, 0);
    EXPECT_TRUE(Attached(3)) << "only a machine that speaks for the hero changes its body";
    // Valid slots run from 0 to 404, so -1 and 405 sit just outside either end.
    for (int32_t slot : {-1, 405, 100000}) {
        const std::vector<uint8_t> bad = MsgBuilder(Z4sys_zeroinvitem, kRow).i32(slot).bytes();
        const int refusals = NetMsg_RefusalCount();
        NetMsg_Receive(kHostId, Z4sys_zeroinvitem, bad.data(), static_cast<int32_t>(bad.size()));
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1) << slot;
    }
}

// The owner asks with REVIEW_ENTER, which it also records as its own mode. The host moves the row
// to mode 2 and answers the owner alone, and the owner ends at mode 2 after receiving that answer.
TEST_F(PCUpdate, TheScreenModeHandshakeAnswersTheOwner) {
    Joiner();
    pc.owner = kJoinerId;
    NetMsg_REVIEW(kHostId, kRow, REVIEW_ENTER);
    EXPECT_EQ(gPCScreenMode[kRow], REVIEW_ENTER);
    const NetSentMessage ask = Only();
    Host();
    Receive(kJoinerId, ask);
    EXPECT_EQ(gPCScreenMode[kRow], 2);
    const NetSentMessage answer = Only();
    EXPECT_EQ(answer.dest, kJoinerId);
    Joiner();
    Receive(kHostId, answer);
    EXPECT_EQ(gPCScreenMode[kRow], 2);
}

}  // namespace
