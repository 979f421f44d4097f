// A first game as a new player plays it: a hero made on the creation screen (no stored hero)
// turns to the fighters by the entry and swings until they fall, takes the gate warden's loot
// from its body, walks to the sword master and pays him for a lesson with the gold it found.
// No model, animation or sound the demo names fails to load on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

std::string At(int pass, const std::string& event) { return std::to_string(pass) + " " + event + "\n"; }
std::string Click(int pass, int x, int y) {
    return At(pass, "moveto " + std::to_string(x) + " " + std::to_string(y)) + At(pass + 2, "button 0 down") +
           At(pass + 4, "button 0 up");
}

// "New game", then on the creation screen "new hero", "next", a name and "use this hero": the
// world opens about pass 320 with the hero at the entry facing south-west. The mouse turns it
// to face the warden (south); it swings (numpad 1) every 64 passes while the warden and the
// brutes come at it. Then it runs up to the warden's body, uses it (E) and takes all of the
// loot bag; it turns back, runs north (S and D), then west (W and D) to the sword master, who
// greets it; it asks "training" and takes the lesson.
std::string FirstGameReplay() {
    std::string r = Click(210, 641, 356) + Click(220, 100, 974) + Click(280, 100, 974) + At(290, "text Al") +
                    At(298, "key 1 down") + At(300, "key 1 up") + Click(312, 995, 974) + At(340, "draw off") +
                    At(420, "move -219 0") + At(450, "draw on") + At(460, "snap fight.png") + At(461, "draw off");
    for (int pass = 440; pass < 2000; pass += 64) r += At(pass, "key 0x4F down") + At(pass + 2, "key 0x4F up");
    r += At(2010, "key 17 down") + At(2040, "key 17 up") + At(2072, "key 18 down") + At(2074, "key 18 up") +
         Click(2092, 591, 641);
    r += At(2100, "move 219 0") + At(2110, "key 31 down") + At(2111, "key 32 down") + At(2150, "key 31 up") +
         At(2150, "key 32 up") + At(2170, "key 17 down") + At(2171, "key 32 down") + At(2285, "key 17 up") +
         At(2285, "key 32 up");
    r += Click(2320, 872, 700) + Click(2340, 902, 682) + At(2350, "draw on") + At(2360, "snap paid.png") +
         At(2362, "quit");
    // Lines in the order of their passes (a replay never goes back).
    std::vector<std::string> lines;
    std::istringstream in(r);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    std::string sorted;
    for (const std::string& line : lines) sorted += line + "\n";
    return sorted;
}

}  // namespace

TEST(FirstGame, ANewHeroWinsTheFightsByTheEntryAndPaysTheSwordMasterFromTheLoot) {
    GameRunOptions options;
    options.replay = FirstGameReplay();
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();

    // The warden falls to the new hero's blows; with the gold of its purse (a new hero has
    // none) the hero pays for the lesson.
    EXPECT_TRUE(run.hasInOrder({"CharCreate_Run(): result 0", "LOAD SEGMENT: 0 DONE!", "You gain 90 experience.",
                                "NPCMSG: Al: Training", "NPCMSG: ^ You pay 50 gold. ^"}))
        << run.logText();
    // Nor does any model, attachment model or sound fail to load (the attachment models' read
    // errors go only to the status line, which the log keeps as well).
    for (const std::string& line : run.log)
        for (const char* error : {"GRANNY LOAD MODEL ERROR", "GrannyReadEntireFile() Error", "OpenSequence() Error",
                                  "Open Error", "SOUND LOAD ERROR"})
            EXPECT_EQ(line.find(error), std::string::npos) << line;

    // The fighters stand in the snap as they come at the hero: the warden's helmet and sword.
    const vxtest::Snap fight = vxtest::ReadSnap(run.dir + "/fight.png");
    ASSERT_GT(fight.w, 0);
    vxtest::KeepSnap(run, "fight.png", "first_game_fight.png");
    vxtest::KeepSnap(run, "paid.png", "first_game_paid.png");
    EXPECT_GT(fight.Count(0.25f, 0.75f, 0.2f, 0.7f, vxtest::WarmMetal), fight.Pixels(200)) << "the warden's helmet";
}
