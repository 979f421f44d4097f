// The sky of the demo terrain spoke on screen: a new game's hero stands at the entry of spoke
// 0, the world clock is set to noon, dusk and night, and the level frames that follow cross-
// fade the domes, drift the clouds, move the moon and light the stars. Each picture is kept
// under the test output and checked for the colours where they must be. The hero stands on
// the ground, drawn from the object list its tile brings in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/spoke_object_services.h"
#include "platform/gfx/gfx.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/new_game.h"
#include "world/foliage_buffers.h"
#include "world/sky.h"
#include "world/sprite_groups.h"
#include "world/stars.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr float kPitchUp = -120;    // the look lifted about 40 degrees
constexpr float kPitchMoon = -200;  // and about 70 degrees

struct Rgb {
    int r, g, b;
};
Rgb Split(uint32_t c) {
    return {static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255)};
}

// The mean colour of the rows [y0, y1).
Rgb Mean(const vxtest::Frame& f, int y0, int y1) {
    long s[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < f.w; ++x) {
            const Rgb c = Split(f.at(x, y));
            s[0] += c.r, s[1] += c.g, s[2] += c.b;
        }
    const long n = static_cast<long>(f.w) * (y1 - y0);
    return {static_cast<int>(s[0] / n), static_cast<int>(s[1] / n), static_cast<int>(s[2] / n)};
}

int Luma(const Rgb& c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Pixels of the rows [y0, y1) that differ between two pictures by more than `by` in a channel;
// with `green`, only those that are green in `a` (green over red and blue).
int Changed(const vxtest::Frame& a, const vxtest::Frame& b, int y0, int y1, int by, bool green = false) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.w; ++x) {
            const Rgb p = Split(a.at(x, y)), q = Split(b.at(x, y));
            if (std::abs(p.r - q.r) <= by && std::abs(p.g - q.g) <= by && std::abs(p.b - q.b) <= by) continue;
            n += !green || (p.g > p.r && p.g > p.b);
        }
    return n;
}

// Single bright pixels over a dark sky in the rows [y0, y1): brighter than each of their
// four neighbours by 24 levels.
int StarPixels(const vxtest::Frame& f, int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, 1); y < std::min(y1, f.h - 1); ++y)
        for (int x = 1; x < f.w - 1; ++x) {
            const int l = Luma(Split(f.at(x, y)));
            bool peak = true;
            for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                peak = peak && l > Luma(Split(f.at(x + d.first, y + d.second))) + 24;
            n += peak;
        }
    return n;
}

class SkyPictures : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::CopyTestDataTree(".");
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, kW, kH));
        cardtest::SettleFrames();
        Card_InitView(&gMainView, nullptr, nullptr, kW, kH, 0, 0);
        vxtest::NewGameParty();
        gRandSeed = 0x2468ACE1u;
        EffectsSky_Init();  // the start-up's stars
        vxtest::EnterFirstSpoke();
        ASSERT_EQ(gSpokeNumber, 0);
        ASSERT_TRUE(gSpokeHasTerrain);
        // The spoke's monsters stay out of the creature update: thinking, they would walk into
        // the view and draw on the random generator the clouds and the stars use.
        for (int row = kPartyRows; row < gMonsterCount; ++row) Monster[row].bodyState = BODY_SKIP_UPDATE;
    }
    void TearDown() override {
        gGameState = GS_HOSTQUIT;
        Level_Leave();
    }

    // Sets the clock, looks along `heading` (+x unless given) lifted by `pitch` and runs frames of half a second until
    // the sky has settled (a cross-fade takes five seconds); the last frame's picture.
    vxtest::Frame Snap(int hhmm, float pitch, const char* name, float heading = 256) {
        SetWorldTime(hhmm);
        gWorldClock.rate = 0;  // the clock stands still while the frames run
        Monster[0].angles[1] = heading;
        gPCLookAngles[0][0] = pitch;
        gCameraReset = 1;
        for (int frame = 0; frame < 14; ++frame) {
            plat::Gfx_CurrentDevice()->SetDrawing(frame == 13);  // only the picture read is drawn
            gFrameMs = 500;
            gFrameSec = 0.5f;
            Level_UpdateAndRender(gControlPC);
            Frame_End();
        }
        const vxtest::Frame f = vxtest::PresentedFrame();
        EXPECT_TRUE(vxtest::KeepPicture(name, f));
        return f;
    }
};

}  // namespace

TEST_F(SkyPictures, NoonDuskAndNightOverTheDemoTerrain) {
    const vxtest::Frame noon = Snap(1200, kPitchUp, "sky_noon");
    ASSERT_EQ(noon.w, kW);
    EXPECT_EQ(gSkyShownClass, kSkyClassDay);
    const Rgb noonSky = Mean(noon, 0, kH / 8);
    EXPECT_GT(noonSky.b, noonSky.r + 40) << "a blue sky at noon";
    EXPECT_EQ(StarPixels(noon, 0, kH / 2), 0) << "no stars by day";

    const vxtest::Frame dusk = Snap(1900, kPitchUp, "sky_dusk");
    EXPECT_EQ(gSkyShownClass, kSkyClassDusk);
    const Rgb duskSky = Mean(dusk, 0, kH / 8);
    EXPECT_LT(Luma(duskSky), Luma(noonSky)) << "the dusk sky is darker";
    EXPECT_GT(duskSky.r * 100 / std::max(duskSky.b, 1), noonSky.r * 100 / std::max(noonSky.b, 1))
        << "and redder than at noon";

    const vxtest::Frame night = Snap(2230, kPitchUp, "sky_night");
    EXPECT_EQ(gSkyShownClass, kSkyClassNight);
    const Rgb nightSky = Mean(night, 0, kH / 8);
    EXPECT_LT(Luma(nightSky), 40) << "a dark sky at night";
    EXPECT_GT(StarPixels(night, 0, kH / 2), 20) << "stars at night";

    // Higher up towards +x the moon stands, 69 degrees above the horizon at 22:30; seen through
    // the hero's eyes, since at that pitch the following camera looks past the hero's body.
    gThirdPerson = 0;
    const vxtest::Frame moon = Snap(2230, kPitchMoon, "sky_night_moon");
    gThirdPerson = 1;
    int bright = 0;
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW; ++x) bright += Luma(Split(moon.at(x, y))) > 150;
    EXPECT_GT(bright, 4) << "the moon's disc (a few pixels across at this view's width)";
}

TEST_F(SkyPictures, TheHeroStandsOnTheGroundDrawnFromTheObjectList) {
    constexpr float kPitchDown = 40;  // the look lowered about 14 degrees
    const vxtest::Frame f = Snap(1200, kPitchDown, "terrain_hero");
    const GOBJ* hero = Monster[gControlPC].obj;
    ASSERT_NE(hero, nullptr);
    float ground[3] = {hero->base[0], hero->base[1], hero->base[2]};
    ground[1] = 1.0e6f;  // far above: the ground query puts the point down on the ground
    TerrainHeightAt(ground, 1);
    EXPECT_GE(hero->base[1], ground[1]) << "not sunk into the ground";
    EXPECT_LE(hero->base[1], ground[1] + 256.0f) << "and not floating above it";
    // The camera follows behind the hero: its brown body fills the middle of the picture,
    // where grass (green over red) and sky (blue) have no pixel with red well over green.
    int body = 0;
    for (int y = kH / 4; y < kH; ++y)
        for (int x = kW * 3 / 8; x < kW * 5 / 8; ++x) {
            const Rgb c = Split(f.at(x, y));
            body += c.r > c.g + 12 && c.r > c.b + 24;
        }
    EXPECT_GT(body, 400) << "the hero's body";
}

TEST_F(SkyPictures, TreesAndGrassStandInTheMeadowAtNoonDuskAndNight) {
    // Through the hero's eyes, a little down across the meadow towards the tree at its edge.
    gThirdPerson = 0;
    constexpr float kPitchDown = 40;
    const int times[3] = {1200, 1900, 2230};
    const char* names[3][3] = {{"foliage_noon", "foliage_noon_no_grass", "foliage_noon_bare"},
                               {"foliage_dusk", "foliage_dusk_no_grass", "foliage_dusk_bare"},
                               {"foliage_night", "foliage_night_no_grass", "foliage_night_bare"}};
    vxtest::Frame all[3], noGrass[3], bare[3];
    for (int t = 0; t < 3; ++t) all[t] = Snap(times[t], kPitchDown, names[t][0]);
    EXPECT_GT(gSpriteDrawStats.sprites, 100) << "the meadow's sprites are drawn";
    EXPECT_LE(gSpriteDrawStats.draws, 6) << "in a draw or two per picture";
    // Without the sprite groups, then without the trees as well.
    for (int i = 0; i < gSpriteGroupCount; ++i) DestroySpriteGroupObj(i);
    for (int t = 0; t < 3; ++t) noGrass[t] = Snap(times[t], kPitchDown, names[t][1]);
    int trees = 0;
    for (int i = 0; i < gTerrObjCount; ++i)
        if (gTerrObj[i] && (gTerrObj[i]->kindCode & 0x20)) {
            gTerrObj[i]->visible = 0;
            ++trees;
        }
    ASSERT_GT(trees, 0);
    for (int t = 0; t < 3; ++t) bare[t] = Snap(times[t], kPitchDown, names[t][2]);
    gThirdPerson = 1;

    // The ground below the horizon changes only with the grass; the tree changes the view
    // ahead (its crown stands against the sky, its trunk on the ground).
    const int ground0 = kH / 2, treeRows = kH * 3 / 4;
    for (int t = 0; t < 3; ++t) {
        EXPECT_GT(Changed(all[t], noGrass[t], ground0, kH, 6), kW * kH / 40) << names[t][0] << ": grass";
        EXPECT_GT(Changed(noGrass[t], bare[t], 0, treeRows, 6), 300) << names[t][0] << ": trees";
    }
    // By day the grass and the leaves are green.
    EXPECT_GT(Changed(all[0], noGrass[0], ground0, kH, 6, true) * 10, Changed(all[0], noGrass[0], ground0, kH, 6) * 8);
    EXPECT_GT(Changed(noGrass[0], bare[0], 0, treeRows, 6, true), 200) << "leaves";
}

TEST_F(SkyPictures, TheHeroAndAMonsterStandOnTheMeadow) {
    // The first placed monster of the spoke, and the hero turned towards it.
    int row = -1;
    for (int r = kPartyRows; r < gMonsterCount && row < 0; ++r)
        if (Monster[r].inUse && Monster[r].obj) row = r;
    ASSERT_GE(row, 0) << "spoke 0 places its monsters";
    GOBJ* monster = Monster[row].obj;
    const GOBJ* hero = Monster[gControlPC].obj;
    ASSERT_NE(hero, nullptr);
    const float dx = monster->base[0] - hero->base[0], dz = monster->base[2] - hero->base[2];
    // Turned a little past it, so the following camera sees it beside the hero, not behind.
    float heading = std::atan2(dx, dz) * 1024.0f / 6.2831853f + 48.0f;
    if (heading < 0) heading += 1024.0f;
    constexpr float kPitchDown = 40;
    const vxtest::Frame f = Snap(1200, kPitchDown, "terrain_hero_and_monster", heading);
    for (const GOBJ* o : {hero, static_cast<const GOBJ*>(monster)}) {
        float ground[3] = {o->base[0], 1.0e6f, o->base[2]};
        TerrainHeightAt(ground, 1);
        EXPECT_GE(o->base[1], ground[1] - 1.0f) << "not sunk into the ground";
        EXPECT_LE(o->base[1], ground[1] + 256.0f) << "and not floating above it";
    }
    // Where the monster stands on the screen its body shows: far more pixels there go when it
    // is hidden than in a box of the meadow below it, where only the grass sways.
    float centre[3] = {monster->base[0], monster->base[1] + monster->halfHeight, monster->base[2]};
    float cam[3], sx, sy, sz;
    Card_WorldToCamera(&gMainView, centre, cam);
    ASSERT_GT(cam[2], 0.0f) << "in front of the camera";
    Card_ProjectVertex(&gMainView, cam, &sx, &sy, &sz);
    monster->visible = 0;
    const vxtest::Frame hidden = Snap(1200, kPitchDown, "terrain_hero_and_monster_hidden", heading);
    monster->visible = 1;
    auto changed = [&](int cx, int cy) {
        int n = 0;
        for (int y = std::max(0, cy - 40); y < std::min(kH, cy + 40); ++y)
            for (int x = std::max(0, cx - 30); x < std::min(kW, cx + 30); ++x) {
                const Rgb c = Split(f.at(x, y)), h = Split(hidden.at(x, y));
                n += std::abs(c.r - h.r) + std::abs(c.g - h.g) + std::abs(c.b - h.b) > 24;
            }
        return n;
    };
    const int body = changed(static_cast<int>(sx), static_cast<int>(sy));
    const int meadow = changed(static_cast<int>(sx), static_cast<int>(sy) + 120);
    EXPECT_GT(body, 3 * meadow + 400) << "the monster's body at (" << sx << ", " << sy << ")";
}
