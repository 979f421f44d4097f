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

namespace {

// A game whose player is named `name` and whose local network is the loopback address, with
// the session port `port`.
GameRunOptions FrontEndGame(const std::string& name, uint16_t port, const std::string& replay) {
    GameRunOptions options;
    options.env["VORNAK_PEER_BROADCAST"] = "127.0.0.1";
    options.env["VORNAK_NET_PORT"] = std::to_string(port);
    options.prepare = [name](const std::string& dir) { std::ofstream(dir + "/playername.txt") << name << "\n"; };
    options.replay = replay;
    return options;
}

// Multiplayer, then the local network, from the main menu.
constexpr char kOpenLocalNetwork[] =
    "200 moveto 641 468\n202 button 0 down\n204 button 0 up\n"
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n";

}  // namespace

TEST(NetFrontEnd, TheLocalNetworkModeOpensThePageWhoseCancelReturnsToTheMenu) {
    // Multiplayer (third row of the main list), then the local network (first row of the
    // network list); on the page, Cancel at virtual 1035..1206 x 938..990; the menu again, and a
    // close request on the page.
    std::string replay = kOpenLocalNetwork;
    replay +=
        "260 moveto 300 600\n262 snap page.png\n"
        "270 moveto 1120 964\n272 button 0 down\n274 button 0 up\n"
        "300 moveto 641 468\n302 button 0 down\n304 button 0 up\n"
        "310 moveto 641 356\n312 button 0 down\n314 button 0 up\n"
        "360 quit\n";
    const GameRunOptions options = FrontEndGame("Traveller", TestPort(0), replay);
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

TEST(NetFrontEnd, AJoinerFindsTheHostsSessionOnTheLocalNetworkAndJoinsIt) {
    const uint16_t port = TestPort(1);
    // The host presses Host (virtual 736..907 x 52..104).
    std::string host = kOpenLocalNetwork;
    host += "240 moveto 821 78\n242 button 0 down\n244 button 0 up\n1400 quit\n";
    // The joiner chooses the first row of the list (virtual y 270..294 with the fields moved up
    // by 18) and presses Join (736..907 x 125..177) every few passes until the session is
    // listed: before, the row is empty and Join has nothing to join; after the join, the
    // session page has nothing at either place.
    std::string joiner = kOpenLocalNetwork;
    for (int pass = 300; pass < 1100; pass += 40) {
        joiner += std::to_string(pass) + " moveto 300 282\n";
        joiner += std::to_string(pass + 2) + " button 0 down\n" + std::to_string(pass + 4) + " button 0 up\n";
        joiner += std::to_string(pass + 10) + " moveto 821 151\n";
        joiner += std::to_string(pass + 12) + " button 0 down\n" + std::to_string(pass + 14) + " button 0 up\n";
    }
    joiner += "1300 quit\n";
    const std::vector<GameRun> runs =
        vxtest::RunGames({FrontEndGame("Hostess", port, host), FrontEndGame("Wanderer", port, joiner)});
    ASSERT_EQ(runs.size(), 2u);
    for (const GameRun& run : runs) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    const GameRun& h = runs[0];
    const GameRun& j = runs[1];
    EXPECT_TRUE(h.hasInOrder({"RefreshDisplay: DONE - Entering Network Connection Loop", "Hosting the session."}))
        << h.logText();
    EXPECT_TRUE(j.hasInOrder({"RefreshDisplay: DONE - Entering Network Connection Loop", "Joined the session."}))
        << j.logText();
    EXPECT_EQ(j.find("Unable to join the session."), -1) << j.logText();
    // Each side reports the other's arrival in the session (text 5562).
    EXPECT_NE(h.logText().find("has joined the session."), std::string::npos) << h.logText();
    EXPECT_NE(j.logText().find("has joined the session."), std::string::npos) << j.logText();
}
