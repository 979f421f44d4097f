// The pending party teleport and the campfire list.
#include "script/party_teleport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/effect_messages.h"
#include "objects/gobj.h"
#include "shell/spoke.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"
#include "tests/creatures/combat_fixture.h"
#include "world/bsp.h"

namespace {

constexpr int kCampfire = 30;  // world object index of the campfire prop
constexpr int32_t kCampfireTag = OBJTAG_PROP + kCampfire;

// The campfire's zeroed position puts it at the origin, so a row's x is its distance from it. Both
// party rows start within reach, at 1000 and 2000 units, and a test that does not move them
// depends on that.
struct Campfires : ::testing::Test {
    GOBJ campfire{};

    void SetUp() override {
        nettest::SinglePlayer();
        for (auto& m : Monster) m = MonsterData{};
        gTerrObj[kCampfire] = &campfire;
        campfire.tag = kCampfireTag;
        gCampRequest = 0;
        UsedObjects_Reset();
        Stand(0, 1000.0f);
        Stand(1, -2000.0f);
    }
    void TearDown() override { gTerrObj[kCampfire] = nullptr; }

    // Party row `row` in use, `x` units from the campfire (which stands at the origin).
    static void Stand(int row, float x) {
        Monster[row].inUse = 1;
        Monster[row].position[0] = x;
        Monster[row].position[1] = 0.0f;
        Monster[row].position[2] = 0.0f;
    }
};

}  // namespace

TEST_F(Campfires, ACampNeedsTheWholePartyNearAnUnusedCampfireAndNoCampThisFrame) {
    // The reach includes 4096 and ends before 4097. Of the two non-zero camp codes tried, only 18
    // refuses. An item tag with the campfire's own slot number is refused as well.
    struct Case {
        const char* what;
        float secondMember;  // distance of row 1 (not in use when negative)
        int32_t campRequest;
        bool usedBefore;
        int32_t tag;
        int expected;
    } cases[] = {
        {"the party near", 4096.0f, 0, false, kCampfireTag, 1},
        {"one member too far", 4097.0f, 0, false, kCampfireTag, 0},
        {"a far row not in use", -9000.0f, 0, false, kCampfireTag, 1},
        {"a camp granted this frame", 100.0f, 18, false, kCampfireTag, 0},
        {"another camp code", 100.0f, 1, false, kCampfireTag, 1},
        {"the campfire used before", 100.0f, 0, true, kCampfireTag, 0},
        {"an item tag", 100.0f, 0, false, OBJTAG_ITEM + kCampfire, 0},
        {"no object there", 100.0f, 0, false, OBJTAG_PROP + kCampfire + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty list, or the campfire used in one case would be refused in the
        // next.
        UsedObjects_Reset();
        Stand(1, c.secondMember < 0 ? -c.secondMember : c.secondMember);
        // This must follow Stand, which sets inUse to 1. For -9000 the row stands at 9000 but is
        // out of use, so its distance does not count.
        Monster[1].inUse = c.secondMember >= 0;
        gCampRequest = c.campRequest;
        if (c.usedBefore) UsedObject_Add(c.tag);
        EXPECT_EQ(UsedObject_CanUse(c.tag), c.expected);
    }
}

TEST_F(Campfires, TheSeventeenthCampfirePushesTheFirstOutOfTheList) {
    // This fills the list to its limit with tags for slots 100 upward; the next add then has to
    // drop the first of them.
    for (int i = 0; i < kUsedObjects; ++i) UsedObject_Add(OBJTAG_PROP + 100 + i);
    UsedObject_Add(kCampfireTag);
    EXPECT_EQ(UsedObject_CanUse(kCampfireTag), 0) << "the newest is remembered";
    ASSERT_EQ(gUsedObjectCount, kUsedObjects);
    EXPECT_EQ(gUsedObjects[0].tag, OBJTAG_PROP + 101) << "the oldest went, the others moved up";
    EXPECT_EQ(gUsedObjects[kUsedObjects - 1].tag, kCampfireTag);
    for (const UsedObject& u : gUsedObjects) EXPECT_EQ(u.stamp, kUsedObjectStamp);
    // The forgotten campfire serves again.
    gTerrObj[100] = &campfire;
    // The borrowed object still carries the tag of slot 30, so the check finds it through the slot
    // number in the tag it is given. Both party rows are in reach from SetUp.
    EXPECT_EQ(UsedObject_CanUse(OBJTAG_PROP + 100), 1);
    EXPECT_EQ(UsedObject_CanUse(OBJTAG_PROP + 101), 0);
    gTerrObj[100] = nullptr;
}

struct PartyTeleport : vxtest::CombatWorld {};

TEST_F(PartyTeleport, APendingMoonBridgeTeleportIsCarriedOut) {
    nettest::SinglePlayer();
    gSpokeNumber = 5;
    // A request that names the current spoke counts as no pending change.
    gSpokeChange = SpokeChangeRequest{5, 0, 0, {}, -1, -1, 0};
    Creature(0);
    Monster[0].riddenMount = Monster[0].mountIndex = -1;
    gPartyCount = 1;
    gPartyList[0] = 0;
    BSPMap* map = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
    map->origin[0] = 1000.0f;
    map->origin[1] = 0.0f;
    map->origin[2] = 3000.0f;
    BSPMapTable[2].map = map;
    const float point[3] = {kX + 10.0f, 20.0f, kZ + 30.0f};

    // The same spoke: the party moves at once, by the piece's origin or in world coordinates.
    for (int piece : {2, -1}) {
        NetMsg_MBTELEPORT(5, piece, point);
        ASSERT_EQ(gPendingPartyTeleport.pending, 1);
        // The message only fills the pending record. The test then takes it as a consumer would,
        // clearing the flag first and passing the stored values on.
        gPendingPartyTeleport.pending = 0;
        Party_TeleportTo(gPendingPartyTeleport.spoke, gPendingPartyTeleport.entry, gPendingPartyTeleport.point);
        // Piece 2 adds its origin, so x becomes kX + 1010 and z becomes kZ + 3030. Piece -1 means
        // that the point is already in world coordinates.
        const float shift = piece == 2 ? 1.0f : 0.0f;
        EXPECT_EQ(Monster[0].position[0], point[0] + 1000.0f * shift);
        EXPECT_EQ(Monster[0].position[2], point[2] + 3000.0f * shift);
        EXPECT_EQ(Monster[0].obj->base[0], Monster[0].position[0]) << "the body follows";
        EXPECT_FALSE(Spoke_ChangePending());
    }
    const float there[3] = {Monster[0].position[0], Monster[0].position[1], Monster[0].position[2]};
    auto stayed = [&] {
        return Monster[0].position[0] == there[0] && Monster[0].position[1] == there[1] &&
               Monster[0].position[2] == there[2];
    };
    // A piece this spoke has not loaded, or one outside the table, is refused.
    Party_TeleportTo(5, 3, point);
    // MAX_BSP_PIECES is the first index past the table, so it must be caught before the table is
    // read.
    Party_TeleportTo(5, MAX_BSP_PIECES, point);
    EXPECT_TRUE(stayed());
    EXPECT_EQ(nettest::LogLinesWith("ZORN4: TELEPORT BSP IS NULL"), 1);

    // Another spoke: the spoke loop changes spoke, arriving at the point and setting no switch.
    Party_TeleportTo(9, 3, point);
    EXPECT_TRUE(stayed());
    EXPECT_TRUE(Spoke_ChangePending());
    EXPECT_EQ(gSpokeChange.spoke, 9);
    EXPECT_EQ(gSpokeChange.piece, 3);
    EXPECT_EQ(gSpokeChange.exactEntry, 1);
    EXPECT_EQ(gSpokeChange.switchIndex, -1);
    // The stored point is the one passed in; no piece origin has been added to it.
    EXPECT_EQ(gSpokeChange.point[2], point[2]);

    // A joiner never moves the party.
    gSpokeChange.spoke = gSpokeNumber;
    nettest::Joiner();
    Party_TeleportTo(9, -1, point);
    Party_TeleportTo(5, -1, point);
    EXPECT_FALSE(Spoke_ChangePending());
    EXPECT_TRUE(stayed());
    // The table must let go of the map before it is freed.
    BSPMapTable[2].map = nullptr;
    std::free(map);
}
