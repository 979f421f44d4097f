// The real binary, headless: the card comes up and goes down with its log lines, and the
// replay's snap writes the presented picture.
#include <gtest/gtest.h>

#include <stb_image.h>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

// The replay takes its picture before it quits, so shot.png is on disk by the time the process has
// ended and the size check below can open it.
TEST(CardRun, HeadlessRunBringsTheCardUpAndDown) {
    GameRunOptions options;
    options.timeoutMs = vxtest::kShortGameLimitMs;
    options.replay = "3 snap shot.png\n5 quit\n";
    options.env = {{"VORNAK_VIDEO", "offscreen"}};
    GameRun run = RunGame(options);
    // A run cut off by the limit has neither a meaningful exit code nor a full log, so the test
    // stops here instead of piling up follow-on failures.
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    // The order matters as much as the presence: the DirectDraw pair of Begin and Done lies inside
    // the Card_Init_DD_D3D pair, which lies inside the Screen_Open pair, and the teardown lines
    // follow the bring-up.
    EXPECT_TRUE(run.hasInOrder({
        "CALL SCREENOPEN( 1280x1024, 3 )", "Screen_Open(): Begin", "Card_Init_DD_D3D(): Begin",
        "CC_Init_DirectDraw(): Begin", "CC_Create_Direct3D() OK", "Enum DisplayMode[0] 640x480 Format:22",
        "CC_Enum_Direct3DDevices() OK", "API->pixelSize: 4", "D3D CAPS: MAX Texture sizes are: 8192, 8192.",
        "Using Z-Buffer format 75", "PICK DISPLAY MODE: 1280x1024 Format:22 Refresh:60 ",
        "Alpha Tex Format 8:8:8:8 bits Found!", "Mask Tex Format 1:5:5:5 bits Found!",
        "Other Tex Format 0:5:6:5 bits Found!", "CC_Init_DirectDraw(): Done", "Card_Init_DD_D3D(): Done",
        "Screen_Open(): Done", "Card_Initialize(): Begin", "D3DTimer_Create(): Done", "Card_Initialize(): Done",
        "Screen_Close(): Begin", "Card_Destroy_DD_D3D(): Begin", "\tCard_KillTimerThread(): Done",
        "\ts_DDCanvas released...", "\t\t D3DDevice Released", "\tCC_Release_DirectDraw(): Done",
        "Card_Destroy_DD_D3D(): Done", "KillMouseTimer(): Done", "Screen_Close(): Done",
    })) << run.logText();
    // stbi_info reads the image header without decoding the pixels, so this proves the file's kind
    // and size but says nothing of its content.
    int w = 0, h = 0, comp = 0;
    ASSERT_TRUE(stbi_info((run.dir + "/shot.png").c_str(), &w, &h, &comp)) << run.output;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
}

TEST(CardRun, CapsOverridesReachTheLog) {
    GameRunOptions options;
    options.timeoutMs = vxtest::kShortGameLimitMs;
    options.replay = "2 quit\n";
    options.env = {{"VORNAK_VIDEO", "offscreen"}, {"VORNAK_CAPS", "vs=1.1,ps=1.4,aniso=0"}};
    GameRun run = RunGame(options);
    EXPECT_EQ(run.exitCode, 0) << run.report();
    // The low word of a version holds major and minor, so vs=1.1 gives 0101 and ps=1.4 gives 0104;
    // the high word tells vertex (FFFE) from pixel (FFFF).
    EXPECT_NE(run.find("D3D CAPS: Vertex shader and pixel shader versions: FFFE0101, FFFF0104."), -1) << run.logText();
    EXPECT_NE(run.find("PIXEL SHADER 3.0 NOT SUPPORTED"), -1);
}
