// A new game shows the controlled character's body standing in the world, animated, lit and
// casting its stencil shadow on the terrain, on the fixed-function cards and on the shader
// cards alike, through two-sided stencil and through two one-sided draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

using Picture = vxtest::Snap;
Picture ReadPicture(const std::string& path) { return vxtest::ReadSnap(path); }

// The box around the screen's centre column where the followed body stands.
struct Box {
    int x0, x1, y0, y1;
};
Box BodyBox(const Picture& p) { return {p.w / 2 - p.w / 12, p.w / 2 + p.w / 12, p.h / 6, p.h * 3 / 4}; }

// Pixels of the body box whose colour the world around it (the left tenth of the picture:
// sky and ground only) never shows.
int ModelPixels(const Picture& p) {
    std::set<uint32_t> world;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w / 10; ++x) world.insert(p.at(x, y));
    const Box b = BodyBox(p);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) n += world.count(p.at(x, y)) == 0;
    return n;
}

// The demo terrain round the start: green textured ground; the sky above it is blue.
bool GroundPixel(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 4 && g > b + 4;
}
bool SkyPixel(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > r + 20 && b > g + 10;
}

// Ground pixels in the lower half darkened by the shadow pass, in the columns [x0, x1): the
// green well below the median green of ground in the same row (black at alpha 112 in the
// shadow's core leaves about 0.56 of it; the ground's texture varies far less).
int ShadowPixels(const Picture& p, int x0, int x1) {
    int n = 0;
    for (int y = p.h / 2; y < p.h; ++y) {
        std::vector<int> greens;
        for (int x = 0; x < p.w; ++x)
            if (GroundPixel(p.at(x, y))) greens.push_back((p.at(x, y) >> 8) & 0xFF);
        if (greens.size() < static_cast<size_t>(p.w / 2)) continue;
        std::nth_element(greens.begin(), greens.begin() + static_cast<long>(greens.size() / 2), greens.end());
        const float median = static_cast<float>(greens[greens.size() / 2]);
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = p.at(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            n += g >= r && g >= b && static_cast<float>(g) < median * 0.72f;
        }
    }
    return n;
}

// Pixels passing `test` in the rows [y0, y1) and the columns [x0, x1).
template <typename Test>
int CountPixels(const Picture& p, Test test, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(p.at(x, y));
    return n;
}

int ChangedPixels(const Picture& a, const Picture& b) {
    const Box box = BodyBox(a);
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

// A new game from the menu, two snaps of the world about 0.6 seconds apart, then quit.
GameRun RunWorld(const std::string& caps) {
    GameRunOptions options;
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n290 draw on\n"
        "300 snap first.png\n302 draw off\n330 draw on\n340 snap second.png\n350 quit\n";
    if (!caps.empty()) options.env["VORNAK_CAPS"] = caps;
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    return RunGame(options);
}

// Checks the body in the first snap of a run and its motion into the second; returns the
// first snap.
Picture CheckBodyInWorld(const std::string& caps, const std::string& name) {
    GameRun run = RunWorld(caps);
    EXPECT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "End of VORNAK (Status = 0)"}));
    const Picture first = ReadPicture(run.dir + "/first.png");
    const Picture second = ReadPicture(run.dir + "/second.png");
    if (first.w == 0 || first.w != second.w) {
        ADD_FAILURE() << "no snaps";
        return first;
    }
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG")) {
        std::filesystem::copy_file(run.dir + "/first.png", std::string(keep) + "." + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const Box b = BodyBox(first);
    const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
    const int model = ModelPixels(first);
    EXPECT_GT(model, first.Pixels(1000)) << "the body stands in front of the camera";
    EXPECT_LT(model, area * 9 / 10) << model;
    EXPECT_GT(ChangedPixels(first, second), first.Pixels(20)) << "the idle animation moves the body";
    EXPECT_GT(ShadowPixels(first, 0, first.w), first.Pixels(1000)) << "the body casts its shadow on the ground";
    EXPECT_EQ(ShadowPixels(first, 0, first.w / 10), 0) << "and nowhere far from it";
    // The follow camera stands behind and above the body, looking a little down: the sky
    // fills the top rows and the terrain's ground lies on both sides of the body.
    // The HUD's compass panel with its map covers the right end of them (from x 1110 of 1280),
    // the status frame their left end (to x 342 of 1280); the action bar covers the bottom 70
    // of 1024 rows.
    const int skyX0 = first.w * 342 / 1280 + 1;
    const int skyW = first.w * 1100 / 1280;
    const int topRows = (skyW - skyX0) * (first.h / 10);
    // (The trees at the meadow's edge stand taller than the camera rides: the crown of one
    // rises above the horizon into them, about 6 % of their pixels.)
    EXPECT_GT(CountPixels(first, SkyPixel, skyX0, skyW, 0, first.h / 10), topRows * 9 / 10)
        << "the top rows show the sky";
    // Below the horizon the terrain reaches as far as the view: the rows from a fifth of the
    // picture down to its middle, the meadow far off, show ground between the HUD's panels,
    // where the creatures and the chest near the entry take a small part.
    const int farRows = (skyW - skyX0) * (first.h / 2 - first.h / 5);
    const int far = CountPixels(first, GroundPixel, skyX0, skyW, first.h / 5, first.h / 2);
    EXPECT_GT(far, farRows * 3 / 4) << "the far ground up to the horizon";
    const int groundY1 = first.h * (1024 - 70) / 1024;
    for (const int x0 : {0, b.x1}) {
        const int x1 = x0 == 0 ? b.x0 : first.w;
        const int cells = (x1 - x0) * (groundY1 - first.h / 2);
        EXPECT_GT(CountPixels(first, GroundPixel, x0, x1, first.h / 2, groundY1), cells * 9 / 10)
            << "terrain ground at " << x0;
    }
    return first;
}

}  // namespace

TEST(ModelWorld, BodyStandsInTheWorldOnAFixedFunctionCard) { CheckBodyInWorld("vs=0.0,ps=0.0", "fixed"); }

TEST(ModelWorld, BodyCastsItsShadowWithOneSidedStencil) { CheckBodyInWorld("vs=0.0,ps=0.0,twosided=0", "onesided"); }

TEST(ModelWorld, BodyStandsInTheWorldOnAShaderCard) {
    const Picture shaded = CheckBodyInWorld("vs=1.1,ps=1.4", "shader");
    // The same scene without shaders: the body is lit by other means, so it looks different.
    const Picture fixed = CheckBodyInWorld("vs=0.0,ps=0.0", "fixed");
    ASSERT_EQ(shaded.w, fixed.w);
    EXPECT_GT(ChangedPixels(shaded, fixed), shaded.Pixels(200)) << "the model shaders light the body";
}
