// Missiles over flat terrain: a flight that sticks in the nearest hit-zone bone of the body
// it strikes and drops from it as an item, a flight that passes a body it cannot hurt and
// comes to rest on the ground, the hit zones, the table limits and the removals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "characters/item_def.h"
#include "creatures/combat_events.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/missiles.h"
#include "objects/model_trace.h"
#include "objects/object_attach.h"
#include "objects/object_create.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/objects/world_objects_fixture.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

// Stands an archer and a target on flat terrain and follows missiles from launch to their end. A
// launch takes a slot in gMissiles and an object in gTerrObj, tied together by the missile's
// index, and repeated updates move it until it strikes or lands. A missile that sticks moves its
// object from the world table into an attachment slot of the body, from where it can drop back as
// an item. The fixture resets the shared tables, the random seed and the frame time before each
// test, since all of these are globals.
constexpr float kBlock = 131072.0f;
// The halves put the viewer in the middle of a terrain block, away from its borders.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kArcher = 8, kTarget = 9;
constexpr int kArrow = 86;          // WOOD ARROW
constexpr int kBranch = 324;        // TREE BRANCH: never sticks
constexpr int kKnife = 270;         // THROWING KNIFE
constexpr float kSpeed = 16384.0f;  // units a second

class Missiles : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        // A fixed seed makes the random draws the same on each run.
        gRandSeed = 4242;
        // At 33 ms a frame and 16384 units a second a missile covers about 540 units per update,
        // so the 3000 units to the target take about six updates, far below the limit of 200 in
        // Fly.
        gFrameMs = 33;
        // The count must reach past the highest row used, here 9, so it is set to 10.
        gMonsterCount = kTarget + 1;
        ClearMissiles();
        ZEMEvent_ClearQueue();
        Stand(kArcher, 0.0f, 0.0f);
        Stand(kTarget, 0.0f, 3000.0f);
    }
    void TearDown() override {
        for (int row : {kArcher, kTarget}) Free(row);
        ClearMissiles();
        Terrain_Free();
    }

    // A creature of the generic humanoid on `row`, (x, z) from the viewer, facing `heading`.
    MonsterData& Stand(int row, float x, float z, float heading = 0.0f) {
        // A row may be stood again within a test. The old object is unlinked and freed first,
        // because the reset below would lose the only pointer to it held in the row.
        if (Monster[row].inUse) Free(row);
        MonsterData& m = Monster[row];
        m = MonsterData{};
        m.inUse = 1;
        m.modelKind = 0;
        m.position[0] = kViewer[0] + x;
        m.position[2] = kViewer[2] + z;
        m.angles[1] = heading;
        m.hitPoints = m.maxHitPoints = 500;
        // Zero would name creature row 0, so "none" has to be written as -1 after the reset.
        m.targetRow = -1;
        m.mountIndex = -1;
        m.attributes[2] = 300;  // aims well
        GOBJ* o = GOBJ_New();
        m.obj = o;
        o->tag = OBJTAG_MONSTER + row;
        o->kindCode = 1;
        o->model = LoadMonsterModel(CreatureModelIndex(0), 0, o->tag, 0);
        EXPECT_NE(o->model, nullptr);
        // GOBJ_SetPosition sets the centre and leaves the base alone, so the base is copied here
        // first. The half height must also be set before that call, as the centre is raised by it.
        std::memcpy(o->base, m.position, sizeof m.position);
        o->angles[1] = heading;
        m.height = 1800.0f;  // the demo humanoid's size
        o->halfHeight = 900.0f;
        o->radius = 256.0f;
        GOBJ_SetMatrixFromAngles(o);
        GOBJ_SetPosition(o, o->base);
        ADDOLIST(o, o->base);
        PlaceObjectModel(o);
        return m;
    }
    void Free(int row) {
        MonsterData& m = Monster[row];
        // Makes a second call on the same row harmless, which TearDown relies on if a row was
        // never filled.
        if (!m.obj) return;
        DetachAllItems(row);
        // The object leaves the object list before it is freed; otherwise the list would keep a
        // pointer to released memory.
        REMOLIST(m.obj, m.obj->base);
        GOBJ_Free(m.obj);
        m = MonsterData{};
    }

    // The chest of `row`: three quarters of its height above its feet.
    static void Chest(int row, float* out) {
        std::memcpy(out, Monster[row].position, 3 * sizeof(float));
        // For the height of 1800 this is 1350 above the feet.
        out[1] += 0.75f * Monster[row].height;
    }
    // Launches `item` from the archer's chest at the target's chest.
    int Shoot(int item) {
        float from[3], to[3];
        Chest(kArcher, from);
        Chest(kTarget, to);
        // The returned slot is the first active one, not necessarily the one just filled, so this
        // helper suits a table with no missile in flight.
        LaunchMissile(kArcher, OBJTAG_MONSTER + kTarget, item, nullptr, 0, from, to, 0, kSpeed, 0);
        for (int i = 0; i < kMaxMissiles; ++i)
            if (gMissiles[i].active) return i;
        return -1;
    }
    // Updates until no missile flies (at most `frames`).
    static int Fly(int frames = 200) {
        // Returns the number of updates made before the table was empty. A result equal to the
        // limit means that something may still be flying, hence the checks for less than 200.
        for (int f = 0; f < frames; ++f) {
            bool any = false;
            for (const Missile& m : gMissiles) any = any || m.active;
            if (!any) return f;
            UpdateMissiles();
        }
        return frames;
    }
    // The slot of the target holding a stuck missile (a bone attachment), or -1.
    static int StuckSlot(int row) {
        const GOBJ* body = Monster[row].obj;
        for (int s = 0; s < kGOBJAttachSlots; ++s) {
            const GOBJAttachSlot* a = body->attach[s];
            // Both flags are needed: items held in the hand also use these slots, but without the
            // bone bit.
            if ((a->flags & ATTACHSLOT_INUSE) && (a->code & ATTACH_BONE)) return s;
        }
        return -1;
    }
    // The low 16 bits of an attachment code are the bone's index. The name is found by looking up
    // each hit bone in the model, and "?" means that none matched.
    static std::string BoneName(int row, int code) {
        const ZEMModel* model = Monster[row].obj->model;
        for (const char* name :
             {"ArrowBack", "ArrowButt", "ArrowRArm", "ArrowChest", "ArrowHeart", "ArrowThigh", "ArrowHead", "ArrowLArm",
              "ArrowLShoulder", "ArrowRShoulder", "ArrowShieldA", "ArrowShieldB"})
            if (FindZEMModelBone(model, name) == (code & 0xFFFF)) return name;
        return "?";
    }
};

}  // namespace

TEST_F(Missiles, AnArrowStrikesTheBodySticksInItAndDropsWhenTheBodyDies) {
    // A heading of 512 is half a turn, so the target looks along -z, back toward the archer.
    Stand(kTarget, 0.0f, 3000.0f, 512.0f).statuses[0].value = 1;  // faces the archer, helpless
    const int slot = Shoot(kArrow);
    ASSERT_GE(slot, 0);
    // The index is kept because the world slot is checked again after the flight has ended.
    const int index = gMissiles[slot].index;
    GOBJ* arrow = gTerrObj[index];
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->tag & OBJTAG_MISSILE);
    EXPECT_TRUE(arrow->flags & GOBJF_MARKED);
    UpdateMissiles();
    EXPECT_GT(arrow->base[2], Monster[kArcher].position[2] + 100.0f) << "it flies toward the target";
    EXPECT_LT(Fly(), 200);

    EXPECT_LT(Monster[kTarget].hitPoints, 500) << "the hit hurts";
    EXPECT_EQ(gTerrObj[index], nullptr) << "the arrow left the world's objects";
    const int stuck = StuckSlot(kTarget);
    ASSERT_GE(stuck, 0);
    const GOBJAttachSlot* a = Monster[kTarget].obj->attach[stuck];
    // The object is handed over, not copied: the same pointer now sits in the body's slot, and its
    // tag carries the item number instead of a world index.
    EXPECT_EQ(a->object, arrow);
    EXPECT_EQ(a->object->tag, OBJTAG_ATTACH + kArrow);
    EXPECT_EQ(a->object->timer, 15000);
    const std::string bone = BoneName(kTarget, a->code);
    EXPECT_TRUE(bone == "ArrowChest" || bone == "ArrowHeart" || bone == "ArrowThigh" || bone == "ArrowHead")
        << "shot from the front: " << bone;

    // The body dies: the arrow falls to the ground as an item again.
    DropAllAttachedItems(kTarget);
    EXPECT_EQ(StuckSlot(kTarget), -1);
    int found = -1;
    // The arrow may come back under a different world index, so it is searched for by pointer.
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] == arrow) found = i;
    ASSERT_GE(found, 0) << "back in the world";
    EXPECT_EQ(gTerrObjRecNo[found], kArrow);
    EXPECT_EQ(arrow->tag, OBJTAG_ITEM + found);
}

TEST_F(Missiles, AStuckArrowHangsFifteenSecondsThenDrops) {
    Monster[kTarget].statuses[0].value = 1;
    ASSERT_GE(Shoot(kArrow), 0);
    Fly();
    ASSERT_GE(StuckSlot(kTarget), 0);
    // The frame time stands for the time passed: 15000 - 14000 leaves 1000, and a further 1000
    // brings the timer to zero, which is enough to drop the arrow.
    gFrameMs = 14000;
    DropExpiredAttachments(kTarget);
    EXPECT_GE(StuckSlot(kTarget), 0) << "1000 ms are left";
    gFrameMs = 1000;
    DropExpiredAttachments(kTarget);
    EXPECT_EQ(StuckSlot(kTarget), -1);
}

TEST_F(Missiles, WhatCannotBeHurtIsPassedAndTheMissileRestsOnTheGround) {
    struct Case {
        const char* what;
        int item;
        void (*prepare)();
        bool hurts;
    };
    const Case cases[] = {
        {"a downed body cannot be hurt: passed", kArrow, [] { Monster[kTarget].lifeState = LIFE_DOWNED; }, false},
        {"a protected NPC is never a target", kArrow, [] { Monster[kTarget].npcNumber = 15; }, false},
        {"the branch hurts but never sticks", kBranch, [] { Monster[kTarget].statuses[0].value = 1; }, true},
    };
    for (const Case& c : cases) {
        // A new body for each case clears the state and the damage left by the case before.
        Stand(kTarget, 0.0f, 3000.0f);
        c.prepare();
        const int slot = Shoot(c.item);
        ASSERT_GE(slot, 0) << c.what;
        const int index = gMissiles[slot].index;
        EXPECT_LT(Fly(), 200) << c.what;
        EXPECT_EQ(Monster[kTarget].hitPoints < 500, c.hurts) << c.what;
        EXPECT_EQ(StuckSlot(kTarget), -1) << c.what;
        GOBJ* o = gTerrObj[index];
        ASSERT_NE(o, nullptr) << c.what << ": still a world item";
        // When the flight ends, the object stays in its world slot but loses the missile bit, so
        // it counts as a plain item from then on.
        EXPECT_FALSE(o->tag & OBJTAG_MISSILE) << c.what;
        EXPECT_GE(FindWorldItemList(index), 0) << c.what;
        EXPECT_FALSE(o->flags & GOBJF_RESTING) << c.what << ": the falling pass takes it";
        if (c.hurts) {
            EXPECT_LT(o->base[2], Monster[kTarget].position[2]) << c.what << ": it drops where it struck";
        } else {
            EXPECT_GT(o->base[2], Monster[kTarget].position[2]) << c.what << ": beyond the body";
            // It was launched at a height of 1350, so a base below 200 shows that it came down.
            EXPECT_LT(o->base[1], 200.0f) << c.what << ": on the ground";
        }
    }
}

TEST_F(Missiles, TheHitZoneIsTheWayTheMissileTravelsAgainstTheFacing) {
    MonsterData& t = Stand(kTarget, 0.0f, 0.0f, 256.0f);  // faces +x
    const float y = t.position[1] + 100.0f;
    struct Case {
        // The offset is where the missile stands, so it travels the opposite way: dx = 500 means
        // moving along -x, into the face of a body that looks along +x.
        float dx, dz, y;
        int zone;
    };
    const Case cases[] = {
        {-500, 0, y, HITZONE_BACK},  // from behind, travelling +x
        {500, 0, y, HITZONE_FRONT},  // travelling -x, against the facing
        {0, 500, y, HITZONE_RIGHT},  // travelling -z: a quarter turn clockwise of +x
        {0, -500, y, HITZONE_LEFT},  // travelling +z
        {-500, 0, t.position[1] + 2000.0f, HITZONE_ABOVE},
    };
    for (const Case& c : cases) {
        // The last case shares its sideways offset with the first and differs only in height: 2000
        // lies above the body's 1800, and that decides before the direction does.
        const float p[3] = {t.position[0] + c.dx, c.y, t.position[2] + c.dz};
        EXPECT_EQ(GetHitZone(p, kTarget), c.zone) << c.dx << " " << c.dz;
    }
}

TEST_F(Missiles, TheNearestBoneOfTheZoneWinsWithinReach) {
    MonsterData& t = Stand(kTarget, 0.0f, 0.0f, 0.0f);  // faces +z
    float back[3], butt[3], matrix[9];
    const ZEMModel* model = t.obj->model;
    ASSERT_EQ(GetCreatureBoneTransform(kTarget, FindZEMModelBone(model, "ArrowBack") | ATTACH_BONE, back, matrix), 0);
    ASSERT_EQ(GetCreatureBoneTransform(kTarget, FindZEMModelBone(model, "ArrowButt") | ATTACH_BONE, butt, matrix), 0);
    // From behind, just off each bone: that one. From far away: none.
    for (const float* bone : {back, butt}) {
        // The body faces +z, so 5 units less in z is just behind the bone.
        float p[3] = {bone[0], bone[1], bone[2] - 5.0f};
        // On success the point itself is changed to the bone's position, so a fresh copy is made
        // for each bone.
        const int code = FindNearestHitBone(kTarget, p, 1024.0f, 0);
        ASSERT_GE(code, 0);
        EXPECT_EQ(BoneName(kTarget, code), bone == back ? "ArrowBack" : "ArrowButt");
        EXPECT_FLOAT_EQ(p[2], bone[2]) << "the point moves onto the bone";
    }
    float far[3] = {back[0], back[1], back[2] - 2000.0f};
    // 2000 units behind the bone is beyond the reach of 1024, so no bone is found.
    EXPECT_EQ(FindNearestHitBone(kTarget, far, 1024.0f, 0), -1);
    // A shield block sticks in a shield bone whatever the side.
    float front[3] = {back[0], back[1], back[2] + 100.0f};
    const std::string shield = BoneName(kTarget, FindNearestHitBone(kTarget, front, 1024.0f, 1));
    EXPECT_TRUE(shield == "ArrowShieldA" || shield == "ArrowShieldB") << shield;
}

TEST_F(Missiles, TheTableFliesTwoHundredFiftySixAndRemovalsEndFlights) {
    float from[3], to[3];
    Chest(kArcher, from);
    Chest(kTarget, to);
    // Owner -1 and target 0 launch without a shooter or a mark. There is no update in between, so
    // all missiles stay at the launch point.
    for (int i = 0; i < kMaxMissiles + 1; ++i) LaunchMissile(-1, 0, kArrow, nullptr, 0, from, to, 0, kSpeed, 0);
    int flying = 0;
    for (const Missile& m : gMissiles) flying += m.active;
    EXPECT_EQ(flying, kMaxMissiles) << "the 257th launch is refused";

    // Destroying an object ends its flight; a box takes the missiles inside it with their objects.
    const int first = gMissiles[0].index;
    // The flight is found through the object's world index, so removing the object must also free
    // the missile's slot.
    DestroyTerrObject(first);
    EXPECT_EQ(gMissiles[0].active, 0);
    const int second = gMissiles[1].index;
    RemoveMissilesInBox(from[0] - 1.0f, from[0] + 1.0f, from[2] - 1.0f, from[2] + 1.0f);
    EXPECT_EQ(gMissiles[1].active, 0);
    EXPECT_EQ(gTerrObj[second], nullptr);
    EXPECT_GE(gTerrReleaseCount, 1);
    // Objects taken by the box are put on the release list, and the last entry belongs to the last
    // missile slot. An ended missile keeps its index, so it can still be read here.
    EXPECT_EQ(gTerrReleaseList[gTerrReleaseCount - 1].index, gMissiles[kMaxMissiles - 1].index);
    // This box lies ten units to the side, where nothing was launched.
    RemoveMissilesInBox(from[0] + 10.0f, from[0] + 20.0f, from[2] - 1.0f, from[2] + 1.0f);
    EXPECT_EQ(gMissiles[2].active, 0) << "every launch stood in the first box";
    ClearMissiles();
}

TEST_F(Missiles, AThrownKnifeLeavesTheHandAndFliesAtTheTarget) {
    ASSERT_NE(ZEMAttachItem(kArcher, kKnife, 0), nullptr);
    Monster[kTarget].statuses[0].value = 1;
    // The launch speed travels in the event as an integer, and the throw happens when the queue is
    // processed.
    ZEMEvent_AddEvent(kArcher, kTarget, ZEMEV_THROW, 0, 0.0f, static_cast<int>(kSpeed), 0, 0);
    ZEMEvent_ProcessQueue();
    EXPECT_EQ(FindAttachSlot(kArcher, 0), -1) << "out of the hand";
    // SetUp cleared the table, so the throw takes the first slot.
    const Missile& m = gMissiles[0];
    ASSERT_EQ(m.active, 1);
    EXPECT_EQ(m.item, kKnife);
    EXPECT_EQ(m.owner, kArcher);
    EXPECT_EQ(m.target, OBJTAG_MONSTER + kTarget);
    Fly();
    EXPECT_GE(StuckSlot(kTarget), 0) << "it sticks where it strikes";
    EXPECT_LT(Monster[kTarget].hitPoints, 500);
}
