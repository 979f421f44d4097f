// The terrain object list, its slot file and block loads: records, slots, compaction, a full
// disk, and a walk across the terrain that stores and finds again the objects of its blocks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "creatures/climbing.h"
#include "creatures/monster_data.h"
#include "objects/object_motion.h"
#include "objects/object_use.h"
#include "shell/frame_clock.h"
#include "shell/spoke_tables.h"
#include "shell/status_message.h"
#include "tests/creatures/test_body.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/datakit.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

using vxtest::DebugLogText;
using vxtest::FailedExit;

namespace {

// Positions are written as multiples of the block side, so 8.5f * kBlock is the middle of column
// 8. The side is 2 to the 17th, so the product adds no rounding of its own.
constexpr float kBlock = 131072.0f;
// The middle of block 11 * 16 + 8 = 184, where most of the walk's listed things stand.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};

// ASSERT_TRUE returns from the enclosing function, which therefore must be void. A failed write
// marks the test as failed but does not stop the caller.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// Opens the list and slot file of spoke 0 from a starting list.
void OpenFiles(const std::vector<kit::TerrainListRecord>& list) {
    // The spoke number and the starting list must both be in place before the open, which takes
    // its records from them.
    gSpokeNumber = 0;
    Write("Spoke0/TERRDATA.LST", kit::TerrainListFileBytes(list));
    TerrQuad_OpenTerrObjFiles();
}

std::vector<uint8_t> Blob(int size, uint8_t fill) { return std::vector<uint8_t>(static_cast<size_t>(size), fill); }

// Monster rows (not the party's) in use.
int LiveMonsters() {
    // The rows below kPartyRows are skipped, so a party member in use never adds to the count.
    int n = 0;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) n += Monster[row].inUse != 0;
    return n;
}

bool InWindow(int block) {
    for (auto& column : gTerrWindow)
        for (int32_t b : column)
            if (b == block) return true;
    return false;
}

// std::filesystem::file_size throws when the file does not exist, so a missing file fails the test
// instead of giving a size. The cast to a signed type lets the result be compared with signed
// offsets.
int64_t FileSize(const char* name) { return static_cast<int64_t>(std::filesystem::file_size(name)); }

std::vector<uint8_t> ReadSlot(int slot) {
    // The buffer starts at the largest blob size the reader accepts and is then cut to the size it
    // returns. A slot not in use returns 0 and so gives an empty vector.
    std::vector<uint8_t> out(kTerrObjBlobBuffer);
    const int size = TerrQuad_ReadTerrObjFileInfo(gTerrObjInfoFile, slot, out.data());
    out.resize(static_cast<size_t>(size));
    return out;
}

int UsedSlots() {
    int n = 0;
    // Bit 0 alone marks a slot as used; other bits of the byte are masked off here and wherever
    // the tests check slotUsed.
    for (const uint8_t used : gTerrObjList.head->slotUsed) n += used & 1;
    return n;
}

}  // namespace

TEST(TerrObjList, RecordsAreReusedFoundAndRemoved) {
    // Listed takes the kind, the record number, x, z and, optionally, a tag id. The first entry is
    // thus kind 1, record 2 at (1000, 1000) with tag 7.
    OpenFiles({vxtest::Listed(1, 2, 1000, 1000, 7), vxtest::Listed(2, 26, 2000, 1000)});
    ASSERT_EQ(gTerrObjList.count, 2);
    EXPECT_EQ(gTerrObjList.recs[0].index, -1) << "nothing exists yet";
    // The lookup by kind and tag gives the position in the list and works before the object
    // exists.
    EXPECT_EQ(TerrQuad_FindListObject(1, 7), 0);
    const float p[3] = {5, 6, 7}, a[3] = {0, 1, 0};
    TerrObjListRecord* r = TerrQuad_AddListObject(2, 40, 0, 27, 0, 0, 0, p, a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(gTerrObjList.count, 3);
    EXPECT_EQ(r->flags, TOBJF_INUSE);
    EXPECT_EQ(r->slot, -1);
    // The second lookup goes by kind and object index. The new record was appended after the two
    // starting ones, so it is number 2.
    EXPECT_EQ(TerrQuad_FindListObjectByIndex(2, 40), 2);
    // A stored slot is freed with its record; the count stays; the next add reuses the record.
    const std::vector<uint8_t> blob = Blob(63, 1);
    r->slot = TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, blob.data(), 63, -1);
    ASSERT_EQ(r->slot, 0);
    // Nothing was loaded, so the tag and the index of record 0 are set by hand to the state a live
    // prop 3 would have. Removing it must then clear the tag as well, or tag 7 would go on naming
    // a prop that is gone.
    gOBJTag[7] = OBJTAG_PROP + 3;
    gTerrObjList.recs[0].index = 3;
    TerrQuad_RemoveListObject(1, 3);
    EXPECT_EQ(gOBJTag[7], 0);
    TerrQuad_RemoveListObject(2, 40);
    EXPECT_EQ(gTerrObjList.head->slotUsed[0] & 1, 0);
    TerrQuad_RemoveListObject(2, 40);  // already removed: nothing changes
    EXPECT_EQ(gTerrObjList.count, 3);
    // Records 0 and 2 are both free now, and the add takes the lowest. That leaves 0 and 1 in use
    // and 2 empty, so packing brings the count from 3 to 2 and keeps record 26 at position 1.
    EXPECT_EQ(TerrQuad_AddListObject(2, 41, 0, 27, 0, 0, 0, p, a), &gTerrObjList.recs[0]);
    TerrQuad_PackTerrObjList();
    EXPECT_EQ(gTerrObjList.count, 2);
    EXPECT_EQ(gTerrObjList.recs[1].rec, 26);
    // Items join the list only in terrain spokes.
    gSpokeNumber = 4;
    gTerrObj[50] = GOBJ_New();
    TerrQuad_AddItemObject(50);
    EXPECT_EQ(gTerrObjList.count, 2);
    GOBJ_Free(gTerrObj[50]);
    gTerrObj[50] = nullptr;
    TerrQuad_CloseTerrObjFiles();
}

TEST(TerrObjList, BlockOfAPointFromAnyCoordinates) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const struct {
        float x, z;
        int block;
    } cases[] = {
        {0.0f, 0.0f, 0},
        {8.5f * kBlock, 11.5f * kBlock, 11 * 16 + 8},
        {16.0f * kBlock - 1.0f, 16.0f * kBlock - 1.0f, 255},
        {16.0f * kBlock, 0.0f, -1},
        {0.0f, -0.5f, -1},
        {3.5e35f, 0.0f, -1},  // a list record's position: past any integer
        {0.0f, inf, -1},
        {nan, 0.0f, -1},
    };
    for (const auto& c : cases) {
        const float pos[3] = {c.x, 0.0f, c.z};
        EXPECT_EQ(TerrQuad_BlockOfPoint(pos), c.block) << c.x << " " << c.z;
    }
}

TEST(TerrObjList, BigObjectsFillHolesAndWarnWhenFull) {
    // Big objects are added by their index in gTerrObj, so the three are entered there first.
    GOBJ* objs[3] = {GOBJ_New(), GOBJ_New(), GOBJ_New()};
    for (int i = 0; i < 3; ++i) gTerrObj[i] = objs[i];
    gNumBigTerrObj = 0;
    AddBigTerrObject(0);
    AddBigTerrObject(1);
    // Removal leaves a null hole instead of moving later entries down. The count is therefore an
    // upper bound for scans, not the number of live entries.
    RemoveBigTerrObject(0);
    EXPECT_EQ(gBigTerrObj[0], nullptr);
    EXPECT_EQ(gNumBigTerrObj, 2) << "the count does not shrink";
    AddBigTerrObject(2);
    EXPECT_EQ(gBigTerrObj[0], objs[2]) << "the hole is filled";
    // Every entry is taken and the count is at the limit, so the next add finds neither a hole nor
    // room at the end and must warn.
    for (GOBJ*& entry : gBigTerrObj) entry = objs[1];
    gNumBigTerrObj = MAX_TERR_BIGOBJECTS;
    AddBigTerrObject(0);
    EXPECT_NE(DebugLogText().find("WARNING: MAX_TERR_BIGOBJECTS EXCEEDED!"), std::string::npos);
    for (int i = 0; i < 3; ++i) {
        GOBJ_Free(objs[i]);
        gTerrObj[i] = nullptr;
    }
}

TEST(TerrObjSlots, SlotsStayShrinkMoveAndCompact) {
    OpenFiles({});
    EXPECT_EQ(FileSize("Z4SEG00.NFO"), kTerrFileInfoHeadBytes);
    EXPECT_EQ(gTerrObjList.head->endOffset, kTerrFileInfoHeadBytes);
    const std::vector<uint8_t> a = Blob(231, 0xA1), b = Blob(63, 0xB2), c = Blob(63, 0xC3);
    EXPECT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, a.data(), 231, -1), 0);
    EXPECT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, b.data(), 63, -1), 1);
    // Slot 0 re-stored smaller stays in place; slot 1 grown moves to the end under the lowest free slot.
    EXPECT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, c.data(), 63, 0), 0);
    // The 63 bytes fit in the 231 already held, so the offset does not change and just the
    // recorded size shrinks. The remaining 168 bytes stay as a gap until compaction.
    EXPECT_EQ(gTerrObjList.head->slotOffset[0], kTerrFileInfoHeadBytes);
    EXPECT_EQ(gTerrObjList.head->slotSize[0], 63);
    EXPECT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, a.data(), 231, 1), 1);
    // The end of the file lies after both first writes, 231 + 63 = 294 bytes past the head.
    // Shrinking slot 0 did not pull it back, so the grown blob goes there.
    EXPECT_EQ(gTerrObjList.head->slotOffset[1], kTerrFileInfoHeadBytes + 231 + 63);
    EXPECT_EQ(ReadSlot(0), c);
    EXPECT_EQ(ReadSlot(1), a);
    EXPECT_EQ(ReadSlot(2).size(), 0u) << "a slot not in use";
    // Compaction: used blobs back to back in slot order; free slots keep the next offset.
    gTerrObjList.head->slotUsed[0] = 0;
    // Compaction writes a new file under the same name, so the handle it returns must replace the
    // old one before any further read or write.
    gTerrObjInfoFile = TerrQuad_CompactFileInfo(gTerrObjInfoFile, "Z4SEG00.NFO");
    EXPECT_FALSE(std::filesystem::exists("TOBJINFO.$$$"));
    EXPECT_EQ(FileSize("Z4SEG00.NFO"), kTerrFileInfoHeadBytes + 231);
    EXPECT_EQ(gTerrObjList.head->slotSize[0], 0);
    // Slot 0 is free and adds no bytes, so slots 0 and 1 share the first offset after the head.
    // Slot 1 holds 231 bytes, which puts the free slot 2 at the head size plus 231.
    EXPECT_EQ(gTerrObjList.head->slotOffset[0], kTerrFileInfoHeadBytes);
    EXPECT_EQ(gTerrObjList.head->slotOffset[1], kTerrFileInfoHeadBytes);
    EXPECT_EQ(gTerrObjList.head->slotOffset[2], kTerrFileInfoHeadBytes + 231);
    EXPECT_EQ(ReadSlot(1), a);
    // A slot whose bytes lie outside the file reads as not in use.
    gTerrObjList.head->slotOffset[1] = 1 << 20;
    EXPECT_EQ(ReadSlot(1).size(), 0u);
    EXPECT_NE(DebugLogText().find("TerrQuad_ReadTerrObjFileInfo:: INVALID SLOT#1"), std::string::npos);
    TerrQuad_CloseTerrObjFiles();
}

TEST(TerrObjSlots, AFullDiskIsReportedAndLosesNothingElse) {
    OpenFiles({});
    const std::vector<uint8_t> a = Blob(231, 0xA1), b = Blob(231, 0xB2), c = Blob(4000, 0xC3);
    ASSERT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, a.data(), 231, -1), 0);
    ASSERT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, b.data(), 231, -1), 1);
    // The head is written while the file may still grow, so the size taken below as the limit
    // covers the head and both blobs.
    ASSERT_TRUE(TerrQuad_WriteFileInfoHead(gTerrObjInfoFile));
    // The file may not grow past its size: an append fails with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowering just the soft limit lets the process raise it again afterwards without special
    // rights.
    small.rlim_cur = static_cast<rlim_t>(FileSize("Z4SEG00.NFO"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4000 bytes do not fit in the 231 of slot 1, so the write has to append and runs into the
    // limit. The returned number is still 1 and the end offset stays at the two blobs, 2 * 231 =
    // 462 past the head.
    EXPECT_EQ(TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, c.data(), 4000, 1), 1) << "the old slot is kept";
    EXPECT_EQ(gTerrObjWriteFailures, 1);
    EXPECT_NE(DebugLogText().find("TerrQuad_WriteTerrObjSlot:: WRITE ERROR - DATA NOT STORED!"), std::string::npos);
    EXPECT_EQ(gTerrObjList.head->endOffset, kTerrFileInfoHeadBytes + 462);
    // Compaction fails too (a new file must be written): the old file stays whole.
    gTerrObjInfoFile = TerrQuad_CompactFileInfo(gTerrObjInfoFile, "Z4SEG00.NFO");
    // The limit holds for the whole process, the log and later tests included, so it must be put
    // back. The checks made while it is lowered are EXPECTs, which do not return early and skip
    // this line.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(ReadSlot(0), a);
    EXPECT_EQ(ReadSlot(1), b);
    EXPECT_FALSE(std::filesystem::exists("TOBJINFO.$$$"));
    TerrQuad_CloseTerrObjFiles();
}

TEST(TerrObjSlotsDeathTest, DamagedFilesAreFatal) {
    // The fast style forks the running test, so the child starts with the parent's current state.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        std::vector<uint8_t> list;
        const char* line;
    };
    std::vector<uint8_t> tooMany = kit::TerrainListFileBytes({}, TOBJLIST_MAXRECS);
    // One record is passed together with a count of 2, so the list promises more than it holds.
    std::vector<uint8_t> shortList = kit::TerrainListFileBytes({vxtest::Listed(1, 2, 0, 0)}, 2);
    kit::TerrainListRecord badSlot = vxtest::Listed(1, 2, 0, 0);
    // Slot numbers run from 0 to TOBJLIST_MAXRECS - 1, so this is the first one out of range.
    badSlot.slot = TOBJLIST_MAXRECS;
    const Case cases[] = {
        {tooMany, "TerrQuad_LoadTerrObjList:: Open Error On Spoke0/TERRDATA.LST"},
        {shortList, "TerrQuad_LoadTerrObjList:: Open Error On Spoke0/TERRDATA.LST"},
        {kit::TerrainListFileBytes({badSlot}), "TerrQuad_LoadTerrObjList:: Open Error On Spoke0/TERRDATA.LST"},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process. OpenFiles first sets up a good spoke, then the
        // damaged list replaces the starting one, and the saved list is removed so that it cannot
        // be read in its place.
        EXPECT_EXIT(OpenFiles({}); Write("Spoke0/TERRDATA.LST", c.list); std::remove("Z4SEG00.LST");
                    TerrQuad_LoadTerrObjList("Spoke0/TERRDATA.LST"), FailedExit, "");
        // Changes to globals end with the child, so the message is looked for afterwards in the
        // log text, which outlives it.
        EXPECT_NE(DebugLogText().find(std::string("KORVEX ERROR: ") + c.line), std::string::npos) << c.line;
    }
    // A slot larger than the blob buffer.
    EXPECT_EXIT(
        {
            OpenFiles({});
            gTerrObjList.head->slotUsed[3] = 1;
            gTerrObjList.head->slotSize[3] = kTerrObjBlobBuffer + 1;
            ReadSlot(3);
        },
        FailedExit, "");
    // 32769 is one byte more than the buffer ReadSlot passes in. The size has to be refused before
    // the read, which would otherwise write past the end of the buffer.
    EXPECT_NE(DebugLogText().find("VX5150:: FATAL -> TerrQuad_ReadTerrObjFileInfo SIZE:32769 > BUFFERSIZE:32768"),
              std::string::npos);
}

// Loading blocks builds real props, items and monsters, so each test of this fixture first runs
// PrepareWorldObjects. The plain tests above work on the list, the slot file or bare objects.
class TerrObjWalk : public ::testing::Test {
protected:
    void SetUp() override { vxtest::PrepareWorldObjects(); }
};

TEST_F(TerrObjWalk, BlocksStoreTheirObjectsAndFindThemAgain) {
    kit::TerrainDescription d = vxtest::FlatTerrain();
    // Later checks go by position in this list: 0 and 1 are props, 2 and 3 items, 4 to 6
    // creatures. Records 1 and 3 stand in the neighbouring blocks 185 and 199, the others in 184,
    // so the walk covers more than the viewer's own block.
    d.list = {vxtest::Listed(1, 1, 8.3f * kBlock, 11.3f * kBlock, 5),
              vxtest::Listed(1, 2, 9.2f * kBlock, 11.6f * kBlock), vxtest::Listed(2, 26, 8.6f * kBlock, 11.2f * kBlock),
              vxtest::Listed(2, 27, 7.5f * kBlock, 12.5f * kBlock),
              vxtest::Listed(3, 5, 8.4f * kBlock, 11.4f * kBlock)};
    // Two spawned creatures: one forgotten when its block leaves, one that stays listed.
    d.list.push_back(vxtest::Listed(3, 5, 8.2f * kBlock, 11.8f * kBlock));
    d.list.back().flags |= TOBJF_SPAWNED;
    d.list.push_back(vxtest::Listed(3, 5, 8.8f * kBlock, 11.1f * kBlock));
    d.list.back().flags |= TOBJF_SPAWNED | TOBJF_STAYS;
    // The object file has one list for each of the 16 * 16 = 256 blocks, indexed by z * 16 + x
    // like the block numbers.
    d.objects.resize(256);
    kit::TerrainObjectRecord tree;
    tree.kind = kit::kDemoTreeProp;
    tree.flags = 1;
    tree.pos[0] = 8.7f * kBlock;
    tree.pos[2] = 11.7f * kBlock;
    d.objects[11 * 16 + 8] = {tree};
    vxtest::LoadFlatSpoke(d, kViewer);
    ASSERT_EQ(gTerrObjList.count, 7);
    int index[4];
    float base[4][3];
    for (int i = 0; i < 4; ++i) {
        index[i] = gTerrObjList.recs[i].index;
        ASSERT_GE(index[i], 0) << i;
        ASSERT_NE(gTerrObj[index[i]], nullptr);
        EXPECT_EQ(gTerrObj[index[i]]->base[0], d.list[i].pos[0]);
        EXPECT_EQ(gTerrObj[index[i]]->base[2], d.list[i].pos[2]);
    }
    EXPECT_EQ(gOBJTag[5], OBJTAG_PROP + index[0]);
    const int creature = gTerrObjList.recs[4].index;
    ASSERT_GE(creature, kPartyRows) << "the creature record makes its monster";
    EXPECT_EQ(Monster[creature].monsterNumber, 5);
    // The four are the listed props and items; the three creatures and the tree are not part of
    // this count.
    EXPECT_EQ(gTerrBlockNewObjectCount, 4);
    // The tree of the object file stands in its block's slot.
    int trees = 0;
    for (auto& column : gTerrSlots)
        for (TerrSlot& s : column)
            for (int i = 0; i < s.objectCount; ++i) trees += (gTerrObj[s.objects[i]]->kindCode & 0x20) ? 1 : 0;
    EXPECT_EQ(trees, 1);
    // The crate is opened and the sword pushed aside; the barrel stays as it was made.
    UseContainerObject(0, gTerrObj[index[0]]->tag, 0);
    ASSERT_TRUE(gTerrObj[index[0]]->flags & GOBJF_OPENED);
    GOBJ* sword = gTerrObj[index[2]];
    // Both calls take a position: the sword must be unlinked at its old place before it moves and
    // linked at the new one after. The 700 units are about 0.005 of a block, so it stays in block
    // 184.
    REMOLIST(sword, sword->base);
    sword->base[0] += 700.0f;
    ADDOLIST(sword, sword->base);
    // The places are noted after the push, so the check on return compares with the changed
    // position of the sword and not with its list record.
    for (int i = 0; i < 4; ++i) std::copy(gTerrObj[index[i]]->base, gTerrObj[index[i]]->base + 3, base[i]);
    // The monster is wounded, takes a step and picks up a sword.
    MonsterData& beast = Monster[creature];
    // None of these values is in the list description, so finding them again after the walk shows
    // that they came through the stored slot.
    beast.hitPoints = 3;
    beast.position[0] += 600.0f;
    beast.items[0].itemId = 29;
    const float beastAt[3] = {beast.position[0], beast.position[1], beast.position[2]};
    ASSERT_TRUE(Monster[gTerrObjList.recs[6].index].flags & MONF_SPAWNED);

    // Far east: every listed block leaves the window.
    const float east[3] = {14.5f * kBlock, 0.0f, 11.5f * kBlock};
    TerrQuad_UpdateWindow(east);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gTerrObjList.recs[i].index, -1) << i;
        EXPECT_EQ(gTerrObj[index[i]], nullptr) << i;
    }
    EXPECT_EQ(gTerrReleaseCount, 7);
    EXPECT_EQ(Monster[creature].inUse, 0) << "the creature left with its block";
    EXPECT_NE(gTerrObjList.recs[4].slot, -1) << "and is kept in a slot";
    // The record is marked as free but keeps its position in the list, so record 6 can still be
    // addressed as 6 until the list is packed.
    EXPECT_FALSE(gTerrObjList.recs[5].flags & TOBJF_INUSE) << "a spawned creature is forgotten";
    EXPECT_NE(gTerrObjList.recs[6].slot, -1) << "unless it stays listed";
    EXPECT_EQ(LiveMonsters(), 0);
    EXPECT_NE(gTerrObjList.recs[0].slot, -1) << "the opened crate is stored";
    EXPECT_EQ(gTerrObjList.recs[1].slot, -1) << "an unchanged prop leaves no slot";
    EXPECT_NE(gTerrObjList.recs[2].slot, -1);
    // This item was never touched, yet it gets a slot: unlike props, items are stored even when
    // unchanged.
    EXPECT_NE(gTerrObjList.recs[3].slot, -1);
    // The tag must be cleared with the object, or a lookup would lead to an entry of gTerrObj that
    // is now null.
    EXPECT_EQ(gOBJTag[5], 0);

    // Back: the same objects at the same places, the crate still open.
    TerrQuad_UpdateWindow(kViewer);
    for (int i = 0; i < 4; ++i) {
        // The index is read again from the record because a reloaded object need not get its
        // former place in gTerrObj.
        const int n = gTerrObjList.recs[i].index;
        ASSERT_GE(n, 0) << i;
        ASSERT_NE(gTerrObj[n], nullptr);
        EXPECT_EQ(gTerrObjRecNo[n], d.list[i].rec) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(gTerrObj[n]->base[k], base[i][k]) << i << " " << k;
    }
    EXPECT_TRUE(gTerrObj[gTerrObjList.recs[0].index]->flags & GOBJF_OPENED);
    EXPECT_EQ(gOBJTag[5], OBJTAG_PROP + gTerrObjList.recs[0].index);
    ASSERT_GE(gTerrObjList.recs[4].index, kPartyRows);
    const MonsterData& back = Monster[gTerrObjList.recs[4].index];
    EXPECT_EQ(back.monsterNumber, 5) << "and came back with it";
    EXPECT_EQ(back.hitPoints, 3);
    EXPECT_EQ(back.items[0].itemId, 29);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back.position[k], beastAt[k]) << k;
    ASSERT_GE(gTerrObjList.recs[6].index, kPartyRows);
    EXPECT_EQ(Monster[gTerrObjList.recs[6].index].flags & (MONF_SPAWNED | MONF_RECORD_400000),
              MONF_SPAWNED | MONF_RECORD_400000);
    // Records 4 and 6 are back; record 5 was forgotten and makes no monster.
    EXPECT_EQ(LiveMonsters(), 2);

    // Block by block to the far east and back: at every step each listed thing exists while,
    // and only while, its block is in the window.
    std::vector<float> steps;
    // Halves are exact in a float, so both loops reach their end values: six steps out to 14.5 and
    // six back to 8.5. Ending at the viewer's block makes the wounded creature exist again for the
    // check after the loop.
    for (float x = 9.5f; x <= 14.5f; x += 1.0f) steps.push_back(x);
    for (float x = 13.5f; x >= 8.5f; x -= 1.0f) steps.push_back(x);
    for (const float x : steps) {
        const float at[3] = {x * kBlock, 0.0f, 11.5f * kBlock};
        TerrQuad_UpdateWindow(at);
        int listedCreatures = 0;
        for (int i = 0; i < gTerrObjList.count; ++i) {
            const TerrObjListRecord& r = gTerrObjList.recs[i];
            if (!(r.flags & TOBJF_INUSE)) continue;
            // The block comes from the record's own position, so this also requires that position
            // to stay in the right block after a thing has been moved and stored.
            EXPECT_EQ(r.index != -1, InWindow(TerrQuad_BlockOfPoint(r.pos))) << "record " << i << " at " << x;
            listedCreatures += r.kind == TOBJ_CREATURE && r.index != -1;
        }
        // The loop above sees just creatures that a record points to. Comparing with all monster
        // rows in use also catches one that lost its record.
        EXPECT_EQ(LiveMonsters(), listedCreatures) << "no creature left behind at " << x;
    }
    EXPECT_EQ(Monster[gTerrObjList.recs[4].index].hitPoints, 3);

    // The segment save stores the window, compacts the slot file and writes the list.
    TerrQuad_SaveSegmentObjects(1);
    // The file can have exactly this size, the head plus the blobs in use, if compaction left no
    // gaps and no freed blobs.
    int64_t used = kTerrFileInfoHeadBytes;
    for (int s = 0; s < TOBJLIST_MAXRECS; ++s)
        if (gTerrObjList.head->slotUsed[s] & 1) used += gTerrObjList.head->slotSize[s];
    EXPECT_EQ(FileSize("Z4SEG00.NFO"), used);
    // The list file is a 4-byte start followed by the records: seven were loaded and the forgotten
    // creature is gone, which leaves six.
    EXPECT_EQ(FileSize("Z4SEG00.LST"), 4 + 6 * kTerrObjListRecordBytes) << "the forgotten one packed away";
    EXPECT_EQ(gTerrObjWriteFailures, 0);
    Terrain_Free();
}

// A stored blob that reads back but builds nothing: the record makes its thing fresh and lets
// the slot go, in the file's head too, so no slot is lost however often it happens.
TEST_F(TerrObjWalk, AnUnbuildableBlobFreesItsSlot) {
    kit::TerrainDescription d = vxtest::FlatTerrain();
    // One record of each kind stands in the same block, so a single block load takes all three
    // through their restore paths.
    d.list = {vxtest::Listed(TOBJ_PROP, 1, 8.4f * kBlock, 11.4f * kBlock),
              vxtest::Listed(TOBJ_ITEM, 26, 8.5f * kBlock, 11.4f * kBlock),
              vxtest::Listed(TOBJ_CREATURE, 5, 8.6f * kBlock, 11.4f * kBlock)};
    vxtest::LoadFlatSpoke(d, kViewer);
    const int block = TerrQuad_BlockOfPoint(gTerrObjList.recs[0].pos);
    // Five bytes fit no stored layout. The slot itself is valid and reads back, so the failure
    // comes when the thing is built from the blob.
    const std::vector<uint8_t> junk = Blob(5, 0x5A);
    int start = -1;
    for (int round = 0; round < 20; ++round) {
        TerrQuad_WriteTerrObjFileInfo(block);
        for (int i = 0; i < 3; ++i) {
            TerrObjListRecord& r = gTerrObjList.recs[i];
            // The block was just stored, so a record may or may not hold a slot here. Passing
            // r.slot overwrites the one it has, and -1 takes a free one; either way all three
            // records then point to junk.
            r.slot = TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, junk.data(), static_cast<int>(junk.size()), r.slot);
            ASSERT_NE(r.slot, -1);
        }
        // The count is taken once, in the first round, when all three records hold a slot. If a
        // load failed to free even one, the next round would count more than this.
        if (start < 0) start = UsedSlots();
        EXPECT_EQ(UsedSlots(), start) << "round " << round;
        LoadTerrListObjectsBlock(block);
        for (int i = 0; i < 3; ++i) {
            const int32_t index = gTerrObjList.recs[i].index, slot = gTerrObjList.recs[i].slot;
            ASSERT_NE(index, -1) << "made fresh from its record: " << i;
            EXPECT_EQ(slot, -1) << i;
        }
    }
    // The last load released the three junk slots and nothing was stored after it.
    EXPECT_EQ(UsedSlots(), start - 3);
    gTerrObjInfoFile = TerrQuad_CompactFileInfo(gTerrObjInfoFile, "Z4SEG00.NFO");
    EXPECT_EQ(UsedSlots(), start - 3) << "compaction keeps nothing of them";
    // Props and items are rebuilt through one function and creatures through another, so both must
    // have reported the mismatch.
    EXPECT_NE(DebugLogText().find("TerrQuad_FetchObjectData:: FILEINFO RECORD SIZE MISMATCH!"), std::string::npos);
    EXPECT_NE(DebugLogText().find("TerrQuad_FetchMonsterData:: FILEINFO RECORD SIZE MISMATCH!"), std::string::npos);
    Terrain_Free();
}

TEST_F(TerrObjWalk, AnObjectBlobComesBackAsItWas) {
    OpenFiles({});
    const float at[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock}, angles[3] = {0, 300, 0};
    ASSERT_EQ(LoadItemObject(10, 29, at, angles, 2), 0);
    // The next lines give the item state kept in different places: a flag on the object, a
    // remaining time in the world item list and an extension record. The blob has to carry all of
    // it.
    gTerrObj[10]->flags |= GOBJF_MARKED;
    AddWorldItemList(10);
    WorldItemList_SetRemaining(10, 4321);
    ObjectExt* ext = NewObjectExt(10, OBJEXT_ITEM);
    ext->words[5] = 77;
    gTerrObjExt[10] = ext;
    uint8_t buffer[kTerrObjBlobBuffer];
    // An object with an extension uses the longer of the two blob sizes.
    ASSERT_EQ(TerrQuad_StoreObjectData(buffer, 10), kTerrObjBlobExtBytes);
    DestroyTerrObject(10);
    // The blob is fetched into index 11 although it was stored from 10, so whatever depends on the
    // index, such as the owner of the extension, has to be set anew and not taken from the blob.
    EXPECT_EQ(TerrQuad_FetchObjectData(buffer, kTerrObjBlobExtBytes, 11), 11);
    ASSERT_NE(gTerrObj[11], nullptr);
    EXPECT_EQ(gTerrObj[11]->angles[1], 300.0f);
    EXPECT_TRUE(gTerrObj[11]->flags & GOBJF_MARKED);
    EXPECT_EQ(WorldItemList_Remaining(11), 4321);
    ASSERT_NE(gTerrObjExt[11], nullptr);
    EXPECT_EQ(gTerrObjExt[11]->words[5], 77);
    EXPECT_EQ(gTerrObjExt[11]->owner, 11);
    // A blob whose size does not fit its layout builds nothing.
    EXPECT_EQ(TerrQuad_FetchObjectData(buffer, kTerrObjBlobBytes, 12), -1);
    EXPECT_EQ(gTerrObj[12], nullptr);
    EXPECT_NE(DebugLogText().find("TerrQuad_FetchObjectData:: FILEINFO RECORD SIZE MISMATCH!"), std::string::npos);
    TerrQuad_CloseTerrObjFiles();
}

// A terrain spoke's list sets its world tags by the records' ids without counting them: the
// ladder of spoke 0 is still found by its tag, used, and climbed.
TEST_F(TerrObjWalk, AListedLadderIsFoundByItsTagAndClimbed) {
    const LadderRow* row = Ladder_Row(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->spoke, 0);
    kit::TerrainDescription d = vxtest::FlatTerrain();
    d.list = {vxtest::Listed(TOBJ_PROP, 6, 64.0f, 64.0f, row->tags[0])};
    d.list.back().angles[1] = 256;
    // The viewer stands in the middle of block 0, which also holds the ladder at (64, 64), so the
    // ladder is made when the spoke loads.
    const float corner[3] = {0.5f * kBlock, 0.0f, 0.5f * kBlock};
    vxtest::LoadFlatSpoke(d, corner);
    EXPECT_EQ(gNumWorldTags, 0);
    const int ladder = gTerrObjList.recs[0].index;
    ASSERT_GE(ladder, 0);
    // The counter of world tags is still 0, so the lookup must not use it as a bound or the ladder
    // would not be found.
    EXPECT_EQ(WorldTag_Lookup(row->tags[0]), OBJTAG_PROP + ladder);

    GOBJ hero{};
    creaturetest::StandBody(&hero, 0, 150.0f, 150.0f, 128.0f, 600.0f, 0.0f);
    Ladder_Use(0, gTerrObj[ladder]->tag);
    ASSERT_TRUE(hero.motionState & MOTION_MOVE_A) << "climbing up";
    EXPECT_EQ(Monster[0].climb.ladder, 0);
    // Using the ladder sets two goals from its row: the top as the point to climb to and the exit
    // as the later destination.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Monster[0].climb.point[k], row->top[k]) << k;
        EXPECT_EQ(Monster[0].destination[k], row->exit[k]) << k;
    }
    // Both globals describe the same frame, 0.05 seconds or 50 milliseconds, and must agree. Forty
    // frames give the climb at most two seconds, and the bound keeps a stuck climb from looping
    // forever.
    gFrameSec = 0.05f;
    gFrameMs = 50.0f;
    for (int frame = 0; frame < 40 && Monster[0].climb.phase < 1; ++frame) UpdateLadderClimb(0);
    EXPECT_FLOAT_EQ(Monster[0].angles[1], 768.0f) << "facing the ladder";
    EXPECT_GE(Monster[0].climb.phase, 1) << "the top reached";
    EXPECT_GT(Monster[0].position[1], 0.75f * row->top[1]) << "up the ladder";
    EXPECT_FALSE(gTerrObj[ladder]->flags & GOBJF_NOPICK) << "the ladder takes part in collision again";
    // The body is a local variable linked into the object lists, so it must be taken out before it
    // goes out of scope, or the lists would keep a dangling pointer.
    OLIST_Unlink(&hero);
    Terrain_Free();
}
