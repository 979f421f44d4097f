// The building of spoke 4 with its objects on screen: the hall's props and items, placed by
// the building's object list, are drawn in the level frame.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/player_object_services.h"
#include "render/model_manager.h"
#include "script/hit_props.h"
#include "shell/level_tick.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/shell/building_spoke.h"
#include "tools/kit/datakit.h"
#include "tools/kit/object_files.h"
#include "world/bsp.h"
#include "tests/support/test_paths.h"

namespace {

// Runs the level with a building loaded and checks both the object tables and the picture on
// screen. EnterBuildingHall brings the level up, after which the tests read the global object,
// record and tag tables. Three level frames are turned before the presented picture is read back,
// and the pictures are written out as PNG files for looking at. The first test draws the same view
// with and without its objects and counts the pixels that differ. Each test ends by setting the
// quit state and then leaving the level, which empties the global tables again.
std::vector<uint32_t> Frame(int* w, int* h) {
    for (int frame = 0; frame < 3; ++frame) {
        Level_UpdateAndRender(gControlPC);
        Frame_End();
    }
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, w, h));
    return pixels;
}

// Kept with the build's test output, or where VORNAK_KEEP_PNG says.
void Keep(const std::vector<uint32_t>& pixels, int w, int h, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(vxtest::kTestDataDir).parent_path() / "test-output";
    std::string path = (dir / name).string();
    // The environment value is a prefix, not a directory: /tmp/run gives
    // /tmp/run.spoke4_objects.png.
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG")) path = std::string(keep) + "." + name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    plat::Gfx_WritePng(path, pixels, w, h);
}

TEST(ObjectSpokeDraw, TheHallShowsThePropsAndItemsOfItsObjectList) {
    EnterBuildingHall(640, 480);
    // A failed ASSERT inside the helper returns only from the helper, so the test has to look for
    // it and stop here.
    ASSERT_FALSE(HasFatalFailure());

    // Every record of the list stands where it says, on the hall floor, with its model.
    const auto& list = kit::DemoBuildingObjects();
    // List and world table are walked with the same index below, which works because the 'M'
    // records come after the objects.
    const auto objects = std::count_if(list.begin(), list.end(), [](const auto& r) { return r.kind != 'M'; });
    ASSERT_EQ(gTerrObjCount, static_cast<int>(objects)) << "the creatures come last and are no world objects";
    const BSPMap* map = BSPMapTable[1].map;
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < gTerrObjCount; ++i) {
        const GOBJ* obj = gTerrObj[i];
        ASSERT_NE(obj, nullptr) << i;
        EXPECT_EQ(obj->tag, (list[i].kind == 'P' ? OBJTAG_PROP : OBJTAG_ITEM) + i);
        EXPECT_EQ(gTerrObjRecNo[i], list[i].number);
        EXPECT_NE(obj->model, nullptr) << i;
        EXPECT_FLOAT_EQ(obj->base[0], map->origin[0] + list[i].position[0]);
        EXPECT_FLOAT_EQ(obj->base[2], map->origin[2] + list[i].position[2]);
        EXPECT_NEAR(obj->base[1], map->origin[1], 2.0f) << "on the floor: " << i;
        EXPECT_EQ(obj->feetBsp, 1) << i;
        // The building's share of the tag table is counted from 1, so object 0 sits one past the
        // base.
        EXPECT_EQ(gOBJTag[gWorldTagBase[1] + i + 1], obj->tag);
    }
    EXPECT_STREQ(gPropRec[1]->name, "Crate");

    int w = 0, h = 0;
    std::vector<uint32_t> shown = Frame(&w, &h);
    Keep(shown, w, h, "spoke4_objects.png");
    // The same view without the objects: what they covered changes.
    for (int i = 0; i < gTerrObjCount; ++i) gTerrObj[i]->visible = 0;
    std::vector<uint32_t> hidden = Frame(&w, &h);
    Keep(hidden, w, h, "spoke4_no_objects.png");
    ASSERT_EQ(shown.size(), hidden.size());
    int changed = 0;
    // The mask drops the top byte and compares colour alone. At 640 by 480 the bar below is 307200
    // / 50 = 6144 pixels.
    for (size_t i = 0; i < shown.size(); ++i) changed += (shown[i] & 0xFFFFFFu) != (hidden[i] & 0xFFFFFFu);
    EXPECT_GT(changed, w * h / 50) << "the objects cover part of the picture";
    gGameState = GS_HOSTQUIT;
    Level_Leave();
    // Leaving the spoke frees its objects.
    EXPECT_EQ(gTerrObjCount, 0);
    EXPECT_EQ(gPropRec[1], nullptr);
}

TEST(ObjectSpokeDraw, TheLeverHasItsFourPosesAndTheBladeStrikesFromItsBone) {
    EnterBuildingHall(640, 480);
    ASSERT_FALSE(HasFatalFailure());
    // Goes from record number to tag to index in the world table; a negative index means that the
    // object was not found.
    const int lever = ObjTag_ToWorldIndex(WorldTag_Lookup(kit::DemoBuildingPropTag(kit::kDemoLeverRecord)));
    ASSERT_GE(lever, 0);
    ASSERT_NE(gTerrObj[lever]->model, nullptr);
    for (int slot : {100, 101, 102, 103})  // off, pull, on, push
        EXPECT_NE(CheckZEMModelAnimation(gTerrObj[lever]->model, slot), 0) << slot;
    EXPECT_NE(PropRec_Flags(kit::kDemoLeverRecord) & PROPF_SWITCH, 0u) << "the object key uses it as a switch";

    const int blade = ObjTag_ToWorldIndex(WorldTag_Lookup(kit::DemoBuildingPropTag(kit::kDemoBladeRecord)));
    ASSERT_GE(blade, 0);
    ASSERT_EQ(gHitPropCount, 1);
    EXPECT_EQ(gHitProps[0].object, blade);
    EXPECT_EQ(gHitProps[0].type, 1);
    const GOBJ* obj = gTerrObj[blade];
    ASSERT_NE(obj->model, nullptr);
    float bone[3];
    // The array is not initialised, so a bone that is not found has to end the test before the
    // height checks read it.
    ASSERT_NE(GetZEMModelBonePositionByName(obj->model, "HitBaseA", bone, nullptr), 0);
    EXPECT_GT(bone[1], obj->base[1] + 200.0f) << "the arm crosses the post's top";
    EXPECT_LT(bone[1], obj->base[1] + 640.0f);
    gGameState = GS_HOSTQUIT;
    Level_Leave();
}

}  // namespace
