// Items leaving creatures over flat terrain: attachments falling off where they hang, the
// loot of a dead creature going to its bag or the ground, and an NPC's flagged stock.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "objects/object_attach.h"
#include "objects/object_create.h"
#include "objects/object_defs.h"
#include "render/model_manager.h"
#include "script/npc_dialog_rec.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/byte_io.h"
#include "tests/net/net_roles.h"
#include "tests/objects/world_objects_fixture.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

constexpr float kBlock = 131072.0f;
// The halves put x at 1114112 and z at 1507328, midway between whole multiples of a block, so
// items dropped beside this point land well away from a block edge.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kRow = 9;
constexpr int kSword = 29;   // items with models
constexpr int kCandle = 26;  // a quest item: never counted down
constexpr int kMail = 27;

// The first item with a model that `wanted` accepts.
int FindItem(const std::function<bool(const ItemDef&)>& wanted) {
    // Ids start at 1 because an itemId of 0 marks an empty slot, so the -1 for no match can't be
    // mistaken for an item either. Callers assert a result above 0.
    for (int id = 1; id <= kMaxItemId; ++id)
        if (Item_Def(id).modelId > 0 && wanted(Item_Def(id))) return id;
    return -1;
}

ItemInstance Carried(int id, uint16_t flags = 0) {
    ItemInstance it{};
    it.itemId = static_cast<int16_t>(id);
    it.flags = flags;
    it.count = 1;
    return it;
}

// Items put into the world (each is kept in the terrain list).
int WorldItemsListed() {
    int n = 0;
    // Each record adds 0 or 1, and one that is not in use adds nothing even if its kind still says
    // item.
    for (int i = 0; i < gTerrObjList.count; ++i)
        n += (gTerrObjList.recs[i].flags & TOBJF_INUSE) && gTerrObjList.recs[i].kind == TOBJ_ITEM;
    return n;
}

class CreatureDrops : public ::testing::Test {
protected:
    // The world objects and the terrain are set up before the creature, whose model is loaded
    // through them. The count of kRow + 1 makes row 9 the last counted row, and the fixed seed
    // makes random draws repeat from run to run.
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        gRandSeed = 99;
        gMonsterCount = kRow + 1;
        MakeCreature();
    }
    void TearDown() override {
        FreeCreature();
        Terrain_Free();
    }

    // The creature of row kRow beside the viewer, a body with a model and nothing carried.
    void MakeCreature() {
        MonsterData& m = Monster[kRow];
        // Clearing the whole record also empties the carried slots and the loot, so a test can
        // call this again for a fresh creature. Free the old one first, or its object is lost with
        // the pointer.
        m = MonsterData{};
        m.inUse = 1;
        m.modelKind = 12;
        std::copy(kViewer, kViewer + 3, m.position);
        // Raised from the viewer's height of 0 so that whatever hangs on the body has room to
        // fall.
        m.position[1] = 300.0f;
        m.obj = GOBJ_New();
        m.obj->tag = OBJTAG_MONSTER + kRow;
        m.obj->model = LoadItemModel(187, m.obj->tag, 1.0f, 0);  // any model stands for the body
        ASSERT_NE(m.obj->model, nullptr);
    }
    void FreeCreature() {
        // Attachments go first, while the row still points to its object. Clearing the row last
        // leaves no pointer to the freed object.
        DetachAllItems(kRow);
        GOBJ_Free(Monster[kRow].obj);
        Monster[kRow] = MonsterData{};
    }
};

}  // namespace

TEST_F(CreatureDrops, AttachmentsFallOffWhereTheyHang) {
    const nettest::SavedRoles saved;
    nettest::Host();  // with a peer, so that the detachments are sent
    GOBJAttachSlot* arrow = ZEMAttachItem(kRow, kSword, ATTACH_BONE);
    ASSERT_NE(arrow, nullptr);
    arrow->object->timer = 15000;
    GOBJ* arrowObj = arrow->object;
    ASSERT_NE(ZEMAttachItem(kRow, kMail, 3), nullptr);
    const int mailSlot = FindAttachSlot(kRow, 3);

    // The stuck one is only counted down until its time is up.
    gFrameMs = 1000;
    // Fourteen frames of 1000 ms take 14000 from the 15000, leaving 1000; the fifteenth call below
    // uses that up and the item falls.
    for (int frame = 0; frame < 14; ++frame) DropExpiredAttachments(kRow);
    EXPECT_EQ(FindAttachSlot(kRow, ATTACH_BONE), 0);
    EXPECT_EQ(arrowObj->timer, 1000);
    DropExpiredAttachments(kRow);
    EXPECT_EQ(FindAttachSlot(kRow, ATTACH_BONE), -1);
    // The top four bits of the tag give the kind of object and the low sixteen its number in
    // gTerrObj. The attached object itself is retagged and moved there, not copied.
    EXPECT_EQ(arrowObj->tag & 0xF0000000, OBJTAG_ITEM);
    const int n = arrowObj->tag & 0xFFFF;
    EXPECT_EQ(gTerrObj[n], arrowObj);
    EXPECT_EQ(gTerrObjRecNo[n], kSword);
    EXPECT_FALSE(arrowObj->flags & GOBJF_RESTING) << "it falls";
    EXPECT_GE(arrowObj->base[1], 128.0f) << "not below the floor";
    EXPECT_NE(FindWorldItemList(n), -1);
    EXPECT_NE(TerrQuad_FindListObjectByIndex(TOBJ_ITEM, n), -1);
    {
        // One message for fifteen calls: the countdown sends nothing, only the fall does. The
        // reader advances with each value, so these checks must stay in the order the fields are
        // written.
        ASSERT_EQ(NetSend_Captured().size(), 1u) << "the detachment is sent";
        ByteReader sent(NetSend_Captured()[0].bytes);
        EXPECT_EQ(sent.i32(), Z4sys_detachitem);
        EXPECT_EQ(sent.i32(), gTerrObjCount);
        EXPECT_EQ(sent.i32(), kRow);
        EXPECT_EQ(sent.i32(), 0) << "the slot";
        EXPECT_EQ(sent.i32(), n);
        EXPECT_EQ(sent.i32(), kSword);
        // Passes over 24 bytes, the room of six 32-bit values, that this test does not check.
        sent.skip(24);
        EXPECT_EQ(sent.i32(), ATTACH_BONE);
    }
    EXPECT_EQ(FindAttachSlot(kRow, 3), mailSlot) << "a named point is not shaken off";

    // Dropped on purpose, resting where it hung.
    const int mail = DropAttachedItem(kRow, 3, 0);
    // The result is an index into gTerrObj, so 0 is a valid item and only a negative value means
    // failure.
    ASSERT_GE(mail, 0);
    EXPECT_EQ(gTerrObjRecNo[mail], kMail);
    EXPECT_TRUE(gTerrObj[mail]->flags & GOBJF_RESTING);
    EXPECT_EQ(gTerrObj[mail]->fallTimer, 0.0f);
    EXPECT_EQ(DropAttachedItem(kRow, 3, 0), -1) << "nothing left at that point";
    EXPECT_EQ(ZEMAttachToItem(kRow + 1, 0), -1) << "a row not in use";
}

TEST_F(CreatureDrops, LootGoesToTheBagOrTheGround) {
    const int missile = FindItem([](const ItemDef& d) { return (d.flags & ITEM_MISSILE) != 0; });
    ASSERT_GT(missile, 0);
    // `bagged` is the expected lootLeft and `onGround` the expected rise in listed world items.
    struct Case {
        const char* what;
        int kind;
        int carried;  // plain swords carried in slots 0..carried-1
        bool attached;
        int bagged, onGround;
    };
    // The bag holds ten. Nine swords and the candle just fit; with ten swords the candle and nine
    // swords fill it and the last sword lands on the ground.
    const Case cases[] = {
        {"a common creature bags what it carries", 12, 3, false, 3, 0},
        {"some kinds keep no bag", 53, 3, false, 0, 3},
        {"nine carried and one worn fill the bag", 12, 9, true, 10, 0},
        {"ten carried and one worn: one too many for the bag", 12, 10, true, 10, 1},
    };
    for (const Case& c : cases) {
        FreeCreature();
        MakeCreature();
        MonsterData& m = Monster[kRow];
        m.modelKind = static_cast<int16_t>(c.kind);
        for (int i = 0; i < c.carried; ++i) m.items[i] = Carried(kSword);
        // Never touched: an equipped item and one that never leaves its owner.
        if (c.carried < 9) {
            // In the cases with three swords these two take slots 3 and 4, right behind the loot.
            m.items[c.carried] = Carried(kSword, INST_EQUIPPED);
            m.items[c.carried + 1] = Carried(missile);
        }
        if (c.attached) {
            ASSERT_NE(ZEMAttachItem(kRow, kCandle, 3), nullptr);
        }
        // Items dropped by earlier cases stay in the world, since only the creature is rebuilt, so
        // each case compares against its own starting count.
        const int listedBefore = WorldItemsListed();
        DropCreatureLoot(0, kRow);
        EXPECT_EQ(m.lootLeft, c.bagged) << c.what;
        EXPECT_EQ(WorldItemsListed() - listedBefore, c.onGround) << c.what;
        for (int i = 0; i < c.carried; ++i) EXPECT_EQ(m.items[i].itemId, 0) << c.what << " slot " << i;
        if (c.carried < 9) {
            EXPECT_EQ(m.items[c.carried].itemId, kSword) << c.what;
            EXPECT_EQ(m.items[c.carried + 1].itemId, missile) << c.what;
        }
        if (c.attached) {
            EXPECT_EQ(m.loot[0], kCandle) << c.what << ": the worn item is taken first";
        }
    }
}

TEST_F(CreatureDrops, ANpcDropsOnlyItsFlaggedStock) {
    const int quest = FindItem([](const ItemDef& d) { return (d.flags & ITEM_QUEST) != 0; });
    ASSERT_GT(quest, 0);
    // One entry for each outcome: a plain quest item leaves, a sword stays because it is no quest
    // item, and a quest item flagged 0x40 stays as well.
    ItemInstance stock[3] = {Carried(quest), Carried(kSword), Carried(quest, 0x40)};
    int32_t prices[3] = {10, 20, 30};
    NPCDialogRec npc{};
    npc.storeCount = 3;
    npc.storeItems = stock;
    npc.storePrices = prices;
    MonsterData& m = Monster[kRow];
    m.npcNumber = 1;
    m.npc = &npc;
    m.items[4] = Carried(quest);
    m.items[5] = Carried(kMail);
    DropNPCItems(kRow);
    // The two are the unflagged quest item from the stock and the one carried in slot 4.
    EXPECT_EQ(WorldItemsListed(), 2);
    // A sold-out entry is zeroed in place together with its price. Nothing moves up, so the sword
    // keeps index 1 and its price of 20.
    EXPECT_EQ(stock[0].itemId, 0);
    EXPECT_EQ(prices[0], 0);
    EXPECT_EQ(stock[1].itemId, kSword);
    EXPECT_EQ(prices[1], 20);
    EXPECT_EQ(stock[2].itemId, quest) << "flagged to stay";
    EXPECT_EQ(m.items[4].itemId, 0);
    EXPECT_EQ(m.items[5].itemId, kMail);
    // The dialog record lives on this test's stack, and TearDown still works on the row after it
    // is gone, so the pointer must be cleared here.
    m.npc = nullptr;
}
