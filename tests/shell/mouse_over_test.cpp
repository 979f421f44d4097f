// Projection of world points to screen pixels, the tag index search and the label of the
// thing under the mouse.
#include <gtest/gtest.h>

#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/label_object_services.h"
#include "render/screen.h"
#include "render/view.h"
#include "screens/tooltips.h"
#include "shell/player_input.h"
#include "shell/spoke.h"
#include "shell/world_to_screen.h"
#include "tests/objects/prop_records_fixture.h"

namespace {

TEST(WorldToScreen, TheScreenEdgeIsComparedBeforeTruncation) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    CardView v;
    Card_InitView(&v, nullptr, nullptr, 640, 480, 0, 0);
    // Find the camera-space x that projects to screen x = 640 and to 639.5 at depth 100.
    auto worldXFor = [&](float screenX) {
        // Halves the range until it closes on the wanted x. This relies on the screen x growing
        // with the camera x and on the answer lying between 0 and 1000.
        float lo = 0.0f, hi = 1000.0f;
        for (int i = 0; i < 100; ++i) {
            float mid = (lo + hi) / 2, c[3] = {mid, 0.0f, 100.0f}, x, y;
            Card_ProjectPoint(&v, c, &x, &y);
            (x < screenX ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    };
    // -7 is a value no visible point can give, so it shows whether the outputs were written.
    int x = -7, y = -7;
    const float inside[3] = {worldXFor(639.5f), 0.0f, 100.0f};
    EXPECT_EQ(WorldToScreen(&v, inside, &x, &y), 0);
    EXPECT_EQ(x, 639);
    // The small addition makes sure that rounding in the search can't leave the point just inside
    // the edge.
    const float edge[3] = {worldXFor(640.0f) + 0.001f, 0.0f, 100.0f};
    EXPECT_EQ(WorldToScreen(&v, edge, &x, &y), -1);
    x = y = -7;
    const float behind[3] = {0.0f, 0.0f, -50.0f};
    EXPECT_EQ(WorldToScreen(&v, behind, &x, &y), -1);
    EXPECT_EQ(x, -7) << "behind the camera the outputs are not written";
    // A depth of exactly 0 is refused like a negative one.
    const float atCamera[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(WorldToScreen(&v, atCamera, &x, &y), -1);
}

// Slots 7 and 9 hold the same tag, and the lower one wins. A tag that is not found gives 0, the
// same answer as a match in slot 0, so the index alone doesn't tell the two apart.
TEST(WorldTag, FindIndexGivesTheFirstMatchOrZero) {
    gOBJTag[0] = 0x40000010;
    gOBJTag[7] = 0x08000003;
    gOBJTag[9] = 0x08000003;
    EXPECT_EQ(WorldTag_FindIndex(0x40000010), 0);
    EXPECT_EQ(WorldTag_FindIndex(0x08000003), 7);
    EXPECT_EQ(WorldTag_FindIndex(0x12345), 0);
}

// Sets up creature 0 and a labelled door in prop slot 5, with the mouse-over tag on that door. The
// tests then change only the distance, the mode or the target. The two objects are owned by the
// fixture, which frees them and clears the pointers so that no later test finds a dead one.
class MouseOverLabel : public ::testing::Test {
protected:
    void SetUp() override {
        gCombatMode = 1;
        gSpokeNumber = 10;  // no exit rows
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        Monster[0].obj = GOBJ_New();
        gTerrObj[5] = GOBJ_New();
        gTerrObjRecNo[5] = 302;  // a special door
        vxtest::LoadPropRecords({{302, vxtest::PropRecordWith(PROPF_LABELLED)}});
        gPCData[0].skills[33].level = 5;  // reach 5 x 128 + 1024 = 1664
        gMouseOverTag = OBJTAG_PROP + 5;
        Tip_Clear();
    }
    void TearDown() override {
        GOBJ_Free(gTerrObj[5]);
        gTerrObj[5] = nullptr;
        GOBJ_Free(Monster[0].obj);
        Monster[0].obj = nullptr;
    }
};

TEST_F(MouseOverLabel, ANearDoorIsNamedAndAFarOneIsNot) {
    // 3000 lies beyond the reach of 1664, and 1500 below lies within it.
    gTerrObj[5]->base[0] = 3000.0f;
    MouseOverLabel_Draw(0);
    EXPECT_EQ(gTipLineCount, 0) << "no label";
    gTerrObj[5]->base[0] = 1500.0f;
    MouseOverLabel_Draw(0);
    ASSERT_EQ(gTipLineCount, 1) << "the prop's label: its record's name";
    EXPECT_STREQ(gTipLines[0], "PROP");
}

TEST_F(MouseOverLabel, NothingWithoutTheFreePointerOrForHiddenCreatures) {
    // The door is well within reach, so a missing label can come only from the mode.
    gTerrObj[5]->base[0] = 100.0f;
    gCombatMode = 0;
    MouseOverLabel_Draw(0);
    EXPECT_EQ(gTipLineCount, 0);
    gCombatMode = 1;
    Monster[40] = MonsterData{};
    Monster[40].inUse = 1;
    Monster[40].flags = MONF_INACTIVE;
    gMouseOverTag = OBJTAG_MONSTER + 40;
    MouseOverLabel_Draw(0);
    EXPECT_EQ(gTipLineCount, 0);
    // Only the flag changes between the two calls, so it alone was hiding the creature.
    Monster[40].flags = 0;
    MouseOverLabel_Draw(0);
    ASSERT_EQ(gTipLineCount, 2) << "the creature's name and its level line";
    EXPECT_STREQ(gTipLines[0], GetMonsterName(40));
    Monster[40].inUse = 0;
    // The two lines of the last label are removed first, so that the count of 0 speaks for the
    // next call alone.
    Tip_Clear();
    MouseOverLabel_Draw(0);
    EXPECT_EQ(gTipLineCount, 0) << "a row not in use";
    ClearMouseOverTarget();
    EXPECT_EQ(gMouseOverTag, 0);
    EXPECT_EQ(gMouseOverSelected, 0);
}

}  // namespace
