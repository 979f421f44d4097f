// The multiplayer front end of the real binary: the main menu's local-network mode opens the
// connection page (its backdrop drawn, the transport looking for sessions), the page's Cancel
// returns to the main menu, and a close request ends the game from the page; a joiner finds
// a host's session and joins it; and two players bring their heroes on the session page, the
// host starts and both play in one world.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/front_end_replay.h"
#include "tests/support/game_run.h"
#include "tests/support/net_game.h"
#include "tests/support/stored_hero.h"
#include "tests/support/test_ports.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;
using vxtest::kOpenLocalNetwork;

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
    EXPECT_TRUE(
        run.hasInOrder({"PlayTheGame::GS_MAIN", "CALL: qoPeer_InitPeer()", "DONE: qoPeer_InitPeer()",
                        "DONE: qoPeer_EnumAvailableHost()", "RefreshDisplay: DONE - Entering Network Connection Loop",
                        "ENTER PLAYER NAME", "FirstLoop: InitScene OKAY", "FirstLoop: END LOOP - OKAY",
                        "PlayTheGame::GS_MAIN", "End of VORNAK (Status = 0)"}))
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

TEST(NetFrontEnd, TwoPlayersBringTheirHeroesAndTheHostStartsTheirGame) {
    const uint16_t port = TestPort(2);
    // The host hosts, brings its hero (Load Character, the creation screen's "use this hero")
    // and starts once both players are ready. The machines keep their own pace, so each waits
    // for the other's chat line where it must not go on before the other got so far: the
    // joiner says it is in the world; the host snaps, writes its tables and says so; the joiner
    // walks, writes its tables and says so; the host snaps and writes them again, says so and
    // quits once the joiner has left.
    using vxtest::FrontEndSteps;
    const auto say = [](FrontEndSteps& steps, const std::string& text) {
        steps.Add(2, "key 28 down").Add(2, "key 28 up").Wait("typing", 1);
        steps.Add(0, "text " + text).Add(6, "key 28 down").Add(2, "key 28 up");
    };
    FrontEndSteps host;
    host.Click(vxtest::kHostX, vxtest::kHostY).Wait("frontpage", 3).BringRosterHero();
    host.Wait("ready", 2).Click(vxtest::kStartX, vxtest::kStartY).Wait("world", 1).Wait("chat", 1);
    host.Add(20, "draw on").Add(2, "dump start.txt").Add(0, "snap start.png").Add(2, "draw off");
    say(host, "seen");
    host.Wait("chat", 3).Add(30, "draw on").Add(4, "dump world.txt").Add(0, "snap world.png").Add(2, "draw off");
    say(host, "done");
    host.Wait("players", 1).Add(2, "quit");
    // The joiner waits until the session is listed, picks its row and joins; once it is in
    // the session's player table it brings its hero. In the world it strafes left a while once
    // the host has written its tables, writes its own, says so and leaves once the host has
    // written its tables again.
    FrontEndSteps joiner;
    joiner.Wait("sessions", 1).Click(vxtest::kFirstRowX, vxtest::kFirstRowY).After(10);
    joiner.Click(vxtest::kJoinX, vxtest::kJoinY).Wait("frontpage", 3).Wait("joined", 1);
    joiner.Wait("partyatleast:1", 1).BringRosterHero();  // after the host's, which takes party row 0
    joiner.Wait("world", 1).Add(2, "dump start.txt");
    say(joiner, "in");
    joiner.Wait("chat", 2).Add(0, "key 30 down").Add(60, "key 30 up").Add(60, "dump world.txt");
    say(joiner, "walked");
    joiner.Wait("chat", 4).Add(2, "quit");

    const auto game = [port](const std::string& name, const FrontEndSteps& steps) {
        // Nothing but the host's snaps needs the frames drawn.
        GameRunOptions options = FrontEndGame(name, port, "1 draw off\n" + steps.text());
        vxtest::QuarterScreen(&options);
        options.timeoutMs = vxtest::kNetGameTimeoutMs;
        options.prepare = [name, player = options.prepare](const std::string& dir) {
            player(dir);
            vxtest::WriteRosterHero(dir, vxtest::StoredHeroNamed(name));
            vxtest::WriteStandingWardenSpoke(dir);
        };
        return options;
    };
    const std::vector<GameRun> runs = vxtest::RunGames({game("Hostess", host), game("Wanderer", joiner)});
    ASSERT_EQ(runs.size(), 2u);
    for (const GameRun& run : runs) EXPECT_FALSE(run.timedOut) << run.report();
    ASSERT_FALSE(runs[0].timedOut || runs[1].timedOut);
    for (const GameRun& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.report();
        EXPECT_TRUE(run.hasInOrder({"CharCreate_Run( 0, 1 )", "CharCreate_Run(): result 0", "LOAD SEGMENT: 0 DONE!",
                                    "End of VORNAK (Status = 0)"}))
            << run.logText();
    }
    const GameRun& h = runs[0];
    const GameRun& j = runs[1];
    EXPECT_TRUE(h.hasInOrder(
        {"Hosting the session.", "HOST GAME STARTED SPOKE: 0", "ENTER SPOKE 0  MP: 1  Host: 1  loadFlag: 0 fname: "}))
        << h.logText();
    EXPECT_TRUE(j.hasInOrder({"Joined the session.", "ENTER SPOKE 0  MP: 1  Host: 0  loadFlag: 0 fname: "}))
        << j.logText();

    // Both heroes are in both worlds, each owned by its player.
    const vxtest::WorldDump hostStart = vxtest::ReadWorldDump(h.dir + "/start.txt");
    const vxtest::WorldDump hostWorld = vxtest::ReadWorldDump(h.dir + "/world.txt");
    const vxtest::WorldDump ownStart = vxtest::ReadWorldDump(j.dir + "/start.txt");
    const vxtest::WorldDump ownWorld = vxtest::ReadWorldDump(j.dir + "/world.txt");
    ASSERT_TRUE(hostStart.read && hostWorld.read) << h.report();
    ASSERT_TRUE(ownStart.read && ownWorld.read) << j.report();
    EXPECT_EQ(hostWorld.spoke, "spoke 0");
    using vxtest::PartyRowOf;
    EXPECT_EQ(PartyRowOf(hostWorld, "Hostess"), 0) << hostWorld.party;
    const int wanderer = PartyRowOf(hostWorld, "Wanderer");
    ASSERT_GE(wanderer, 1) << hostWorld.party;
    EXPECT_EQ(PartyRowOf(ownWorld, "Wanderer"), wanderer) << ownWorld.party;
    EXPECT_EQ(PartyRowOf(ownWorld, "Hostess"), 0) << ownWorld.party;

    // The joiner's hero walked on its machine, and the host sees it where it stands.
    using vxtest::PartyRowAt;
    int x0 = 0, z0 = 0, x = 0, z = 0, hx0 = 0, hz0 = 0, hx = 0, hz = 0;
    ASSERT_TRUE(PartyRowAt(ownStart, wanderer, &x0, &z0)) << ownStart.party;
    ASSERT_TRUE(PartyRowAt(ownWorld, wanderer, &x, &z)) << ownWorld.party;
    ASSERT_TRUE(PartyRowAt(hostStart, wanderer, &hx0, &hz0)) << hostStart.party;
    ASSERT_TRUE(PartyRowAt(hostWorld, wanderer, &hx, &hz)) << hostWorld.party;
    EXPECT_GT(std::abs(x - x0) + std::abs(z - z0), 1000) << "the joiner's hero walked";
    EXPECT_LE(std::abs(hx0 - x0) + std::abs(hz0 - z0), 256) << "the host saw it where it started";
    EXPECT_LE(std::abs(hx - x) + std::abs(hz - z), 256) << "the host sees it where it stands";
    // The host's snaps show it: the joiner's hero left the place right of the host's hero where
    // it stood at the start, and the host's own hero (in the middle, breathing as it stands)
    // changed far less.
    const vxtest::Snap before = vxtest::ReadSnap(h.dir + "/start.png");
    const vxtest::Snap after = vxtest::ReadSnap(h.dir + "/world.png");
    ASSERT_TRUE(before.w > 0 && after.w == before.w && after.h == before.h) << h.report();
    const auto changed = [&](float x0f, float x1f, float y0f, float y1f) {
        int n = 0;
        for (int py = static_cast<int>(y0f * before.h); py < static_cast<int>(y1f * before.h); ++py)
            for (int px = static_cast<int>(x0f * before.w); px < static_cast<int>(x1f * before.w); ++px) {
                const uint32_t a = before.at(px, py), b = after.at(px, py);
                int d = 0;
                for (int shift : {0, 8, 16})
                    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                n += d > 48 ? 1 : 0;
            }
        return n;
    };
    const int area = before.Pixels(1280 * 1024) / 100;  // one hundredth of the frame
    const int joinerPlace = changed(0.64f, 0.78f, 0.48f, 0.88f);
    const int hostPlace = changed(0.45f, 0.56f, 0.44f, 0.82f);
    EXPECT_GT(joinerPlace, area) << "the joiner's hero left its place in the host's view (" << hostPlace
                                 << " changed where the host's hero stands)";
    EXPECT_LT(hostPlace, joinerPlace / 4) << "the host's hero stands as it stood";
    vxtest::KeepSnap(h, "start.png", "net_front_end_host_start.png");
    vxtest::KeepSnap(h, "world.png", "net_front_end_host_world.png");
}
