// Replayed new games with the stored hero that walk up to the townsfolk by the entry and talk.
// The storekeeper greets the hero, the talk window opens with her greeting and her question's
// replies; the hero answers and asks a keyword. The sword master, asked for training, offers a
// lesson for gold that a reply takes. Every line said is also written to the debug log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "render/gui_page_tables.h"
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


std::string At(int pass, const std::string& what) { return std::to_string(pass) + " " + what + "\n"; }
std::string Key(int pass, int key) {
    return At(pass, "key " + std::to_string(key) + " down") + At(pass + 2, "key " + std::to_string(key) + " up");
}
constexpr int kKeyEscape = 1, kKeyD = 32, kKeyV = 47, kKeyI = 23;

// The hero's position in a dump the replay wrote ("pc 0 ... at X Y Z ...").
struct Where {
    bool found = false;
    double x = 0, y = 0, z = 0;
};
Where HeroIn(const GameRun& run, const std::string& dump) {
    Where w;
    for (const std::string& line : vxtest::ReadLines(run.dir + "/" + dump)) {
        int owner = 0, x = 0, y = 0, z = 0;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "pc 0 owner %d name %63s at %d %d %d", &owner, name, &x, &y, &z) == 5) {
            w = {true, double(x), double(y), double(z)};
            break;
        }
    }
    return w;
}
double Flat(const Where& a, const Where& b) { return std::hypot(a.x - b.x, a.z - b.z); }

int Count(const GameRun& run, const std::string& line) {
    int n = 0;
    for (const std::string& l : run.log) n += l == line;
    return n;
}
int CountStarting(const GameRun& run, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : run.log) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Her name on top of the talk panel at the lower right.
int TalkPanelName(const vxtest::Snap& s) { return TextPixels(s, 900, 1100, 630, 655); }

// A replayed new game with the stored hero (carrying `gold` unless it is -1) and, in spoke 0,
// only the townsfolk `monster`.
GameRun TalkRun(const std::string& replay, int monster, int gold = -1) {
    GameRunOptions options;
    options.replay = replay;
    options.prepare = [monster](const std::string& dir) { vxtest::WriteTownsfolkOnlySpoke(dir, monster); };
    vxtest::UseStoredHero(&options);
    if (gold != -1) {
        PCRecord hero = vxtest::StoredHero();
        hero.gold = gold;
        const auto stored = options.prepare;
        options.prepare = [stored, hero](const std::string& dir) {
            stored(dir);
            vxtest::WriteRosterHero(dir, hero);
        };
    }
    vxtest::QuarterScreen(&options);
    return RunGame(options);
}

constexpr const char* kStorekeeperGreets =
    "NPCMSG: Haldis: Welcome, friend. Have a look at my ~wares~, or ask about the ~ring~ I lost.";

}  // namespace

TEST(NpcTalk, TheStorekeeperGreetsAsksAndAnswersAReplyAndAKeyword) {
    // The talk window's snap; the inventory key opens the bags beside the talk, snapped too;
    // then the hero answers the question with its second reply and, with the keyword list
    // back, asks the second keyword (the newest comes first: "ring", then "wares").
    GameRun run = TalkRun(std::string(kWalkToTheStorekeeper) + "440 draw on\n450 snap talk.png\n" + Key(452, kKeyI) +
                              "464 snap bags.png\n466 draw off\n" + Click(466, kListX + 60, ReplyClickY(1)) +
                              Click(480, kListX + 30, KeywordClickY(2)) + "494 quit\n",
                          kit::kDemoMerchant);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(Said({
        "Haldis: Welcome, friend. Have a look at my ~wares~, or ask about the ~ring~ I lost.",
        "Haldis: What brings you to my stall?",
        "Hero: Tell me of the ring you lost.",
        "Haldis: My mother's ring fell by the gate. Bring it back and I will pay you well.",
        "Hero: Wares",
        "Haldis: Good blades, sound helms and fair prices, all of it.",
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

    // The bags open around the talk panel, which stays whole over them: her name and each
    // reply read as they did before (the panel's fields take the clicks there).
    vxtest::KeepSnap(run, "bags.png", "npc_talk_storekeeper_bags.png");
    const vxtest::Snap bags = vxtest::ReadSnap(run.dir + "/bags.png");
    ASSERT_EQ(bags.w, talk.w);
    const int tabName = TextPixels(bags, 951, 1270, 375, 405) + TextPixels(bags, 622, 941, 375, 405);  // two names
    EXPECT_GT(tabName, 20) << "the bags are open";
    const auto near = [](int seen, int before) { return std::abs(seen - before) <= before / 10 + 2; };
    EXPECT_PRED2(near, TalkPanelName(bags), TalkPanelName(talk)) << "the name";
    for (int reply = 0; reply < 3; ++reply) {
        const int y0 = ReplyLine(reply) - kTextAbove - 4, y1 = ReplyLine(reply) + 2;
        EXPECT_PRED2(near, TextPixels(bags, kListX, kListX + kListWidth, y0, y1),
                     TextPixels(talk, kListX, kListX + kListWidth, y0, y1))
            << "reply " << reply;
    }
    EXPECT_EQ(TextPixels(bags, kListX, kListX + kListWidth, ReplyLine(2) + 3, 920), 0) << "no bag's cell over the panel";
}

TEST(NpcTalk, TheSwordMasterTrainsTheHeroForFiftyGold) {
    // Greeted, the hero asks the newest keyword, "training"; the question's first reply takes
    // the lesson. The hero carries 120 gold.
    const int level = vxtest::StoredHero().skills[0].level + 1;  // the level the lesson brings
    GameRun run = TalkRun(std::string(kWalkToTheSwordMaster) + Click(444, kListX + 30, KeywordClickY(1)) +
                              Click(464, kListX + 60, ReplyClickY(0)) + "480 quit\n",
                          kit::kDemoTrainer, 120);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(Said({
        "Oswin: Hold your ~sword~ higher. Do you seek ~training~?",
        "Hero: Training",
        "Oswin: Fifty gold for a lesson. Will you learn?",
        "Hero: Yes, teach me.",
        "^ You pay 50 gold. ^",
        "^ Your skill in Combat rises to level " + std::to_string(level) + ". ^",
        "Oswin: Again! Feet apart... better. You have learnt something today.",
    }))) << run.logText();
}


TEST(NpcTalk, EscapeClosesTheStorekeepersTalkUnansweredAndTheHeroWalksAway) {
    // She greets and asks; Escape closes the talk without an answer. The hero then strafes
    // right as long as it strafed left to her, and gets as far.
    const std::string replay = std::string("210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n") +
                     At(305, "dump start.txt") + "310 key 30 down\n425 key 30 up\n" + At(438, "draw on") +
                     At(448, "snap talk.png") + Key(450, kKeyEscape) + At(462, "snap closed.png") +
                     At(464, "draw off") + At(464, "dump met.txt") + "465 key 32 down\n580 key 32 up\n" +
                     At(620, "dump away.txt") + At(621, "quit");
    GameRun run = TalkRun(replay, kit::kDemoMerchant);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_EQ(Count(run, kStorekeeperGreets), 1) << run.logText();
    EXPECT_EQ(Count(run, "NPCMSG: Haldis: What brings you to my stall?"), 1) << run.logText();
    EXPECT_EQ(CountStarting(run, "NPCMSG: Hero:"), 0) << "nothing said for the hero\n" << run.logText();

    const vxtest::Snap talk = vxtest::ReadSnap(run.dir + "/talk.png"), closed = vxtest::ReadSnap(run.dir + "/closed.png");
    ASSERT_GT(talk.w, 0);
    ASSERT_GT(closed.w, 0);
    EXPECT_GT(TalkPanelName(talk), 20) << "the talk is open";
    EXPECT_EQ(TalkPanelName(closed), 0) << "the talk window closed";
    vxtest::KeepSnap(run, "closed.png", "npc_talk_closed.png");

    const Where start = HeroIn(run, "start.txt"), met = HeroIn(run, "met.txt"), away = HeroIn(run, "away.txt");
    ASSERT_TRUE(start.found && met.found && away.found);
    EXPECT_GT(Flat(start, met), 4000.0);
    EXPECT_NEAR(Flat(met, away), Flat(start, met), 0.02 * Flat(start, met)) << "the walk's full length";
}

TEST(NpcTalk, BuyingAndLeavingTheStoreBringNoSecondGreeting) {
    // The first reply opens her store; a click buys its first entry (at 76, 259), the page's
    // close button leaves the store for the talk. The hero carries 120 gold.
    const GUIArea& leave = gGUIAreas[83];
    const int leaveX = 16 + leave.xOffset + leave.width / 2, leaveY = 152 + leave.yOffset + leave.height / 2;
    const std::string replay = std::string(kWalkToTheStorekeeper) + Click(450, kListX + 60, ReplyClickY(0)) +
                     At(462, "moveto 76 259") + At(474, "button 0 down") + At(476, "button 0 up") +
                     At(478, "moveto 700 300") + At(478, "draw on") + At(490, "snap store.png") +
                     Click(492, leaveX, leaveY) + At(520, "snap left.png") + At(522, "quit");
    GameRun run = TalkRun(replay, kit::kDemoMerchant, 120);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({kStorekeeperGreets, "NPCMSG: Hero: Show me your wares.",
                                "NPCMSG: Haldis: Good blades, sound helms and fair prices, all of it."}))
        << run.logText();
    EXPECT_EQ(CountStarting(run, "STORE: PC 0 BUYS ITEM"), 1) << run.logText();
    EXPECT_EQ(Count(run, kStorekeeperGreets), 1) << "no second greeting\n" << run.logText();
    // The store's page below its entries, where the grass shows once it is left.
    const vxtest::Snap store = vxtest::ReadSnap(run.dir + "/store.png"), left = vxtest::ReadSnap(run.dir + "/left.png");
    ASSERT_GT(store.w, 0);
    ASSERT_GT(left.w, 0);
    const auto page = [](const vxtest::Snap& s) {
        int n = 0;
        for (int y = 600 * s.h / vxtest::kReplayHeight; y < 720 * s.h / vxtest::kReplayHeight; ++y)
            for (int x = 60 * s.w / vxtest::kReplayWidth; x < 200 * s.w / vxtest::kReplayWidth; ++x) {
                const uint32_t c = s.at(x, y);
                n += ((c >> 16) & 0xFF) >= ((c >> 8) & 0xFF);  // not grass green
            }
        return n;
    };
    const int all = (720 - 600) * (200 - 60) * store.w / vxtest::kReplayWidth * store.h / vxtest::kReplayHeight;
    EXPECT_GT(page(store), all * 9 / 10) << "the store is open";
    EXPECT_LT(page(left), all / 10) << "the store is left";
}

TEST(NpcTalk, BuyingWithoutTheGoldHasTheStorekeeperSaySo) {
    // As above with an empty purse: the click on her first entry buys nothing, and she says why.
    const std::string replay = std::string(kWalkToTheStorekeeper) + Click(450, kListX + 60, ReplyClickY(0)) +
                               At(462, "moveto 76 259") + At(474, "button 0 down") + At(476, "button 0 up") +
                               At(478, "moveto 700 300") + At(478, "draw on") + At(490, "snap refused.png") +
                               At(492, "quit");
    GameRun run = TalkRun(replay, kit::kDemoMerchant, 0);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"NPCMSG: Hero: Show me your wares.",
                                "NPCMSG: Haldis: Good blades, sound helms and fair prices, all of it.",
                                "NPCMSG: Haldis: You cannot afford that."}))
        << run.logText();
    EXPECT_EQ(CountStarting(run, "STORE: PC 0 BUYS ITEM"), 0) << run.logText();
    // Her line is the newest of the message log at the lower left, under the open store.
    vxtest::KeepSnap(run, "refused.png", "npc_talk_refused.png");
    const vxtest::Snap refused = vxtest::ReadSnap(run.dir + "/refused.png");
    ASSERT_GT(refused.w, 0);
    EXPECT_GT(TextPixels(refused, 16, 400, 900, 920), 10) << "her line";
}

TEST(NpcTalk, TheSwordMastersTalkClosesAndTheSaveScreenAndSkillsCardOpenAfter) {
    // His greeting opens the talk; Escape or the talk window's close box closes it. Escape
    // then opens the save screen, Escape closes it, and V opens the skills card.
    const GUIArea& panel = gGUIAreas[92];
    const GUIArea& box = gGUIAreas[93];
    const int boxX = 1264 - panel.width + box.xOffset + box.width / 2;
    const int boxY = 928 - panel.height + box.yOffset + box.height / 2;
    const std::string byEscape = Key(450, kKeyEscape), byBox = Click(450, boxX, boxY);
    for (const std::string* close : {&byEscape, &byBox}) {
        SCOPED_TRACE(close == &byEscape ? "Escape" : "the close box");
        const std::string replay = std::string(kWalkToTheSwordMaster) + At(436, "draw on") + At(446, "snap talk.png") + *close +
                         At(462, "snap closed.png") + Key(464, kKeyEscape) + Key(480, kKeyEscape) + Key(496, kKeyV) +
                         At(510, "snap card.png") + At(512, "quit");
        GameRun run = TalkRun(replay, kit::kDemoTrainer);
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
        EXPECT_EQ(Count(run, "NPCMSG: Oswin: Hold your ~sword~ higher. Do you seek ~training~?"), 1)
            << run.logText();
        EXPECT_TRUE(run.hasInOrder({"SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)"})) << run.logText();
        const vxtest::Snap talk = vxtest::ReadSnap(run.dir + "/talk.png"), closed = vxtest::ReadSnap(run.dir + "/closed.png");
        const vxtest::Snap card = vxtest::ReadSnap(run.dir + "/card.png");
        ASSERT_GT(talk.w, 0);
        EXPECT_GT(TalkPanelName(talk), 20) << "the talk is open";
        EXPECT_EQ(TalkPanelName(closed), 0) << "the talk window closed";
        ASSERT_GT(card.w, 0);
        EXPECT_GT(TextPixels(card, 60, 180, 380, 720), 30) << "the skills card's row names";
        EXPECT_EQ(TextPixels(closed, 60, 180, 380, 720), 0);
        vxtest::KeepSnap(run, "card.png", close == &byEscape ? "npc_talk_card_escape.png" : "npc_talk_card_box.png");
    }
}
