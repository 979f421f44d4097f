// Each hero's order among the heroes of its player, by the party list.
#include <gtest/gtest.h>

#include "characters/party_roster.h"
#include "creatures/spoke_creature_services.h"

namespace {

TEST(PCOwnerIndex, EachHeroCountsTheHeroesOfItsPlayerBeforeIt) {
    const int32_t list[] = {5, 0, 2, 7, 1};
    const int32_t owners[kPartyRows] = {0x22, 0x11, 0x11, 0, 0, 0x11, 0, 0x22};
    for (int row = 0; row < kPartyRows; ++row) gPCData[row].owner = owners[row];
    gPartyCount = 5;
    for (int i = 0; i < gPartyCount; ++i) gPartyList[i] = list[i];
    ComputePCOwnerIndexes();
    EXPECT_EQ(gPCOwnerIndex[5], 0);
    EXPECT_EQ(gPCOwnerIndex[0], 0);
    EXPECT_EQ(gPCOwnerIndex[2], 1);
    EXPECT_EQ(gPCOwnerIndex[7], 1);
    EXPECT_EQ(gPCOwnerIndex[1], 2);
    for (int row : {3, 4, 6}) EXPECT_EQ(gPCOwnerIndex[row], -1) << "not in the party";
    // A damaged list: rows outside the party and a row listed twice.
    gPartyList[1] = 9;
    gPartyList[3] = 5;
    ComputePCOwnerIndexes();
    EXPECT_EQ(gPCOwnerIndex[5], 0);
    EXPECT_EQ(gPCOwnerIndex[0], -1);
    EXPECT_EQ(gPCOwnerIndex[2], 1);
    EXPECT_EQ(gPCOwnerIndex[1], 2) << "the row listed twice counts where it first stands";
}

}  // namespace
