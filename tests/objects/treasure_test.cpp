// Treasure lists and tables: reading the files, their limits, and rolling items.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "objects/treasure.h"
#include "shell/random.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/treasure_files.h"

using vxtest::DebugLogText;
using vxtest::FailedExit;

namespace {

// A failed ASSERT returns only from this helper, so the calling test carries on with its next
// line, though it is marked as failed.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// Lists are numbered from 1 in the order given, because 0 means no list.
void LoadLists(const std::vector<kit::KitTreasureList>& lists) {
    Write("Z4TRLIST.DAT", kit::TreasureListFileBytes(lists));
    LoadTreasureLists();
}

// A seed whose first draw below 100 is `r`.
uint32_t SeedForFirstDraw(uint32_t r) {
    // The search has no upper bound, so r must lie below 100 or it never ends. The trial draw has
    // already used the generator, so the caller must set gRandSeed to the returned seed again
    // before rolling.
    for (uint32_t seed = 1;; ++seed) {
        gRandSeed = seed;
        if (Rand_Below(100) == r) return seed;
    }
}

}  // namespace

TEST(Treasure, DemoFilesLoadWithTheirRecords) {
    // The files go to the working directory under the names the loaders open.
    Write("Z4TRLIST.DAT", kit::TreasureListFileBytes(kit::DemoTreasureLists()));
    Write("Z4TREAS.DAT", kit::TreasureTableFileBytes(kit::DemoTreasureTables()));
    LoadTreasureLists();
    LoadTreasureTables();
    EXPECT_EQ(gNumTreasureLists, 3);
    EXPECT_EQ(gNumTreasureTables, 7);
    // Entries are the low and high ends of the ranges laid out flat: 0 and 1 belong to the first
    // range, 2 and 3 to the second.
    EXPECT_EQ(GetTreasureListEntry(1, 0), 26);
    EXPECT_EQ(GetTreasureListEntry(1, 3), 29) << "the highest number of the second range";
    EXPECT_EQ(GetTreasureListEntry(4, 0), 0) << "no such list";
    // An index past the end of the list gives 0, the same answer as a missing list.
    EXPECT_EQ(GetTreasureListEntry(1, 20), 0);
    const TreasureTable* chest = TreasureTable_Get(kit::kDemoChestTable);
    // The assertion stops the test here, since the lines below read through the pointer.
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->entry[0].kind, TREASURE_LISTS);
    EXPECT_EQ(chest->entry[0].listA, 100);
    EXPECT_EQ(chest->entry[1].c, 25);
    EXPECT_EQ(chest->entry[3].kind, TREASURE_NONE);
    const TreasureTable* trapped = TreasureTable_Get(3);
    ASSERT_NE(trapped, nullptr);
    EXPECT_EQ(trapped->entry[0].kind, TREASURE_DICE);
    EXPECT_EQ(trapped->entry[0].c, 60) << "a heal potion, always";
    EXPECT_EQ(trapped->entry[5].c, 301) << "the charged staff";
    EXPECT_NE(TreasureTable_Get(kit::kDemoMerchantStoreA), nullptr);
    const TreasureTable* purse = TreasureTable_Get(kit::kDemoWardenPurse);
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(purse->entry[0].c, kit::kDemoLessonGold) << "the warden's purse holds gold";
    EXPECT_NE(TreasureTable_Get(kit::kDemoBrutePurse), nullptr);
    // Seven tables are loaded, so 8 is past the last one.
    EXPECT_EQ(TreasureTable_Get(8), nullptr);
    EXPECT_EQ(TreasureTable_Get(0), nullptr) << "the header record is no table";
    FreeTreasureLists();
    FreeTreasureTables();
    // Freeing also clears the pointers, so a later lookup gives null instead of released memory.
    EXPECT_EQ(gTreasureLists[1], nullptr);
    EXPECT_EQ(TreasureTable_Get(1), nullptr);
}

TEST(Treasure, RollsPickTheListByChanceAndTheItemInItsRange) {
    // Lists 1..3 hold one item each; 4 a single fixed item; 5 a reversed range; 6 nothing;
    // 7 a range of five.
    LoadLists({{{{101, 101}}}, {{{102, 102}}}, {{{103, 103}}}, {{{120, 120}}}, {{{90, 80}}}, {}, {{{40, 44}}}});
    // One draw from 0 to 99 picks the list: below a the first, below a + b the second, otherwise
    // the third. With a = 30 and b = 30, draw 29 takes list 1, 30 and 59 take list 2, and 60 takes
    // list 3.
    struct Case {
        int32_t lists[3];
        int a, b;
        uint32_t firstDraw;
        int32_t item;
    };
    // Lists 0 and 9 do not exist and list 6 is empty, so all three give item 0. The reversed range
    // 90 to 80 gives its first number, 90. In {2, 1, 0} the draw of 60 falls to the third place,
    // which is filled from the second, hence item 101 of list 1.
    const Case cases[] = {
        {{1, 2, 3}, 30, 30, 0, 101},
        {{1, 2, 3}, 30, 30, 29, 101},
        {{1, 2, 3}, 30, 30, 30, 102},
        {{1, 2, 3}, 30, 30, 59, 102},
        {{1, 2, 3}, 30, 30, 60, 103},
        {{1, 2, 3}, 30, 30, 99, 103},
        {{7, 0, 0}, 0, 0, 99, 40 /* any of list 7 */},
        {{4, 0, 0}, 0, 0, 50, 120},
        {{5, 0, 0}, 100, 0, 10, 90},
        {{6, 0, 0}, 100, 0, 10, 0},
        {{0, 2, 3}, 0, 0, 99, 0},
        {{2, 1, 0}, 0, 50, 60, 101},
        {{9, 0, 0}, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The roll writes into the array it is given, so it works on a copy and the case keeps its
        // original numbers for the comparison below.
        int32_t lists[3] = {c.lists[0], c.lists[1], c.lists[2]};
        gRandSeed = SeedForFirstDraw(c.firstDraw);
        const int32_t item = RollTreasureList(lists, c.a, c.b);
        // Only the first draw is fixed by the seed. The item within a wider range depends on a
        // later draw, so any number from 40 to 44 is accepted.
        if (c.lists[0] == 7) {
            EXPECT_GE(item, 40);
            EXPECT_LE(item, 44);
        } else {
            EXPECT_EQ(item, c.item) << c.lists[0] << "," << c.lists[1] << "," << c.lists[2] << " draw " << c.firstDraw;
        }
        // Empty second and third lists are filled in the caller's entry.
        if (c.lists[0] != 0) {
            EXPECT_EQ(lists[1], c.lists[1] ? c.lists[1] : c.lists[0]);
            // The third list falls back on the second after that has been filled itself, so {7, 0,
            // 0} becomes {7, 7, 7}.
            EXPECT_EQ(lists[2], c.lists[2] ? c.lists[2] : lists[1]);
        }
    }
}

TEST(Treasure, EveryRangeOfAListComesUp) {
    // The empty range sits in the middle, so the test also shows that it does not cut off the
    // ranges after it.
    LoadLists({{{{10, 10}, {0, 0}, {20, 21}, {30, 30}}}});
    gRandSeed = 12345;
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        // The array is made anew for every roll because the roll fills its empty places. A chance
        // of 100 takes the first list whatever the draw.
        int32_t lists[3] = {1, 0, 0};
        seen.insert(RollTreasureList(lists, 100, 0));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{10, 20, 21, 30})) << "the empty range never comes up";
}

TEST(TreasureDeathTest, BadFilesAreFatal) {
    // In this style the child process is forked at the point of the check and runs just the body.
    // Its memory is lost when it exits, but the files it writes stay on disk.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        std::function<void()> body;
        std::string line;
    };
    // Order matters: the two open errors need their files to be absent, so they come before the
    // cases that write them.
    const std::vector<Case> cases = {
        {[] { LoadTreasureLists(); }, "ZORN4: Open Error On Z4TRLIST.DAT"},
        {[] { LoadTreasureTables(); }, "ZORN4: Open Error On Z4TREAS.DAT"},
        {[] {
             // The file claims 256 lists while holding none, so the limit is tested on the claimed
             // count alone.
             Write("Z4TRLIST.DAT", kit::TreasureListFileBytes({}, 256));
             LoadTreasureLists();
         },
         "ZORN4: MAX TRLISTS EXCEEDED"},
        {[] {
             Write("Z4TREAS.DAT", kit::TreasureTableFileBytes({}, 350));
             LoadTreasureTables();
         },
         "VX5150: MAX TRTABLES EXCEEDED"},
        {[] {
             Write("Z4TREAS.DAT", kit::TreasureTableFileBytes({{}}, 2));  // the second record is missing
             LoadTreasureTables();
         },
         "ZORN4: Open Error On Z4TREAS.DAT"},
    };
    for (const Case& c : cases) {
        // The empty pattern accepts whatever the child prints. The message itself is looked up in
        // the debug log once the child has ended.
        EXPECT_EXIT(c.body(), FailedExit, "");
        EXPECT_NE(DebugLogText().find("KORVEX ERROR: " + c.line), std::string::npos) << c.line;
    }
    // Counts just below the limits load.
    Write("Z4TREAS.DAT", kit::TreasureTableFileBytes(std::vector<kit::KitTreasureTable>(349)));
    // This load runs in the test process itself, not in a child, so the count can be read
    // afterwards. 349 is the highest count accepted, as 350 is fatal above.
    LoadTreasureTables();
    EXPECT_EQ(gNumTreasureTables, 349);
}
