// A fatal error once the display is up: its box shows until Enter is pressed, and the
// fatal line is the last one of the log.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(FatalBox, DamagedFontAfterTheDisplayIsUpShowsTheBoxUntilEnter) {
    GameRunOptions options;
    // The game-data start-up loads the fonts once the display is up; the last bitmap font
    // is cut short, so the status font is already there to write the box's text.
    options.prepare = [](const std::string& dir) {
        std::filesystem::resize_file(dir + "/ZEMFNT15.FNT", 100);
    };
    options.replay = "40 snap box.png\n45 key 28 down\n47 key 28 up\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_NE(run.exitCode, 0) << run.report();
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "KORVEX ERROR: ZORN4: Font_Load Error On ZEMFNT15.FNT") << run.logText();
    EXPECT_NE(run.find("ZORN4: Font_Load Error On ZEMFNT15.FNT"), -1);  // the box's own line

    int w = 0, h = 0, comp = 0;
    stbi_uc* png = stbi_load((run.dir + "/box.png").c_str(), &w, &h, &comp, 3);
    ASSERT_NE(png, nullptr) << run.output;
    auto pixel = [&](int x, int y) {
        const stbi_uc* p = png + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(w, 1280);
    // The frame in colour 37 (red), the fill in colour 191 (dark blue), the rest black.
    EXPECT_EQ(pixel(4, 0), 0xC82828u);     // colour 37 (200, 40, 40)
    EXPECT_EQ(pixel(1275, 27), 0xC82828u);
    EXPECT_EQ(pixel(1000, 20), 0x182048u);  // colour 191 (24, 32, 72)
    EXPECT_EQ(pixel(640, 500), 0u);
    // Some of the text in colour 15 (white) within the first row.
    int white = 0;
    for (int x = 7; x < 400; ++x)
        for (int y = 1; y < 9; ++y) white += pixel(x, y) == 0xF8FCF8u;
    EXPECT_GT(white, 20);
    stbi_image_free(png);
}

TEST(FatalBox, DamagedGuiFontEndsTheStartUpBeforePlay) {
    GameRunOptions options;
    // GUI fonts are read at their first use; start-up still looks at every file's header, so
    // a font the main menu never shows, its atlas cut short, ends the game before any play.
    options.prepare = [](const std::string& dir) { std::filesystem::resize_file(dir + "/Fonts/QRTZ_Font44.FNT", 100); };
    options.replay = "40 key 28 down\n42 key 28 up\n200 quit\n";  // the quit ends a run that wrongly plays on
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_NE(run.exitCode, 0) << run.report();
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "KORVEX ERROR: ERROR: Unable to open Fonts\\QRTZ_Font44.FNT") << run.logText();
    EXPECT_EQ(run.find("LoadFONTS(): Done"), -1) << run.logText();
}
