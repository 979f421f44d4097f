// Spell visuals on screen over the demo terrain: a storm of flames streaming across the view,
// a burst of fire on the ground ahead and a green beam across the view, each snapped (kept as
// a PNG with the test output) and found in its colour where it must stand, and nowhere in the
// same view without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/particles.h"
#include "objects/storm_spells.h"
#include "platform/gfx/gfx.h"
#include "render/string_files.h"
#include "render/view.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/level_tick.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/objects/effect_snap_world.h"
#include "tests/render/card_fixture.h"
#include "tests/support/new_game.h"
#include "tools/kit/datakit.h"
#include "world/bsp.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Picture {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + x] & 0xFFFFFFu; }
};

// Runs `count` frames; only the last is drawn (the software renderer would pay for the others,
// which nothing reads).
Picture Frames(int count) {
    for (int frame = 0; frame < count; ++frame) {
        plat::Gfx_CurrentDevice()->SetDrawing(frame == count - 1);
        gFrameMs = 33;
        gFrameSec = 0.033f;
        Level_UpdateAndRender(gControlPC);
        Frame_End();
    }
    Picture p;
    EXPECT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&p.pixels, &p.w, &p.h));
    return p;
}

// Kept with the build's test output, or where VORNAK_KEEP_PNG says.
void Keep(const Picture& p, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(vxtest::kTestDataDir).parent_path() / "test-output";
    std::string path = (dir / name).string();
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG")) path = std::string(keep) + "." + name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    plat::Gfx_WritePng(path, p.pixels, p.w, p.h);
}

// The demo's fire texture (255, 120, 20) drawn over the ground or the sky: strong red, some
// green, little blue; where its sprites pile up, their glow runs to yellow and white, still
// far redder than blue. Neither the grass nor the sky shows either.
bool FlamePixel(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 160 && r >= g && r > b + 60;
}

// Pixels passing `colour` that `after` shows and `before` did not, in the box of half size
// `half` (pixels) around the screen point of `world`.
template <typename Colour>
int NewPixelsAround(const Picture& before, const Picture& after, const float* world, int half, Colour colour) {
    float camera[3], sx = 0, sy = 0;
    Card_WorldToCamera(&gMainView, world, camera);
    if (camera[2] <= 0.0f) return 0;
    Card_ProjectPoint(&gMainView, camera, &sx, &sy);
    int n = 0;
    for (int y = static_cast<int>(sy) - half; y < static_cast<int>(sy) + half; ++y)
        for (int x = static_cast<int>(sx) - half; x < static_cast<int>(sx) + half; ++x)
            if (x >= 0 && y >= 0 && x < after.w && y < after.h) n += colour(after.at(x, y)) && !colour(before.at(x, y));
    return n;
}

int NewFlamesAround(const Picture& before, const Picture& after, const float* world, int half) {
    return NewPixelsAround(before, after, world, half, FlamePixel);
}

class SpellSnaps : public ::testing::Test {
protected:
    void SetUp() override {
        efxtest::OpenEffectSnapWorld(kW, kH);
        if (HasFatalFailure()) return;
        before_ = Frames(8);
        ASSERT_GT(before_.w, 0);
    }
    void TearDown() override { efxtest::CloseEffectSnapWorld(); }

    // A point `distance` ahead of the hero in the camera's heading and `aside` to its right
    // (clear of the hero's body, which hides what stands straight ahead), `rise` above its feet.
    static void Ahead(float distance, float aside, float rise, float* out) {
        float forward[3] = {gMainView.matrix[6], 0.0f, gMainView.matrix[8]};
        float right[3] = {gMainView.matrix[0], 0.0f, gMainView.matrix[2]};
        Vec3_NormalizeSafe(forward);
        Vec3_NormalizeSafe(right);
        const float* feet = Monster[gControlPC].position;
        for (int i = 0; i < 3; ++i) out[i] = feet[i] + forward[i] * distance + right[i] * aside;
        out[1] = feet[1] + rise;
    }
    Picture before_;
};

TEST_F(SpellSnaps, AStormOfFlamesStreamsAcrossTheView) {
    // Across the view, from the left to the right of the way ahead.
    float from[3], to[3], middle[3];
    Ahead(4000, -3000, 400, from);
    Ahead(4000, 3000, 400, to);
    Ahead(4000, 0, 400, middle);
    SPELLEFF_Start(nullptr, 25, from, nullptr, to, 0, 0, -1, 0, 0);
    ASSERT_EQ(gStormSpellCount, 1);
    const Picture storm = Frames(40);

    Keep(before_, "storm_before.png");
    Keep(storm, "storm.png");
    EXPECT_GT(gStormSpells[0].spriteCount, 10);
    EXPECT_GT(NewFlamesAround(before_, storm, middle, kH / 6), 400) << "the stream crosses the view ahead";
    EXPECT_GT(NewFlamesAround(before_, storm, from, kH / 8), 60) << "from where it starts";
    Keep(Frames(150), "storm_after.png");
    EXPECT_EQ(gStormSpellCount, 0) << "the storm ended";
}

TEST_F(SpellSnaps, AFireBurstFlaresOnTheGroundAhead) {
    float ground[3];
    Ahead(1200, 500, 2000, ground);
    DropPointToFloor(gWorldGrid, ground, 64.0f);
    const int slot = SPELLEFF_Start(nullptr, 122, ground, nullptr, ground, 0, 0, -1, 0, 0);
    ASSERT_GE(slot, 0);
    const Picture burst = Frames(12);
    Keep(burst, "burst.png");
    EXPECT_EQ(gEffectSlots[slot], nullptr) << "the burst's record ends at once; its particles live on";
    EXPECT_GT(NewFlamesAround(before_, burst, ground, kH / 8), 30) << "sparks of fire around the burst point";
    float elsewhere[3];
    Ahead(1500, -1500, 0, elsewhere);
    EXPECT_EQ(NewFlamesAround(before_, burst, elsewhere, kH / 10), 0) << "and nowhere else";
}

// The green beam (0, 255, 0) over the grass or the sky: green far above red and blue.
bool BeamPixel(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 120 && g > r + 60 && g > b + 60;
}

TEST_F(SpellSnaps, ABeamJoinsItsEndsAcrossTheView) {
    // No owner or target: the beam holds the two points it was started with.
    float from[3], to[3], middle[3], off[3];
    Ahead(3000, -1500, 600, from);
    Ahead(3000, 1500, 600, to);
    Ahead(3000, 0, 600, middle);
    Ahead(3000, 0, 1800, off);
    const int slot = SPELLEFF_Start(nullptr, 88, from, nullptr, to, 0, 0, -1, 0, 0);
    ASSERT_GE(slot, 0);
    const Picture beam = Frames(6);
    Keep(beam, "beam.png");
    EXPECT_GT(NewPixelsAround(before_, beam, middle, kH / 20, BeamPixel), 40)
        << "the beam crosses the middle of the view";
    EXPECT_EQ(NewPixelsAround(before_, beam, off, kH / 20, BeamPixel), 0) << "and nothing above it";
    ASSERT_NE(gEffectSlots[slot], nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(gEffectSlots[slot]->direction[k], to[k]) << "its end holds";
    Frames(80);
    EXPECT_EQ(gEffectSlots[slot], nullptr) << "it ends after 2.4 seconds";
}

}  // namespace
