// The main menu of the real binary drawn with its GUI pages: the backdrop, the panel, the
// six buttons with the hovered one lit, the title and the cursor, read from a snapshot.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// The channels of a 0xRRGGBB pixel.
int R(uint32_t c) { return static_cast<int>(c >> 16 & 255); }
int G(uint32_t c) { return static_cast<int>(c >> 8 & 255); }
int B(uint32_t c) { return static_cast<int>(c & 255); }

}  // namespace

TEST(MainMenuDraw, SnapShowsTheMenuPageItsButtonsAndTheCursor) {
    GameRunOptions options;
    // The intro movies end before pass 200; the pointer then rests on the second button
    // ("load game", virtual 557..726 x 386..438 on the 1280 x 1024 screen).
    options.replay = "200 moveto 700 420\n215 snap menu.png\n230 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN",
                                "VX5150_LoadGUI( 25 ) - LOADING interface_VX5150/VX5150_MainMenu_1280x1024_03_RM.bmp",
                                "VX5150_ReleaseGUI( 25 ) - RELEASING TEXTURE", "PlayTheGame::Process Loop Exit",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_EQ(run.find("QRTZ_GUI_DrawArea:: GUI PAGE 25 NOT LOADED"), -1);
    EXPECT_EQ(run.find("QRTZ_GUI_DrawArea:: GUI PAGE 26 NOT LOADED"), -1);

    const std::string snap = run.dir + "/menu.png";
    auto at = [&](int x, int y) { return vxtest::SnapPixel(snap, x, y); };
    ASSERT_NE(at(1279, 1023), 0xFFFFFFFFu);  // a 1280 x 1024 picture
    // The backdrop covers the clear colour: sky above, hills below.
    EXPECT_NE(at(100, 100), 0u);
    EXPECT_NE(at(100, 900), 0u);
    // Six buttons at their rows: bronze art; the hovered second one lit, a gold rim round a
    // dark plate that its gold label reads on.
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const uint32_t c = at(600, 330 + 56 * row + 10);  // left of the label, in the upper half
        EXPECT_NE(c, 0u);
        EXPECT_GT(R(c), B(c));
        if (row == 1) {
            const uint32_t rim = at(600, 330 + 56 * row + 1);
            EXPECT_GT(R(rim), 0xC0);
            EXPECT_GT(G(rim), 0x90);
            EXPECT_LT(R(c), 0x80);
        } else {
            EXPECT_LT(R(c), 0xA0);
        }
    }
    // Between two buttons lies the panel, not a button.
    EXPECT_LT(R(at(600, 384)), 0x60);
    // The title banner above the bottom line is red.
    const uint32_t banner = at(640, 872);
    EXPECT_GT(R(banner), 2 * G(banner));
    // The cursor at the pointer: the grey arrow over the lit button.
    const uint32_t arrow = at(702, 428);
    EXPECT_EQ(R(arrow), G(arrow));
    EXPECT_EQ(G(arrow), B(arrow));
    EXPECT_GT(R(arrow), 0x60);
}

TEST(MainMenuDraw, MultiplayerButtonShowsTheFourButtonList) {
    GameRunOptions options;
    // "multiplayer" is the third row (virtual 442..494); afterwards the pointer leaves the panel.
    options.replay =
        "200 moveto 641 468\n202 button 0 down\n204 button 0 up\n206 moveto 300 200\n215 snap net.png\n"
        "230 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_EQ(run.find("PlayTheGame::GS_NETGAME"), -1);
    const std::string snap = run.dir + "/net.png";
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const uint32_t c = vxtest::SnapPixel(snap, 600, 330 + 56 * row + 10);
        ASSERT_NE(c, 0xFFFFFFFFu);
        if (row < 4) {
            EXPECT_GT(R(c), 0x60);  // button art (none lit)
            EXPECT_LT(R(c), 0xA0);
        } else {
            EXPECT_LT(R(c), 0x60);  // the panel where the main list had buttons
        }
    }
}
