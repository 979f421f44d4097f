// The options screen of the real binary, reached from the main menu's options button: a
// setting changed with its arrow is in "config.dat" after the screen is left, and a key
// cell takes a new key into "default.kbd".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

int R(uint32_t c) { return static_cast<int>(c >> 16 & 255); }
int G(uint32_t c) { return static_cast<int>(c >> 8 & 255); }
int B(uint32_t c) { return static_cast<int>(c & 255); }

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The intro movies end before pass 200. On the 1280 x 1024 screen virtual units are pixels:
// the options button is the menu's fourth row (557..726 x 498..550), the difficulty's right
// arrow lies at (557, 164) and the close button at (860, 900).
constexpr const char* kOpenOptions = "200 moveto 641 520\n202 button 0 down\n204 button 0 up\n";

}  // namespace

TEST(OptionsScreen, ADifficultyChangedFromTheMainMenuIsSaved) {
    GameRunOptions options;
    options.replay = std::string(kOpenOptions) +
                     "212 moveto 568 172\n214 button 0 down\n216 button 0 up\n"
                     "220 moveto 300 700\n226 snap options.png\n"
                     "230 moveto 940 925\n232 button 0 down\n234 button 0 up\n"
                     "250 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_CREDITS", "OPTIONS SCREEN: OPEN (tab 0)",
                                "VX5150_LoadGUI( 30 ) - LOADING interface_VX5150/VX5150_Config_1280x1024_RM_V01.bmp",
                                "OPTIONS SCREEN: CLOSED", "PlayTheGame::GS_MAIN", "PlayTheGame::Process Loop Exit",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_EQ(run.find("QRTZ_GUI_DrawArea:: GUI PAGE 30 NOT LOADED"), -1);
    const std::vector<uint8_t> config = ReadBytes(run.dir + "/config.dat");
    ASSERT_EQ(config.size(), 100u);
    EXPECT_EQ(config[0], 2);  // difficulty: normal to hard
    EXPECT_EQ(config[4], 1);  // encounters unchanged

    // The snap: the settings panel over the menu backdrop, bronze arrows, the grooves.
    const std::string snap = run.dir + "/options.png";
    auto at = [&](int x, int y) { return vxtest::SnapPixel(snap, x, y); };
    ASSERT_NE(at(1279, 1023), 0xFFFFFFFFu);
    const uint32_t arrow = at(420, 168);  // difficulty's left arrow plate
    EXPECT_GT(R(arrow), B(arrow));
    EXPECT_GT(R(arrow), 0x30);
    const uint32_t groove = at(1100, 108 + 118 + 4 + 14);  // the master volume's groove
    EXPECT_LT(R(groove), 0x50);
    const uint32_t knob = at(1028 + 163 + 15, 108 + 118 + 4 + 5);  // its knob at the end (100)
    EXPECT_GT(R(knob), 0x40);
    EXPECT_GT(R(knob), B(knob));
    const uint32_t button = at(275, 905);  // a button below the panel
    EXPECT_GT(R(button), B(button));
    (void)G;
}

TEST(OptionsScreen, AKeyCellTakesANewKey) {
    GameRunOptions options;
    // The keys button (260 + 200, 900); then the first cell of "move forward"
    // (340 + 317, 108 + 74), F5 (0x3F), and Escape.
    options.replay = std::string(kOpenOptions) +
                     "212 moveto 540 925\n214 button 0 down\n216 button 0 up\n"
                     "220 moveto 700 195\n222 button 0 down\n224 button 0 up\n"
                     "228 key 0x3F down\n232 key 0x3F up\n"
                     "236 moveto 300 960\n240 snap keys.png\n"
                     "244 key 1 down\n248 key 1 up\n"  // Escape leaves the screen
                     "260 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"OPTIONS SCREEN: OPEN (tab 0)", "OPTIONS SCREEN: CLOSED", "PlayTheGame::GS_MAIN",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    const std::string kbd = ReadText(run.dir + "/default.kbd");
    EXPECT_NE(kbd.find("bind K_F5 \"+forward\""), std::string::npos) << kbd;
    EXPECT_NE(kbd.find("bind s \"+back\""), std::string::npos) << kbd;
    const std::string snap = run.dir + "/keys.png";
    const uint32_t cell = vxtest::SnapPixel(snap, 340 + 317 + 3, 108 + 74 + 30 * 5 + 20);  // an empty-ish key cell
    ASSERT_NE(cell, 0xFFFFFFFFu);
    EXPECT_LT(R(cell), 0x40);
}
