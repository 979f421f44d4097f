// A new game played by the keys and the mouse: the hero turns to the gate warden, walks up to
// it and swings until it dies; the log carries each blow and the experience of the kill, and
// the body lies where the warden stood.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// The hero starts at the clearing's centre facing heading 640 (of 1024); the warden stands
// 3,500 units away along -z (heading 512). The mouse turns the hero by about 0.58 heading
// steps per unit, and a run of 43 passes ends (after the hero slows) just in front of the
// warden. A swing of the attack key (numpad 1) and its recovery take about 64 passes; every
// blow that hurts knocks the warden back about 1,100 units, so the sword (reach about 1,800)
// reaches it for two blows, then the hero runs after it for 16 passes and swings again.
std::string FightReplay() {
    std::string r =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
        "300 move -219 0\n"
        "330 key 17 down\n373 key 17 up\n";
    for (int pass = 440; pass < 800; pass += 150) {
        const auto at = [&](int offset, const char* event) { r += std::to_string(pass + offset) + event; };
        at(0, " key 0x4F down\n");
        at(2, " key 0x4F up\n");
        at(64, " key 0x4F down\n");
        at(66, " key 0x4F up\n");
        at(90, " key 17 down\n");
        at(106, " key 17 up\n");
    }
    // Then up to the body, and a step to the right and back, so the hero's own body no longer
    // hides the dead one.
    r += "980 key 17 down\n990 key 17 up\n";
    r += "1040 key 32 down\n1070 key 32 up\n1102 key 31 down\n1120 key 31 up\n1150 draw on\n1160 snap body.png\n1170 quit\n";
    return r;
}

struct Blow {
    int line;
    int target;
    std::string text;
};

// The hero's blows as logged by the hit messages: "HIT 0 -> <target>: <text>" (target 0 is a
// blow the hero took).
std::vector<Blow> HeroBlows(const GameRun& run) {
    std::vector<Blow> blows;
    for (int i = 0; i < static_cast<int>(run.log.size()); ++i) {
        int target = -1, consumed = 0;
        if (std::sscanf(run.log[i].c_str(), "HIT 0 -> %d: %n", &target, &consumed) == 1 && consumed > 0 && target != 0)
            blows.push_back({i, target, run.log[i].substr(static_cast<size_t>(consumed))});
    }
    return blows;
}

// A blow that hurt logs the damage dealt ("6", or "12 (2x)" when doubled).
bool IsDamage(const std::string& text) { return std::atoi(text.c_str()) > 0; }

// Anything but the dark green ground of the clearing round the body.
bool NotGround(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return !(g > r + 4 && g > b + 4 && g < 80);
}

}  // namespace

TEST(HeroFight, TheHeroWalksToTheWardenAndStrikesItDead) {
    GameRunOptions options;
    options.replay = FightReplay();
    // Trees and grass would stand where the body is looked for: spoke 0 without its meadow.
    // This fight is the hero's walk and blows: the warden stands its ground (it only turns)
    // and does not strike back, and the brutes, which hunt now, stay out of it. Monsters
    // coming for the hero are the kobold fight's.
    // The replay's runs and swings are timed for a warden that takes four blows that hurt
    // (level 4, 4d8 + 6 hit points, armour 3, no purse): tougher than the demo's, which a new
    // hero fells sooner.
    options.prepare = [](const std::string& dir) {
        vxtest::WriteStandingWardenSpokeWith(dir, [](kit::MonsterRecord& warden) {
            warden.level = 4;
            warden.hitDieBonus = 6;
            warden.combatValue2 = 3;
            warden.baseArmour = 3;
            warden.treasureTable[0] = 0;
        });
    };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();

    // Every blow lands on one creature; some deal damage, and the kill's experience follows
    // the last of them: the dead body takes no more blows.
    const std::vector<Blow> blows = HeroBlows(run);
    ASSERT_FALSE(blows.empty()) << run.logText();
    int damaging = 0;
    for (const Blow& b : blows) {
        EXPECT_EQ(b.target, blows.front().target) << b.text;
        EXPECT_GE(b.target, 8) << "a creature row, not a party row";
        damaging += IsDamage(b.text);
    }
    EXPECT_GE(damaging, 2) << run.logText();
    const int award = run.find("You gain 90 experience.");
    ASSERT_GE(award, 0) << run.logText();
    EXPECT_GT(award, blows.back().line) << run.logText();

    // The snap after the fight: the warden's body lies on the ground left of the hero, helmet
    // and sword beside it, with nothing standing above it.
    const vxtest::Snap snap = vxtest::ReadSnap(run.dir + "/body.png");
    ASSERT_GT(snap.w, 0);
    vxtest::KeepSnap(run, "body.png", "hero_fight_body.png");
    const float x0 = 0.15f, x1 = 0.36f;
    const int area = static_cast<int>((x1 - x0) * static_cast<float>(snap.w) * 0.28f * static_cast<float>(snap.h));
    const int body = snap.Count(x0, x1, 0.58f, 0.86f, NotGround);
    const int helmet = snap.Count(x0, x1, 0.58f, 0.86f, vxtest::WarmMetal);
    const int sword = snap.Count(x0, x1, 0.58f, 0.86f, vxtest::SteelMetal);
    const int above = snap.Count(x0, x1, 0.30f, 0.56f, NotGround);
    EXPECT_GT(body, area / 10) << "the body lies where the warden fell: " << body << " of " << area;
    EXPECT_GT(helmet, area / 100) << "its helmet: " << helmet;
    EXPECT_GT(sword, 30) << "its sword: " << sword;
    EXPECT_LT(above, area / 100) << "nothing stands there any more: " << above;
}
