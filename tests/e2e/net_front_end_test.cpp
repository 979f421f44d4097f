// The multiplayer front end of the real binary: the main menu's local-network mode opens the
// connection page (its backdrop drawn, the transport looking for sessions), the page's Cancel
// returns to the main menu, and a close request ends the game from the page.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/test_ports.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(NetFrontEnd, TheLocalNetworkModeOpensThePageWhoseCancelReturnsToTheMenu) {
    GameRunOptions options;
    options.env["VORNAK_PEER_BROADCAST"] = "127.0.0.1";
    options.env["VORNAK_NET_PORT"] = std::to_string(TestPort(0));
    options.prepare = [](const std::string& dir) { std::ofstream(dir + "/playername.txt") << "Traveller\n"; };
    // Multiplayer (third row of the main list), then the local network (first row of the
    // network list); on the page, Cancel at virtual 1035..1206 x 938..990.
    options.replay =
        "200 moveto 641 468\n202 button 0 down\n204 button 0 up\n"
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "260 moveto 300 600\n262 snap page.png\n"
        "270 moveto 1120 964\n272 button 0 down\n274 button 0 up\n"
        "300 moveto 641 468\n302 button 0 down\n304 button 0 up\n"
        "310 moveto 641 356\n312 button 0 down\n314 button 0 up\n"
        "360 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN", "CALL: qoPeer_InitPeer()", "DONE: qoPeer_InitPeer()",
                                "DONE: qoPeer_EnumAvailableHost()",
                                "RefreshDisplay: DONE - Entering Network Connection Loop", "ENTER PLAYER NAME",
                                "FirstLoop: InitScene OKAY", "FirstLoop: END LOOP - OKAY", "PlayTheGame::GS_MAIN",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    // Cancel went back to the menu, whose multiplayer mode opened the page again; the close
    // request then ended the game from the page. Each run's first pass alone logs its steps.
    const int first = run.find("RefreshDisplay: DONE - Entering Network Connection Loop");
    const int second = run.find("RefreshDisplay: DONE - Entering Network Connection Loop", first + 1);
    EXPECT_GT(second, first);
    EXPECT_EQ(run.find("RefreshDisplay: DONE - Entering Network Connection Loop", second + 1), -1);
    const int firstEnd = run.find("FirstLoop: END LOOP - OKAY");
    EXPECT_GT(run.find("FirstLoop: END LOOP - OKAY", firstEnd + 1), second);
    EXPECT_EQ(run.find("Error Initializing Network!"), -1);
    // GUI page 32 is the page's backdrop: the frame is not the clear colour.
    EXPECT_NE(vxtest::SnapPixel(run.dir + "/page.png", 640, 600), 0u);
}
