// The building of spoke 4 on screen: a new game's hero changes to the building spoke, and
// the level frames that follow draw its hall (the picture is kept as a PNG on request).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/shell/building_spoke.h"
#include "tools/kit/datakit.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"

namespace {

TEST(BspSpokeDraw, TheBuildingSpokeDrawsItsHall) {
    EnterBuildingHall(640, 480);
    ASSERT_FALSE(HasFatalFailure());
    for (int frame = 0; frame < 3; ++frame) {
        Level_UpdateAndRender(gControlPC);
        Frame_End();
    }
    EXPECT_EQ(FindExtraBSPAtPoint(gMainView.position), 1) << "the camera is inside the building";
    EXPECT_GT(gBSPDrawStats.facesDrawn, 20);
    EXPECT_GT(gBSPDrawStats.cameraLeaf, 0);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h));
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG"))
        plat::Gfx_WritePng(std::string(keep) + ".spoke4.png", pixels, w, h);
    // Walls, floor and ceiling cover the picture: few pixels keep one colour.
    int dark = 0;
    for (uint32_t p : pixels) dark += (p & 0xFFFFFFu) == 0;
    EXPECT_LT(dark, w * h / 4);
    gGameState = GS_HOSTQUIT;
    Level_Leave();
}

}  // namespace
