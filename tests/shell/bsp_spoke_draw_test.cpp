// The building of spoke 4 on screen: a new game's hero changes to the building spoke, and
// the level frames that follow draw its hall (the picture is kept as a PNG on request).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/monster_update.h"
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

TEST(BspSpokeDraw, TheHeroStopsAtTheCrateAndSlidesAlongIt) {
    EnterBuildingHall(640, 480);
    ASSERT_FALSE(HasFatalFailure());
    Level_UpdateAndRender(gControlPC);
    Frame_End();
    // The building's object list puts the crate (a 1024 cube, turned by 64) first.
    const GOBJ* crate = gTerrObj[0];
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->tag, OBJTAG_PROP + 0);
    const float* c = crate->base;
    constexpr float kHalf = 512.0f, kTurn = 64.0f * 6.2831853f / 1024.0f;
    // Inside the crate's own square (in its turned frame): never.
    auto insideCrate = [&](const float* p) {
        const float dx = p[0] - c[0], dz = p[2] - c[2];
        const float lx = dx * std::cos(kTurn) - dz * std::sin(kTurn), lz = dx * std::sin(kTurn) + dz * std::cos(kTurn);
        return std::fabs(lx) < kHalf && std::fabs(lz) < kHalf;
    };
    // Aim a little to the side of the crate's centre, so the hero meets it off-centre.
    MonsterData& hero = Monster[0];
    const float toCrate[3] = {c[0] - hero.position[0], 0, c[2] - hero.position[2]};
    const float len = std::hypot(toCrate[0], toCrate[2]);
    const float aim[2] = {c[0] - toCrate[2] / len * 300.0f, c[2] + toCrate[0] / len * 300.0f};
    hero.angles[1] = std::atan2(aim[0] - hero.position[0], aim[1] - hero.position[2]) * 1024.0f / 6.2831853f;
    if (hero.angles[1] < 0) hero.angles[1] += 1024.0f;
    const float heading = hero.angles[1] * 6.2831853f / 1024.0f;
    const float forward[2] = {std::sin(heading), std::cos(heading)}, side[2] = {forward[1], -forward[0]};
    int held = 0;
    float slid = 0;  // sideways travel while held at the crate
    for (int step = 0; step < 60; ++step) {
        const float before[3] = {hero.position[0], hero.position[1], hero.position[2]};
        float turn[3] = {0, 0, 0}, move[3] = {0, 0, 100};
        MoveMonsterStep(0, turn, move);
        SyncMonsterObject(0);
        ASSERT_FALSE(insideCrate(hero.position)) << "step " << step;
        const float d[2] = {hero.position[0] - before[0], hero.position[2] - before[2]};
        const float ahead = d[0] * forward[0] + d[1] * forward[1], across = d[0] * side[0] + d[1] * side[1];
        if (ahead < 1.0f && std::hypot(hero.position[0] - c[0], hero.position[2] - c[2]) < 2.0f * kHalf) {
            ++held;
            slid += across;
        }
        ASSERT_EQ(hero.obj->gridCell >= 0, true);
        ASSERT_EQ(hero.obj->feetBsp, 1) << "listed in the building's leaves";
    }
    EXPECT_GT(held, 20) << "the crate's box held the hero back";
    EXPECT_GT(std::fabs(slid), 50.0f) << "and the hero slid along it";
    gGameState = GS_HOSTQUIT;
    Level_Leave();
}

}  // namespace
