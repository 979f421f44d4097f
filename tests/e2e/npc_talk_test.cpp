// Replayed new games with the stored hero that walk up to the townsfolk by the entry and talk.
// The storekeeper greets the hero, the talk window opens with her greeting and her question's
// replies; the hero answers and asks a keyword. The sword master, asked for training, offers a
// lesson for gold that a reply takes. Every line said is also written to the debug log.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// The hero enters looking south-west and strafes left (A) until the storekeeper, behind it on
// the left, greets it and opens the talk.
constexpr const char* kWalkToTheStorekeeper =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "310 key 30 down\n425 key 30 up\n";
// The sword master stands west of the entry. Strafing right runs north-west as fast as west and
// crosses into the gate's area north of the entry; forward and right together run due west.
constexpr const char* kWalkToTheSwordMaster =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "310 key 17 down\n311 key 32 down\n425 key 17 up\n425 key 32 up\n";

// The talk window's rows, in virtual pixels: the list starts at x 842; a question's replies
// stand 26 apart and keywords 18, each row's text standing on the row's line (its letters the
// 12 pixels above it) inside the row's mouse field, which reaches from 23 (keywords 15) above
// the line to 2 below it; the first row's line is y 688. The clicks land in the middle of the
// row's visible text.
constexpr int kListX = 842, kListWidth = 292, kFirstLine = 688, kTextAbove = 12;
constexpr int ReplyLine(int reply) { return kFirstLine + 26 * reply; }
constexpr int ReplyClickY(int reply) { return ReplyLine(reply) - kTextAbove / 2; }
constexpr int KeywordClickY(int row) { return kFirstLine + 18 * row - kTextAbove / 2; }

std::string Click(int pass, int x, int y) {
    return std::to_string(pass) + " moveto " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(pass + 2) + " button 0 down\n" + std::to_string(pass + 4) + " button 0 up\n";
}

// White text pixels of the box [x0, x1) x [y0, y1), given in virtual pixels of 1280 x 1024.
int TextPixels(const vxtest::Snap& s, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0 * s.h / vxtest::kReplayHeight; y < y1 * s.h / vxtest::kReplayHeight; ++y)
        for (int x = x0 * s.w / vxtest::kReplayWidth; x < x1 * s.w / vxtest::kReplayWidth; ++x) {
            const uint32_t c = s.at(x, y);
            n += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
        }
    return n;
}

std::vector<std::string> Said(const std::vector<std::string>& lines) {
    std::vector<std::string> said;
    for (const std::string& l : lines) said.push_back("NPCMSG: " + l);
    return said;
}

}  // namespace

TEST(NpcTalk, TheStorekeeperGreetsAsksAndAnswersAReplyAndAKeyword) {
    GameRunOptions options;
    // The talk window's snap; then the hero answers the question with its second reply and,
    // with the keyword list back, asks the second keyword (the newest comes first: "ring",
    // then "wares").
    options.replay = std::string(kWalkToTheStorekeeper) + "440 draw on\n450 snap talk.png\n452 draw off\n" +
                     Click(452, kListX + 60, ReplyClickY(1)) + Click(466, kListX + 30, KeywordClickY(2)) +
                     "480 quit\n";
    options.prepare = [](const std::string& dir) { vxtest::WriteTownsfolkOnlySpoke(dir, kit::kDemoMerchant); };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(Said({
        "Storekeeper: Welcome, friend. Have a look at my ~wares~, or ask about the ~ring~ I lost.",
        "Storekeeper: What brings you to my stall?",
        "Hero: Tell me of the ring you lost.",
        "Storekeeper: My mother's ring fell by the gate. Bring it back and I will pay you well.",
        "Hero: Wares",
        "Storekeeper: Good blades, sound helms and fair prices, all of it.",
    }))) << run.logText();

    vxtest::KeepSnap(run, "talk.png", "npc_talk_storekeeper.png");
    const vxtest::Snap talk = vxtest::ReadSnap(run.dir + "/talk.png");
    ASSERT_GT(talk.w, 0);
    // The panel at the lower right: her name on top, the three replies in their rows and
    // nothing below them.
    EXPECT_GT(TextPixels(talk, 900, 1100, 630, 655), 20) << "the name";
    for (int reply = 0; reply < 3; ++reply)
        EXPECT_GT(
            TextPixels(talk, kListX, kListX + kListWidth, ReplyLine(reply) - kTextAbove - 4, ReplyLine(reply) + 2), 30)
            << "reply " << reply;
    EXPECT_EQ(TextPixels(talk, kListX, kListX + kListWidth, ReplyLine(2) + 3, 920), 0) << "no fourth reply";
    // The message log at the lower left: the long greeting over the short question.
    EXPECT_GT(TextPixels(talk, 16, 400, 868, 888), 20) << "the greeting";
    EXPECT_GT(TextPixels(talk, 500, 700, 868, 888), 20) << "the greeting runs on";
    EXPECT_GT(TextPixels(talk, 16, 400, 900, 920), 10) << "the question";
    EXPECT_EQ(TextPixels(talk, 500, 700, 900, 920), 0) << "the question is short";
}

TEST(NpcTalk, TheSwordMasterTrainsTheHeroForFiftyGold) {
    GameRunOptions options;
    // Greeted, the hero asks the newest keyword, "training"; the question's first reply takes
    // the lesson.
    options.replay = std::string(kWalkToTheSwordMaster) + Click(444, kListX + 30, KeywordClickY(1)) +
                     Click(464, kListX + 60, ReplyClickY(0)) + "480 quit\n";
    options.prepare = [](const std::string& dir) { vxtest::WriteTownsfolkOnlySpoke(dir, kit::kDemoTrainer); };
    // The stored hero carries 120 gold.
    vxtest::UseStoredHero(&options);
    PCRecord hero = vxtest::StoredHero();
    hero.gold = 120;
    const int level = hero.skills[0].level + 1;  // the level the lesson brings
    const auto stored = options.prepare;
    options.prepare = [stored, hero](const std::string& dir) {
        stored(dir);
        vxtest::WriteRosterHero(dir, hero);
    };
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(Said({
        "Sword Master: Hold your ~sword~ higher. Do you seek ~training~?",
        "Hero: Training",
        "Sword Master: Fifty gold for a lesson. Will you learn?",
        "Hero: Yes, teach me.",
        "^ You pay 50 gold. ^",
        "^ Your skill in Combat rises to level " + std::to_string(level) + ". ^",
        "Sword Master: Again! Feet apart... better. You have learnt something today.",
    }))) << run.logText();
}
