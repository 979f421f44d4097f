// The main menu of the real binary drawn with its GUI pages: the backdrop, the panel, the
// six buttons with the hovered one lit, the title and the cursor, read from a snapshot.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <memory>
#include <string>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

struct Snap {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    explicit Snap(const std::string& file) {
        int comp = 0;
        pixels.reset(stbi_load(file.c_str(), &w, &h, &comp, 3));
    }
    int R(int x, int y) const { return At(x, y)[0]; }
    int G(int x, int y) const { return At(x, y)[1]; }
    int B(int x, int y) const { return At(x, y)[2]; }
    uint32_t Rgb(int x, int y) const {
        const unsigned char* p = At(x, y);
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    const unsigned char* At(int x, int y) const {
        return pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    }
};

}  // namespace

TEST(MainMenuDraw, SnapShowsTheMenuPageItsButtonsAndTheCursor) {
    GameRunOptions options;
    // The intro movies end before pass 200; the pointer then rests on the second button
    // ("load game", virtual 557..726 x 386..438 on the 1280 x 1024 screen).
    options.replay = "200 moveto 700 420\n215 snap menu.png\n230 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.logText();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN",
                                "VX5150_LoadGUI( 25 ) - LOADING interface_VX5150/VX5150_MainMenu_1280x1024_03_RM.bmp",
                                "VX5150_ReleaseGUI( 25 ) - RELEASING TEXTURE", "PlayTheGame::Process Loop Exit",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_EQ(run.find("QRTZ_GUI_DrawArea:: GUI PAGE 25 NOT LOADED"), -1);
    EXPECT_EQ(run.find("QRTZ_GUI_DrawArea:: GUI PAGE 26 NOT LOADED"), -1);

    Snap snap(run.dir + "/menu.png");
    ASSERT_NE(snap.pixels, nullptr);
    ASSERT_EQ(snap.w, 1280);
    ASSERT_EQ(snap.h, 1024);
    // The backdrop covers the clear colour: sky above, hills below.
    EXPECT_NE(snap.Rgb(100, 100), 0u);
    EXPECT_NE(snap.Rgb(100, 900), 0u);
    // Six buttons at their rows: bronze art, the hovered second one lit gold.
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int x = 600, y = 330 + 56 * row + 10;  // left of the label, in the upper half
        EXPECT_NE(snap.Rgb(x, y), 0u);
        EXPECT_GT(snap.R(x, y), snap.B(x, y));
        if (row == 1) {
            EXPECT_GT(snap.R(x, y), 0xC0);
            EXPECT_GT(snap.G(x, y), 0x90);
        } else {
            EXPECT_LT(snap.R(x, y), 0xA0);
        }
    }
    // Between two buttons lies the panel, not a button.
    EXPECT_LT(snap.R(600, 384), 0x60);
    // The title banner above the bottom line is red.
    EXPECT_GT(snap.R(640, 872), 2 * snap.G(640, 872));
    // The cursor at the pointer: the grey arrow over the lit button.
    EXPECT_EQ(snap.R(702, 428), snap.G(702, 428));
    EXPECT_EQ(snap.G(702, 428), snap.B(702, 428));
    EXPECT_GT(snap.R(702, 428), 0x60);
}

TEST(MainMenuDraw, MultiplayerButtonShowsTheFourButtonList) {
    GameRunOptions options;
    // "multiplayer" is the third row (virtual 442..494); afterwards the pointer leaves the panel.
    options.replay =
        "200 moveto 641 468\n202 button 0 down\n204 button 0 up\n206 moveto 300 200\n215 snap net.png\n"
        "230 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.logText();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.find("PlayTheGame::GS_NETGAME"), -1);
    Snap snap(run.dir + "/net.png");
    ASSERT_NE(snap.pixels, nullptr);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int x = 600, y = 330 + 56 * row + 10;
        if (row < 4) {
            EXPECT_GT(snap.R(x, y), 0x60);  // button art (none lit)
            EXPECT_LT(snap.R(x, y), 0xA0);
        } else {
            EXPECT_LT(snap.R(x, y), 0x60);  // the panel where the main list had buttons
        }
    }
}
