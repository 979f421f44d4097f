// World items, containers and traps over flat terrain: drops fall and rest, countdowns end
// in the item's removal, containers spill their treasure, trapped chests spring.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_anims.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "tests/net/net_roles.h"
#include "net/object_use_messages.h"
#include "net/inventory_messages.h"
#include "objects/falling_objects.h"
#include "objects/label_object_services.h"
#include "objects/object_create.h"
#include "objects/object_use.h"
#include "objects/scene_traps.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/terrain_writer.h"
#include "tools/kit/trap_files.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

using vxtest::DebugLogText;

namespace {

constexpr float kBlock = 131072.0f;
// The viewer stands in the middle of a block, so drops a few thousand units away stay well clear
// of its edges. 8.5 * 131072 = 1114112 is still a whole number that a float holds exactly.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};

// The tests place objects around kViewer on ground at height 0, so expected heights can be written
// as plain sums.
class WorldItems : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        // The seed is set after the loading, so random draws made while loading cannot shift the
        // results of the tests.
        gRandSeed = 4242;
        // One party member in use, standing at the viewer.
        gPartyList[0] = 0;
        Monster[0].inUse = 1;
        // Item removal depends on how near a party member is, so the creature's position has to be
        // set and not just its in-use mark.
        std::copy(kViewer, kViewer + 3, Monster[0].position);
    }
    void TearDown() override { Terrain_Free(); }

    // Counts the items as the terrain knows them, which lets the tests check that this list keeps
    // step with the object table. Records not in use are skipped, since the list can have gaps.
    int ItemsListedInTerrain() {
        int n = 0;
        for (int i = 0; i < gTerrObjList.count; ++i)
            n += (gTerrObjList.recs[i].flags & TOBJF_INUSE) && gTerrObjList.recs[i].kind == TOBJ_ITEM;
        return n;
    }
};

}  // namespace

TEST_F(WorldItems, ADroppedItemFallsAndRests) {
    const int n = DropItemAt(29, kViewer, 1, nullptr);  // a long sword
    ASSERT_GE(n, 0);
    GOBJ* o = gTerrObj[n];
    // The drop lifts the given point by 256, and the ground here is at 0.
    EXPECT_EQ(o->base[1], 256.0f) << "spread 1 puts it exactly at the lifted point";
    EXPECT_EQ(o->base[0], kViewer[0]);
    EXPECT_FALSE(o->flags & GOBJF_RESTING);
    EXPECT_NE(FindWorldItemList(n), -1);
    EXPECT_EQ(ItemsListedInTerrain(), 1);
    gFrameMs = 50;
    gFrameSec = 0.05f;
    // 200 frames of 50 ms are ten seconds, ample time for a fall of 256 units.
    for (int frame = 0; frame < 200; ++frame) UpdateFallingItems();
    EXPECT_NEAR(o->base[1], 0.0f, 2.0f) << "on the ground";
    // At rest: a further pass leaves it where it lies.
    const float y = o->base[1];
    UpdateFallingItems();
    EXPECT_EQ(o->base[1], y);
    // A timer left running would make the item start falling again on a later pass.
    EXPECT_EQ(o->fallTimer, 0.0f);
}

TEST_F(WorldItems, CountdownsEndInRemovalWhenNobodyIsNear) {
    const float near[3] = {kViewer[0] + 1000.0f, 0.0f, kViewer[2]};
    const float far[3] = {kViewer[0] + 30000.0f, 0.0f, kViewer[2]};
    const int kept = DropItemAt(29, near, 1, nullptr);
    const int gone = DropItemAt(27, far, 1, nullptr);
    // This item lies beside the party like the first one; the mark is the only thing that sets it
    // apart.
    const int marked = DropItemAt(29, near, 1, nullptr);
    ASSERT_TRUE(kept >= 0 && gone >= 0 && marked >= 0);
    gTerrObj[marked]->flags |= GOBJF_MARKED;
    // One second is enough for the far item to go, since nobody is near it, but not for the marked
    // item's countdown.
    gFrameMs = 1000;
    UpdateWorldItemList(kWorldItemSlots);
    EXPECT_EQ(gTerrObj[gone], nullptr) << "no party member within reach";
    EXPECT_EQ(FindWorldItemList(gone), -1);
    EXPECT_NE(gTerrObj[kept], nullptr);
    EXPECT_NE(gTerrObj[marked], nullptr) << "its countdown still runs";
    // After the countdown the marked item goes at once; the other stays while the party is beside it.
    gFrameMs = 60000;
    UpdateWorldItemList(kWorldItemSlots);
    EXPECT_EQ(gTerrObj[marked], nullptr);
    EXPECT_NE(gTerrObj[kept], nullptr);
    // The item lies 1000 units along x from the starting place, so a move of 5000 leaves the party
    // 4000 away, which is out of reach.
    Monster[0].position[0] += 5000.0f;
    UpdateWorldItemList(kWorldItemSlots);
    EXPECT_EQ(gTerrObj[kept], nullptr);
    EXPECT_EQ(ItemsListedInTerrain(), 0) << "removed items leave the terrain list";
    int cell = 0;
    // An item still linked in any cell of the grid would leave a non-null head there.
    for (GOBJ* head : gOListHead) cell += head != nullptr;
    EXPECT_EQ(cell, 0) << "and the object grid";
}

TEST_F(WorldItems, BashingTheBarrelSpillsItsItemsOnce) {
    const float at[3] = {kViewer[0] + 3000.0f, 0.0f, kViewer[2]}, angles[3] = {0, 0, 0};
    const int barrel = CreatePROPObject(kit::kDemoBarrelProp, at, angles, 1);
    ASSERT_GE(barrel, 0);
    // Taken after the barrel exists, so whatever lies from this index on was created by the
    // bashing.
    const int before = gTerrObjCount;
    const nettest::SavedRoles saved;
    nettest::Host();  // with a peer, so that the announcements are sent
    gPCData[0].owner = nettest::kHostId;
    UseContainerObject(0, gTerrObj[barrel]->tag, kit::kDemoBarrelTable);
    EXPECT_TRUE(gTerrObj[barrel]->flags & GOBJF_OPENED);
    int spilled = 0;
    for (int i = before; i < gTerrObjCount; ++i) {
        // Slots can be empty, and the tag is tested by its item bit because the low part differs
        // for each object.
        if (!gTerrObj[i] || !(gTerrObj[i]->tag & OBJTAG_ITEM)) continue;
        ++spilled;
        // Each spilled item carries the tag of the container it came from.
        EXPECT_EQ(gTerrObj[i]->owner, gTerrObj[barrel]->tag);
        EXPECT_TRUE(gTerrObjRecNo[i] == 26 || gTerrObjRecNo[i] == 27 || gTerrObjRecNo[i] == 29);
        EXPECT_TRUE(gTerrObj[i]->flags & GOBJF_IMPULSE) << "thrown out";
    }
    EXPECT_GE(spilled, 2) << "two candles at least";
    EXPECT_EQ(ItemsListedInTerrain(), spilled);
    int announced = 0;
    // Only messages with destination 0 are counted; each spilled item must be announced exactly
    // once.
    for (const NetSentMessage& m : NetSend_Captured()) announced += m.type == Z4sys_newitem && m.dest == 0;
    EXPECT_EQ(announced, spilled);
    const int after = gTerrObjCount;
    // The opened flag set by the first use is what keeps the second from spilling the treasure
    // again.
    UseContainerObject(0, gTerrObj[barrel]->tag, kit::kDemoBarrelTable);
    EXPECT_EQ(gTerrObjCount, after) << "an opened container is not bashed open again";
}

TEST_F(WorldItems, AChestStandsClosedAndItsLidOpensThroughItsPoses) {
    const float at[3] = {kViewer[0] + 2500.0f, 0.0f, kViewer[2]}, angles[3] = {0, 0, 0};
    const int chest = CreatePROPObject(kit::kDemoChestProp, at, angles, 1);
    ASSERT_GE(chest, 0);
    ZEMModel* model = gTerrObj[chest]->model;
    ASSERT_NE(model, nullptr);
    // UseContainerObject switches the model between these slots, so the model must have them
    // before the lid is tried.
    for (int slot : {100, 101, 102}) EXPECT_TRUE(CheckZEMModelAnimation(model, slot)) << slot;
    EXPECT_EQ(GetBaseAnimSlot(model), 100) << "it stands closed";
    UseContainerObject(0, gTerrObj[chest]->tag, kit::kDemoChestTable);
    EXPECT_EQ(GetBaseAnimSlot(model), 101) << "its lid opens";
    // The log is printed on failure, so the complaint about the animation can be read at once.
    EXPECT_EQ(DebugLogText().find("SETZEMANIM"), std::string::npos) << DebugLogText();
}

TEST_F(WorldItems, TrappedChestSpringsAndADisarmedOneOpens) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "SCENEDATA/Z4TRAP00.DAT", kit::TrapFileBytes(kit::DemoTraps(0)), &error));
    LoadSceneTraps();
    // The test stands only the first two chests; the record of the third has no object here.
    ASSERT_EQ(gSceneTraps.count, 3) << "the two chests by the entry and the locked chest";
    const float angles[3] = {0, 0, 0};
    const float plainAt[3] = {kViewer[0] + 2500.0f, 0.0f, kViewer[2]};
    const float trappedAt[3] = {kViewer[0] - 2500.0f, 0.0f, kViewer[2]};
    const int plain = CreatePROPObject(kit::kDemoChestProp, plainAt, angles, 1);
    const int trapped = CreatePROPObject(kit::kDemoChestProp, trappedAt, angles, 1);
    ASSERT_TRUE(plain >= 0 && trapped >= 0);
    // Trap records name their objects by world tag, and this table turns a world tag into an
    // object tag. The chests are made by hand here, so the link must be entered before any trap is
    // used.
    gOBJTag[kit::kDemoChestTag] = gTerrObj[plain]->tag;
    gOBJTag[kit::kDemoTrappedChestTag] = gTerrObj[trapped]->tag;
    int result = 0, level = 0, gaveUp = 0;
    // The plain chest opens through its trap record: its items come out, then its trap is done.
    const int before = gTerrObjCount;
    // -2 reports that the object was opened through its trap record, -1 that no active trap was
    // found on it.
    EXPECT_EQ(UseTrappedObject(0, gTerrObj[plain]->tag, 0, &result, &level, &gaveUp), -2);
    EXPECT_GT(gTerrObjCount, before);
    EXPECT_EQ(gSceneTraps.trap[0]->state, TRAP_DONE);
    EXPECT_EQ(UseTrappedObject(0, gTerrObj[plain]->tag, 0, &result, &level, &gaveUp), -1) << "no longer trapped";
    // Inspecting the trapped chest springs it: its one kind is chosen and the character faces
    // it (the request and its answer run here in single player).
    gPCData[0].owner = gNetState.localPlayerId;
    // The owner is set to the local player first, so the request is answered on this machine and
    // the prompt can be read on the next lines.
    NetMsg_INSPECT(0, gTerrObj[trapped]->tag);
    EXPECT_EQ(gSceneTraps.trap[1]->state, TRAP_SPRUNG);
    EXPECT_EQ(gSceneTraps.trap[1]->chosen, 3);
    const PCTrapPrompt& prompt = gPCTrapPrompt[0];
    EXPECT_EQ(prompt.active, 1);
    EXPECT_EQ(prompt.kind, 3);
    EXPECT_EQ(prompt.level, 2);
    EXPECT_EQ(prompt.object, gTerrObj[trapped]->tag);
    EXPECT_EQ(gPCBusy[0], 0);
    // Triggering fires its effect at the character; disarming ends it without one.
    EXPECT_EQ(TrapAction(0, gTerrObj[trapped]->tag, 0, 3), 0);
    // The trap stays sprung after triggering, which is why it can still be disarmed below.
    EXPECT_EQ(gSceneTraps.trap[1]->state, TRAP_SPRUNG);
    const int afterTrigger = gTerrObjCount;
    // Disarming trains the two trap skills the character knows.
    for (int skill : {28, 30}) gPCData[0].skills[skill] = PCSkill{1, 0};
    EXPECT_EQ(DisarmTrap(0, gTerrObj[trapped]->tag, 1), 1);
    EXPECT_EQ(gSceneTraps.trap[1]->state, TRAP_DONE);
    EXPECT_EQ(gSceneTraps.trap[1]->kindSet, 0);
    EXPECT_GT(gTerrObjCount, afterTrigger) << "the disarmed chest opens";
    // Its treasure is what a hero fights with: potions, scrolls and the charged staff.
    std::multiset<int> spilled;
    // Counting from afterTrigger keeps the plain chest's items out. A multiset is needed because
    // item 60 comes twice.
    for (int i = afterTrigger; i < gTerrObjCount; ++i)
        if (gTerrObj[i]) spilled.insert(gTerrObjRecNo[i]);
    EXPECT_EQ(spilled, (std::multiset<int>{60, 60, 69, 301, 708, 717}));
    for (int skill : {28, 30}) {
        const PCSkill& trained = gPCData[0].skills[skill];
        EXPECT_TRUE(trained.level > 1 || trained.practice > 0) << skill;
    }
    // The hit points are noted before the last use, so that an effect going off after all would be
    // noticed.
    const int16_t hitPoints = Monster[0].hitPoints;
    EXPECT_EQ(UseTrappedObject(0, gTerrObj[trapped]->tag, 5, &result, &level, &gaveUp), -1);
    EXPECT_EQ(gSceneTraps.trap[1]->state, TRAP_DONE) << "a disarmed trap does not fire";
    EXPECT_EQ(Monster[0].hitPoints, hitPoints);
    // The trap table is global, so it is emptied before another test looks at it.
    FreeSceneTraps();
}

TEST(TrapRules, AWorldTagPastTheTagTableNamesNoObject) {
    // World tags below 100000 are tag indices as they stand; one past the table matches nothing.
    TrapRecord t[2]{};
    t[0].worldTag = 5;
    // Reading the tag table at this index would run past its end, so the search must check the
    // range before looking up the object.
    t[1].worldTag = MAX_WORLDTAGS + 5137;
    for (TrapRecord& r : t) {
        r.state = TRAP_SPRUNG;
        r.kindSet = 1;
    }
    // The table points at records on this function's stack, so the count has to return to 0 before
    // they go out of scope.
    gSceneTraps.trap[0] = &t[0];
    gSceneTraps.trap[1] = &t[1];
    gSceneTraps.count = 2;
    const int32_t tag = OBJTAG_PROP + 20;
    gOBJTag[5] = tag;
    // Action 2 gives up: it returns 2 and sets the failure count to -1. The record with the tag
    // out of range is passed over and stays untouched.
    EXPECT_EQ(TrapAction(0, tag, 0, 2), 2) << "the first trap is found past the second";
    EXPECT_EQ(t[0].disarms, -1);
    EXPECT_EQ(t[1].disarms, 0);
    t[0].state = TRAP_DONE;
    EXPECT_EQ(TrapAction(0, tag, 0, 2), 1) << "no active trap";
    gSceneTraps.count = 0;
    gOBJTag[5] = 0;
}

TEST(TrapRules, ActionsCountFailuresTowardsTheTrigger) {
    // Action 3 on a sprung trap counting failures at level 2: the sixth call completes the use.
    TrapRecord t{};
    t.worldTag = 9;
    // The set holds one bit per trap kind, so kind 5 is bit 5 and matches the chosen kind below.
    t.kindSet = 1 << 5;
    t.state = TRAP_SPRUNG;
    t.chosen = 5;
    t.level = 2;
    t.countFails = 1;
    gSceneTraps.trap[0] = &t;
    gSceneTraps.count = 1;
    gOBJTag[9] = OBJTAG_PROP + 20;
    const int32_t tag = OBJTAG_PROP + 20;
    // The low part of the tag, 20, is the object's slot, so an object has to be there for the
    // action to work on.
    gTerrObj[20] = GOBJ_New();
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(TrapAction(0, tag, 0, 3), 0) << call;
        // Every call that does not complete the use adds one to the count: 1 after the first, 5
        // after the fifth.
        EXPECT_EQ(t.disarms, call + 1);
    }
    EXPECT_EQ(TrapAction(0, tag, 0, 3), 1);
    // Once the trap is spent, even an unknown action gives 1. While a trap is active, an unknown
    // number comes back unchanged, as 9 does below.
    EXPECT_EQ(TrapAction(0, tag, 0, 7), 1) << "no active trap any more";
    // Without a chosen kind, action 2 gives up and 1 and 3 do nothing.
    t = TrapRecord{};
    // The chosen kind stays 0 here, which counts as none chosen although the set offers one.
    t.worldTag = 9;
    t.state = TRAP_SPRUNG;
    t.kindSet = 1;
    EXPECT_EQ(TrapAction(0, tag, 0, 1), 0);
    EXPECT_EQ(TrapAction(0, tag, 0, 3), 0);
    EXPECT_EQ(TrapAction(0, tag, 0, 2), 2);
    EXPECT_EQ(t.disarms, -1);
    EXPECT_EQ(TrapAction(0, tag, 0, 9), 9);
    gSceneTraps.count = 0;
    // The test made this object itself, so it frees it and empties the slot for the next user.
    GOBJ_Free(gTerrObj[20]);
    gTerrObj[20] = nullptr;
}

TEST_F(WorldItems, AHerosDroppedItemLiesInTheWorldWithItsInstance) {
    ItemInstance sword{};
    sword.itemId = 29;
    sword.count = 1;
    // 77 is an arbitrary mark: finding it again shows that the item in the world carries this very
    // instance.
    sword.condition = 77;
    NetMsg_DROPITEM(29, kViewer, &sword);
    int found = -1;
    // The message returns no index, so the item is searched for by its record number. The loop
    // ends at the first match.
    for (int i = 0; i < MAX_WORLDOBJECTS && found < 0; ++i)
        if (gTerrObj[i] && gTerrObjRecNo[i] == 29) found = i;
    ASSERT_GE(found, 0) << "the drop became a world item";
    EXPECT_NE(FindWorldItemList(found), -1);
    const ItemInstance* kept = ObjectExt_ItemInstance(found);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->condition, 77) << "the hero's own instance, not a fresh one";
}

// Where an item leaves a hero: one that finds no room in the bag at the body's half height, one
// the hero drops itself at its model's height offset (the drop lifts both by 256).
TEST_F(WorldItems, ItemsLeaveAHeroAtItsBodyOrItsModelHeight) {
    // With the body at 2000, an item that finds no room starts at 2000 + 300 + 256 = 2556, and one
    // dropped by the hero at 2000 - 200 + 256 = 2056.
    GOBJ* body = GOBJ_New();
    body->halfHeight = 300.0f;
    Monster[0].obj = body;
    Monster[0].position[1] = 2000.0f;
    Monster[0].modelOffset[1] = -200.0f;
    struct Case {
        bool ownDrop;
        float y;
    };
    for (const Case c : {Case{false, 2000.0f + 300.0f + 256.0f}, Case{true, 2000.0f - 200.0f + 256.0f}}) {
        PCRecord& pc = gPCData[0];
        // The first case fills the whole bag, so the record is cleared before the second uses slot
        // 4.
        pc = PCRecord{};
        ItemInstance sword{};
        sword.itemId = 29;
        sword.count = 1;
        if (c.ownDrop) {
            pc.inventory[4] = sword;
            PCInv_DropItem(4, 0);
        } else {
            // Every slot is taken by a different item, so the sword finds no place. The call
            // returns -1 and the sword ends up in the world.
            for (int s = 0; s < kInventorySlots; ++s) pc.inventory[s].itemId = 8;
            EXPECT_EQ(PCInv_PutInstance(&pc, 0, 29, &sword), -1);
        }
        int found = -1;
        for (int i = 0; i < MAX_WORLDOBJECTS && found < 0; ++i)
            if (gTerrObj[i] && gTerrObjRecNo[i] == 29) found = i;
        ASSERT_GE(found, 0) << c.ownDrop;
        EXPECT_FLOAT_EQ(gTerrObj[found]->base[1], c.y) << c.ownDrop;
        // Without this the search in the second case would find the first case's sword.
        DestroyTerrObject(found);
    }
    // The creature lets go of the body before it is freed, so no later code reaches it through the
    // pointer.
    Monster[0].obj = nullptr;
    GOBJ_Free(body);
}
