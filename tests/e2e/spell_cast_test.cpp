// A new game where the hero casts from the action bar: a caster with a fire spell on the bar's
// second entry targets the gate warden and presses the key; the fire ball flies and bursts on
// the warden and the log carries the burn. The key pressed again as soon as the hero may cast
// throws a second ball with mana to spare, and nothing when the first took what there was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "shell/spoke.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// The second class starts with its fire spell on the bar's second entry (key '2').
constexpr int kCasterClass = 2;

// The hero starts facing heading 640; a mouse move of -219 turns it to the warden, 3,500 units
// ahead. Tab makes the warden the target, '2' casts: the spell is spoken for about 110 passes
// and the ball flies for a few more, so it bursts on the warden about 125 passes after the
// press. The second press comes soon after the first ball has burst, before the mana spent
// on it has grown back, and its ball bursts before the run ends.
std::string CastReplay() {
    return "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
           "300 move -219 0\n"
           "338 draw on\n340 key 15 down\n342 key 15 up\n"
           "348 snap before.png\n"
           "350 key 3 down\n350 draw off\n352 key 3 up\n"
           "465 draw on\n475 snap burst.png\n477 draw off\n"
           "500 key 3 down\n502 key 3 up\n"
           "660 quit\n";
}

// The stored caster with only `mana` left.
void WriteCasterRoster(const std::string& dir, int mana) {
    if (gNumItems == 0) gNumItems = MakeITEMS();
    PCRecord hero = vxtest::ReadyHero(kCasterClass);
    hero.mana = static_cast<int16_t>(mana);
    vxtest::WriteRosterHero(dir, hero);
}

// The fire ball's flame: bright orange, red well over blue.
bool Flame(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 150 && r > b + 80 && g > 60;
}

void Keep(const GameRun& run, const char* name) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    vxtest::KeepSnap(run, name, "spell_cast_" + test.substr(test.find('/') + 1) + "_" + name);
}

}  // namespace

struct ManaCase {
    int mana;   // the caster's mana at the start (its full mana is 74)
    int burns;  // fire balls that reach the warden
};

void PrintTo(const ManaCase& c, std::ostream* out) { *out << "mana " << c.mana << ", " << c.burns << " burns"; }

class BarSpell : public ::testing::TestWithParam<ManaCase> {};

TEST_P(BarSpell, TheBarSpellBurnsTheWardenAndSpendsTheMana) {
    const ManaCase c = GetParam();
    GameRunOptions options;
    options.replay = CastReplay();
    options.prepare = vxtest::WriteStandingWardenSpoke;
    vxtest::UseStoredHero(&options, kCasterClass);
    vxtest::QuarterScreen(&options);
    options.prepare = [prepare = options.prepare, c](const std::string& dir) {
        prepare(dir);
        WriteCasterRoster(dir, c.mana);
    };
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    Keep(run, "before.png");
    Keep(run, "burst.png");

    // Each burn as the hit messages log it: "HIT 0 -> <warden's row>: <damage>".
    std::vector<int> burns;
    for (const std::string& line : run.log) {
        int target = -1, consumed = 0;
        if (std::sscanf(line.c_str(), "HIT 0 -> %d: %n", &target, &consumed) != 1 || consumed == 0) continue;
        EXPECT_GE(target, 8) << "a creature row, not a party row: " << line;
        burns.push_back(std::atoi(line.c_str() + consumed));
    }
    ASSERT_EQ(static_cast<int>(burns.size()), c.burns) << run.logText();
    for (int damage : burns) EXPECT_GT(damage, 0) << "a fire ball hurts";

    // The first fire ball bursting on the warden, straight ahead above the hero; before the
    // cast nothing there burns.
    const vxtest::Snap before = vxtest::ReadSnap(run.dir + "/before.png");
    const vxtest::Snap burst = vxtest::ReadSnap(run.dir + "/burst.png");
    ASSERT_GT(before.w, 0);
    ASSERT_EQ(burst.w, before.w);
    const int flameBefore = before.Count(0.35f, 0.65f, 0.2f, 0.8f, Flame);
    const int flameAfter = burst.Count(0.35f, 0.65f, 0.2f, 0.8f, Flame);
    EXPECT_GT(flameAfter, 10 * flameBefore + burst.Pixels(400)) << "flame " << flameAfter << " against " << flameBefore;
}

// Full mana casts twice; mana for one ball (a ball costs 15 or a little more) leaves too
// little for the second press.
INSTANTIATE_TEST_SUITE_P(SpellCast, BarSpell, ::testing::Values(ManaCase{74, 2}, ManaCase{20, 1}),
                         [](const ::testing::TestParamInfo<ManaCase>& info) {
                             return "Mana" + std::to_string(info.param.mana);
                         });
