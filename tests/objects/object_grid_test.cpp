// Game objects on the object grid and in the BSP leaf lists as they move.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/random.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"

using namespace vxtest;

namespace {

// Drives objects through the 256 by 256 cell grid, the feet and head lists of BSP leaves and the
// terrain's tile lists, and compares each list with what the objects' positions demand. The
// ObjectGrid tests load a demo building and move objects with MoveAndRelink, which unlinks, writes
// the position, lists and relinks in that order. CheckGrid and CheckLeaves rebuild the expected
// membership from the object fields and walk the links against it. The tile tests make a terrain
// of their own. The lists are global and hold bare pointers, so objects are freed before the map
// or terrain they are linked into.
int CellOf(const float* p) { return static_cast<int>(p[0] / 8192.0f) * 256 + static_cast<int>(p[2] / 8192.0f); }

// Moves an object the way every mover does.
void MoveAndRelink(GOBJ* obj, const float* to) {
    // The removal must see the old position, because the cell to search comes from the point
    // passed. After the copy it would search the new cell and leave the object listed in the old
    // one.
    REMOLIST(obj, obj->base);
    std::copy(to, to + 3, obj->base);
    ADDOLIST(obj, obj->base);
    GOBJ_SetPosition(obj, obj->base);
    // The relink may itself move the object: one found in space ends at the origin. Afterwards
    // read obj->base, not the point that was passed in.
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
}

// Every cell list against a plain scan of the objects: same members, consistent links, and
// the cell's array holding the list in reverse.
void CheckGrid(const std::vector<GOBJ*>& objects) {
    std::map<int, std::set<GOBJ*>> expected;
    // The x cell is the high part of the index: a point at 40000, 40000 gives 4 * 256 + 4 = 1028.
    for (GOBJ* o : objects) expected[CellOf(o->base)].insert(o);
    size_t listed = 0;
    for (int cell = 0; cell < 256 * 256; ++cell) {
        GOBJ* head = gOListHead[cell];
        const std::vector<GOBJ*>& array = OLIST_CellObjects(cell);
        if (!head) {
            ASSERT_EQ(expected.count(cell), 0u) << "cell " << cell << " lost its objects";
            ASSERT_TRUE(array.empty()) << "cell " << cell;
            continue;
        }
        ASSERT_EQ(head->gridPrev, nullptr);
        std::set<GOBJ*> seen;
        auto fromArray = array.rbegin();
        for (GOBJ* o = head; o; o = o->gridNext) {
            // A repeated object fails the insert, so a list that loops back ends the walk here
            // instead of running forever.
            ASSERT_TRUE(seen.insert(o).second) << "cycle in cell " << cell;
            // The end test comes first, so an array shorter than the list fails without a read
            // past its start. A longer array is caught by the size comparison below.
            ASSERT_TRUE(fromArray != array.rend() && *fromArray++ == o) << "array of cell " << cell;
            if (o->gridNext) {
                ASSERT_EQ(o->gridNext->gridPrev, o);
            }
            ASSERT_EQ(o->gridCell, cell);
        }
        ASSERT_EQ(seen, expected[cell]) << "cell " << cell;
        ASSERT_EQ(array.size(), seen.size()) << "cell " << cell;
        listed += seen.size();
    }
    // An object whose position gives an index outside the 65536 cells has no turn in the loop;
    // this total is what reveals it.
    ASSERT_EQ(listed, objects.size());
}

// Every leaf list of the piece against the leaf of each object's feet and head.
void CheckLeaves(const BSPMap* map, const std::vector<GOBJ*>& objects) {
    std::map<int, std::set<GOBJ*>> feet, heads;
    for (GOBJ* o : objects) {
        if (o->feetLeaf >= 0) {
            // The feet leaf is computed afresh from the position. feetBsp is not compared, so
            // every linked object passed in must stand in this one map.
            ASSERT_EQ(o->feetLeaf, BSP_LeafAtPoint(map, o->base));
            feet[o->feetLeaf].insert(o);
        }
        // The head leaf is taken as recorded, so this checks list membership and not whether the
        // leaf is right.
        if (o->headLeaf >= 0) heads[o->headLeaf].insert(o);
    }
    // The bound is inclusive: numLeafs itself is a valid index into both list arrays.
    for (int leaf = 0; leaf <= map->numLeafs; ++leaf) {
        std::set<GOBJ*> f, h;
        for (GOBJ* o = map->leafEntities[leaf]; o; o = o->feetNext) ASSERT_TRUE(f.insert(o).second);
        for (GOBJ* o = map->leafObjects[leaf]; o; o = o->headNext) ASSERT_TRUE(h.insert(o).second);
        ASSERT_EQ(f, feet[leaf]) << "feet of leaf " << leaf;
        ASSERT_EQ(h, heads[leaf]) << "heads of leaf " << leaf;
    }
}

// The vector owns the objects. A test that frees one itself must also take it out of the vector,
// or TearDown frees it again.
class ObjectGrid : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        WriteDemo(DemoFiles(), DemoTwd());
        map = LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        // Freeing an object unlinks it from the leaf lists, so this has to happen while the map is
        // still loaded.
        for (GOBJ* o : objects) GOBJ_Free(o);
        UnloadDemoSpoke();
    }
    // The new object is in no list yet; it enters the grid and the leaves when the test links it.
    GOBJ* NewObject(int tag) {
        GOBJ* o = GOBJ_New();
        o->tag = tag;
        o->halfHeight = 32;
        objects.push_back(o);
        return o;
    }
    BSPMap* map = nullptr;
    std::vector<GOBJ*> objects;
};

}  // namespace

TEST_F(ObjectGrid, FourThousandObjectsMoveAtRandom) {
    // The fixed seed makes each run take the same moves, so a failure can be repeated.
    gRandSeed = 12345;
    auto randomPoint = [&](float* out) {
        // Mostly inside the building's rectangle (both open space and walls); now and then
        // far outside any piece, where the object is found in space and sent to the origin.
        if (Rand_Below(50) == 0) {
            // The largest x is 59999 * 30 = 1799970, which is cell 219. The point is thus outside
            // the building but inside the grid, and ADDOLIST does not stop with its bound error.
            out[0] = static_cast<float>(Rand_Below(60000)) * 30.0f;
            out[1] = 0;
            out[2] = static_cast<float>(Rand_Below(100)) * 100.0f;
            return;
        }
        float local[3] = {static_cast<float>(Rand_Below(2000)) - 1050.0f, static_cast<float>(Rand_Below(300)) - 60.0f,
                          static_cast<float>(Rand_Below(2700)) - 1350.0f};
        BSP_LocalToWorld(map, local, out);
    };
    for (int i = 0; i < 4000; ++i) {
        GOBJ* o = NewObject(OBJTAG_ITEM + i);
        float p[3];
        randomPoint(p);
        std::copy(p, p + 3, o->base);
        ADDOLIST(o, o->base);
        RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    }
    CheckGrid(objects);
    CheckLeaves(map, objects);
    for (int step = 0; step < 12; ++step) {
        for (GOBJ* o : objects) {
            // About a third of the objects stay put in each step, so moved and unmoved objects mix
            // in the same lists.
            if (Rand_Below(3) == 0) continue;
            float p[3];
            randomPoint(p);
            MoveAndRelink(o, p);
        }
        CheckGrid(objects);
        CheckLeaves(map, objects);
        // A failed ASSERT inside the two checks leaves only the helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
    // Half of them leave the world for good: taken off the grid and the leaves, then freed.
    for (size_t i = 0; i < objects.size(); i += 2) {
        REMOLIST(objects[i], objects[i]->base);
        RemoveFromBspLeaves(objects[i]);
        GOBJ_Free(objects[i]);
        // The slot is only emptied here, because erasing inside the loop would shift the indices
        // and free a different half. The erase below removes the nulls before the checks follow
        // every pointer.
        objects[i] = nullptr;
    }
    objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
    CheckGrid(objects);
    CheckLeaves(map, objects);
}

TEST_F(ObjectGrid, ObjectInSpaceLeavesItsCellAndGoesToTheOrigin) {
    GOBJ* o = NewObject(OBJTAG_PROP + 17);
    // Starting in the hall gives the object a leaf link, so the next move has something to undo.
    WorldPoint inHall = AtLocal(map, -350, 8, -100);
    MoveAndRelink(o, inHall.v);
    ASSERT_GE(o->feetLeaf, 0);
    // This is cell 183 by 109, which the grid accepts, but no piece covers it.
    float space[3] = {1500000, 0, 900000};
    MoveAndRelink(o, space);
    EXPECT_EQ(o->base[0], 0);
    EXPECT_EQ(o->base[2], 0);
    // MoveAndRelink listed the object in this cell just before the relink, so the relink must have
    // taken it out again and listed it in cell 0.
    EXPECT_EQ(gOListHead[CellOf(space)], nullptr);
    EXPECT_EQ(gOListHead[0], o);
    CheckGrid(objects);
    EXPECT_NE(DebugLogText().find("BAD OBJECT ERROR: Type:BADOBJECT_PROP    (4) Err:MONSTERINSPACE ErrData:0"),
              std::string::npos);
    EXPECT_NE(DebugLogText().find("BADOBJ NOTVALID PROP[17]"), std::string::npos);
}

TEST_F(ObjectGrid, AnItemInSpaceIsReportedWithItsName) {
    InitSpells();
    gNumItems = MakeITEMS();
    // With an empty name the search below could pass without the name having been looked up.
    ASSERT_STRNE(gItemData[29].name, "");
    GOBJ* o = NewObject(OBJTAG_ITEM + 17);
    // Index 17 is the tag's offset from OBJTAG_ITEM; through it the two tables lead from the
    // object to item record 29.
    gTerrObj[17] = o;
    gTerrObjRecNo[17] = 29;
    float space[3] = {1500000, 0, 900000};
    MoveAndRelink(o, space);
    // The fixture frees the object, so the table must not keep a pointer to it.
    gTerrObj[17] = nullptr;
    EXPECT_NE(DebugLogText().find(std::string("BADOBJ TERROBJ ITEM[17] Name:") + gItemData[29].name + "\n"),
              std::string::npos);
    EXPECT_NE(DebugLogText().find("BADOBJ OBJID: ITEM"), std::string::npos);
}

TEST_F(ObjectGrid, FeetAndHeadLinksFollowTheObject) {
    GOBJ* a = NewObject(OBJTAG_ITEM + 1);
    GOBJ* b = NewObject(OBJTAG_ITEM + 2);
    WorldPoint p = AtLocal(map, -350, 8, -100);
    MoveAndRelink(a, p.v);
    MoveAndRelink(b, p.v);
    int leaf = a->feetLeaf;
    ASSERT_EQ(b->feetLeaf, leaf);
    EXPECT_EQ(a->feetBsp, 1);
    EXPECT_EQ(map->leafEntities[leaf], a);  // linked in order
    EXPECT_EQ(a->feetNext, b);
    // With the half height of 32 from NewObject, the head is expected in the leaf 4 local units
    // above the feet.
    EXPECT_EQ(a->headLeaf, BSP_LeafAtPoint(map, AtLocal(map, -350, 8 + 4, -100).v));

    // Relinking at the same point changes nothing.
    MoveAndRelink(a, p.v);
    // Had the object been unlinked and added again, it would now stand behind b.
    EXPECT_EQ(map->leafEntities[leaf], a);
    EXPECT_EQ(a->feetNext, b);

    // Into the upper room: out of the hall's leaf.
    WorldPoint up = AtLocal(map, 350, 60, 550);
    MoveAndRelink(a, up.v);
    EXPECT_EQ(map->leafEntities[leaf], b);
    EXPECT_NE(a->feetLeaf, leaf);
    // The object a stands at this point, yet the search passes over it because it is not of kind
    // 2.
    EXPECT_EQ(BSP_FindKind2EntityNode(map, up.v), nullptr);

    // A link recorded beyond the map's leaves is only reset.
    GOBJ* c = NewObject(OBJTAG_ITEM + 9);
    // Used as an index, this number would reach past the leaf lists, so the unlink has to test it
    // before touching them.
    c->headLeaf = map->numLeafs + 5;
    c->headBsp = 1;
    BSP_UnlinkObject(map, c);
    EXPECT_EQ(c->headLeaf, -1);
    EXPECT_EQ(c->headBsp, -1);
    // c is the newest entry, so this removes it from the vector before it is freed by hand.
    objects.pop_back();
    GOBJ_Free(c);

    // A sprite-group record links only its feet, and is what the kind-2 search finds.
    GOBJ* sprite = NewObject(OBJTAG_PROP + 6);
    sprite->kind = 2;
    MoveAndRelink(sprite, up.v);
    EXPECT_EQ(sprite->headLeaf, -1);
    EXPECT_EQ(BSP_FindKind2EntityNode(map, up.v), sprite);

    // Freeing a linked object takes it out of every list first.
    GOBJ_Free(b);
    // The freed pointer must leave the vector before CheckGrid and TearDown follow it.
    objects.erase(std::find(objects.begin(), objects.end(), b));
    EXPECT_EQ(map->leafEntities[leaf], nullptr);
    CheckGrid(objects);
}

TEST_F(ObjectGrid, RemolistWithAnotherCellKeepsTheObjectLinked) {
    GOBJ* o = NewObject(OBJTAG_ITEM + 3);
    // The first point is cell 1 * 256 + 1 = 257 and the second 3 * 256 + 1 = 769.
    float p[3] = {10000, 0, 10000}, other[3] = {30000, 0, 10000};
    ADDOLIST(o, p);
    REMOLIST(o, other);
    EXPECT_EQ(gOListHead[CellOf(p)], o);
    // An empty cell does not disturb an object listed elsewhere.
    float empty[3] = {500000, 0, 500000};
    REMOLIST(o, empty);
    EXPECT_EQ(o->gridCell, CellOf(p));
    // A second ADDOLIST warns and moves the object; no cell keeps it twice.
    ADDOLIST(o, other);
    EXPECT_EQ(gOListHead[CellOf(p)], nullptr);
    EXPECT_EQ(gOListHead[CellOf(other)], o);
    // The number is the object's tag in decimal, OBJTAG_ITEM + 3.
    EXPECT_NE(DebugLogText().find("ZORN4: ADDOLIST OBJID:1073741827 NOT REMOVED!"), std::string::npos);
    REMOLIST(o, other);
    EXPECT_EQ(gOListHead[CellOf(other)], nullptr);
}

TEST(ObjectGridBounds, CellsAndFatalBounds) {
    OLISTCLEAR();
    int cx, cz;
    // The division truncates toward zero, so -100 still lands in cell 0, and 2097151 is the last
    // whole coordinate of cell 255.
    float p[3] = {-100, 0, 2097151};
    OLISTXZ(p, &cx, &cz, "test");
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cz, 255);
    GOBJ* o = GOBJ_New();
    // These are the first whole coordinates refused on each side: -8192 gives cell -1 and 2097152
    // gives 256.
    float low[3] = {-8192, 0, 0}, high[3] = {2097152, 0, 0};
    // The call runs in a child process, so the parent's lists stay as they were and the message
    // has to be read back from the log.
    EXPECT_EXIT(ADDOLIST(o, low), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: ADDOLIST BOUND ERROR X:-1 Z:0"), std::string::npos);
    EXPECT_EXIT(REMOLIST(o, high), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: REMOLIST BOUND ERROR X:256 Z:0"), std::string::npos);
    // A coordinate no cell can hold (not a number, past any int) is outside, not converted.
    float nan[3] = {0, 0, std::nanf("")}, huge[3] = {3.5e35f, 0, 0};
    EXPECT_EXIT(ADDOLIST(o, nan), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: ADDOLIST BOUND ERROR X:0 Z:-1"), std::string::npos);
    EXPECT_EXIT(REMOLIST(o, huge), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: REMOLIST BOUND ERROR X:-1 Z:0"), std::string::npos);
    EXPECT_EXIT(ADDOLIST(nullptr, p), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: ADDOLIST NULL GOBJ!"), std::string::npos);
    EXPECT_EXIT(OLISTHEADXZ(256, 0), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZEM: OLISTHEADXZ() BOUND ERROR 256 0"), std::string::npos);
    GOBJ_Free(o);
}

TEST(TileLists, ObjectsOverTheTerrainUseTiles) {
    OLISTCLEAR();
    gWorldGrid = Terrain_Null(2048, 2048);
    GOBJ* a = GOBJ_New();
    GOBJ* b = GOBJ_New();
    float p[3] = {5000, 0, 9000};
    std::copy(p, p + 3, a->base);
    RelinkTerrObject(gWorldGrid, a, a->base, a->angles);
    // The point passed in decides the tile: b's own base was not set, and it still joins the list
    // of a.
    RelinkTerrObject(gWorldGrid, b, p, b->angles);
    EXPECT_EQ(a->tileX, 1);
    EXPECT_EQ(a->tileZ, 2);
    // Here z is the high part, the reverse of the cell grid: tile 1, 2 is entry 2 * 512 + 1 =
    // 1025.
    EXPECT_EQ(gWorldGrid->tileLists[2 * 512 + 1], a);
    EXPECT_EQ(a->feetNext, b);
    // Within one tile nothing changes; into another tile the lists follow.
    float q[3] = {5100, 0, 9100};
    RelinkTerrObject(gWorldGrid, a, q, a->angles);
    EXPECT_EQ(gWorldGrid->tileLists[2 * 512 + 1], a);
    float r[3] = {9000, 0, 9000};
    RelinkTerrObject(gWorldGrid, a, r, a->angles);
    EXPECT_EQ(gWorldGrid->tileLists[2 * 512 + 1], b);
    EXPECT_EQ(gWorldGrid->tileLists[2 * 512 + 2], a);
    // Spoke 20 never relinks.
    gSpokeNumber = 20;
    // The point would take the object back to tile 1, so a tileX of 2 shows that the call did
    // nothing.
    RelinkTerrObject(gWorldGrid, a, p, a->angles);
    EXPECT_EQ(a->tileX, 2);
    gSpokeNumber = 0;
    GOBJ_Free(a);
    GOBJ_Free(b);
    EXPECT_EQ(gWorldGrid->tileLists[2 * 512 + 1], nullptr);
    FreeSegmentBSPs(gWorldGrid);
    gWorldGrid = nullptr;
}

TEST(TileLists, AddingAListedObjectAgainKeepsTheObjectsAfterIt) {
    gWorldGrid = Terrain_Null(2048, 2048);
    GOBJ* objs[3] = {GOBJ_New(), GOBJ_New(), GOBJ_New()};
    for (GOBJ* o : objs) TileList_Add(gWorldGrid, o, 3, 4);
    // Each object of the list, head, middle and tail, added again.
    for (GOBJ* again : objs) {
        // Treating the object as a new tail would clear its feetNext and cut off the objects
        // behind it, so adding it to its own tile must leave the order alone.
        TileList_Add(gWorldGrid, again, 3, 4);
        GOBJ* at = gWorldGrid->tileLists[4 * 512 + 3];
        for (GOBJ* o : objs) {
            // The ASSERT also keeps the next step from following a null pointer when the list is
            // too short.
            ASSERT_EQ(at, o);
            at = at->feetNext;
        }
        EXPECT_EQ(at, nullptr);
    }
    for (GOBJ* o : objs) GOBJ_Free(o);
    EXPECT_EQ(gWorldGrid->tileLists[4 * 512 + 3], nullptr);
    FreeSegmentBSPs(gWorldGrid);
    gWorldGrid = nullptr;
}

TEST_F(ObjectGrid, MovingToAnotherPieceLeavesTheFirstPiecesLists) {
    // The same building is placed a second time and gets table entry 2.
    TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, 300, 300, 33, 44, 0, 0, 0, -17, -22, 0);
    BSPMap* second = BSPMapTable[2].map;
    ASSERT_NE(second, nullptr);
    GOBJ* o = NewObject(OBJTAG_ITEM + 5);
    WorldPoint first = AtLocal(map, -350, 8, -100);
    MoveAndRelink(o, first.v);
    // Both maps come from the same building, so their leaf numbers can coincide. A relink that
    // compared the leaf alone could take the object as unmoved; the piece number has to count too.
    int leaf = o->feetLeaf;
    ASSERT_EQ(map->leafEntities[leaf], o);
    WorldPoint there = AtLocal(second, -350, 8, -100);
    MoveAndRelink(o, there.v);
    EXPECT_EQ(o->feetBsp, 2);
    EXPECT_EQ(o->headBsp, 2);
    EXPECT_EQ(map->leafEntities[leaf], nullptr);
    EXPECT_EQ(second->leafEntities[o->feetLeaf], o);
    CheckGrid(objects);
    // The object's leaf numbers now refer to the second map, so the check must be given that one.
    CheckLeaves(second, objects);
}
