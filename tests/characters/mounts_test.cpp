// The mount table: records made and filled by ADDMOUNT, emptied by REMOVEMOUNT.
#include "characters/mounts.h"

#include <gtest/gtest.h>

#include "creatures/monster_data.h"
#include "tests/support/game_run.h"

namespace {

struct MountTable : ::testing::Test {
    void SetUp() override {
        Mount_ResetAll();
        for (MonsterData& m : Monster) {
            m = MonsterData{};
            m.riddenMount = m.mountIndex = -1;
        }
    }
};

}  // namespace

TEST_F(MountTable, TheFirstRiderMakesAOnePlaceRecord) {
    EXPECT_EQ(Mount_FindFree(), 0);
    ASSERT_EQ(ADDMOUNT(0, 20), 0);
    const MountRec& rec = gMounts[0];
    EXPECT_EQ(rec.mountRow, 20);
    EXPECT_EQ(rec.places, 1);
    EXPECT_EQ(rec.riders[0], 0);
    for (int place = 1; place < kMountRiderPlaces; ++place) EXPECT_EQ(rec.riders[place], -1);
    EXPECT_EQ(Monster[0].riddenMount, 20);
    EXPECT_EQ(Monster[20].mountIndex, 0);
    EXPECT_EQ(Mount_FindFree(), 1);

    // A second rider finds the one place taken; the first stays.
    EXPECT_EQ(ADDMOUNT(1, 20), -1);
    EXPECT_EQ(Monster[1].riddenMount, -1);
    EXPECT_EQ(rec.riders[0], 0);
}

TEST_F(MountTable, RemovingRidersFreesTheRecordWithTheLast) {
    ADDMOUNT(0, 20);
    gMounts[0].places = 2;  // a record with a second place, as a peer's mount change leaves it
    ASSERT_EQ(ADDMOUNT(1, 20), 0);
    EXPECT_EQ(gMounts[0].riders[1], 1);

    REMOVEMOUNT(5, 20);  // not on this mount: the others and the record stay
    EXPECT_EQ(gMounts[0].mountRow, 20);
    EXPECT_EQ(Monster[20].mountIndex, 0);
    REMOVEMOUNT(0, 20);
    EXPECT_EQ(Monster[0].riddenMount, -1);
    EXPECT_EQ(gMounts[0].riders[0], -1);
    EXPECT_EQ(gMounts[0].mountRow, 20);
    REMOVEMOUNT(1, 20);
    EXPECT_EQ(gMounts[0].mountRow, -1);
    EXPECT_EQ(Monster[20].mountIndex, -1);
}

TEST_F(MountTable, AFullTableLeavesTheRiderOnFoot) {
    for (int i = 0; i < kMaxMounts; ++i) ASSERT_EQ(ADDMOUNT(8 + i, 100 + i), i);
    EXPECT_EQ(Mount_FindFree(), -1);
    Monster[0].riddenMount = 130;  // whatever it held before
    EXPECT_EQ(ADDMOUNT(0, 130), -1);
    EXPECT_EQ(Monster[0].riddenMount, -1);
    EXPECT_EQ(Monster[130].mountIndex, -1);
    Mount_ResetAll();
    EXPECT_EQ(Mount_FindFree(), 0);
}

TEST_F(MountTable, RemovingFromAMountWithoutARecordIsReported) {
    Monster[0].riddenMount = 20;
    REMOVEMOUNT(0, 20);
    EXPECT_EQ(Monster[0].riddenMount, -1);
    bool logged = false;
    for (const std::string& line : vxtest::ReadLines("debug.log"))
        logged = logged || line.find("ZORN4: REMOVEMOUNT PC MOUNT HAS NO INDEX") != std::string::npos;
    EXPECT_TRUE(logged);
}
