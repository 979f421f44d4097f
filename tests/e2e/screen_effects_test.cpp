// The screen effects of the real binary: made at start-up by the card's shader caps, and the
// world of a new game carried through them to the screen.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

const char* kBloomSkip = "Bloom_CreateEffect(): PIXEL SHADER (1.0) < 2.0 *SKIPPING BLOOM SHADER*";
const char* kTargets = "CREATE RENDERTARGET FORMAT: 22 SCREEN W,H: 1280x1024";

// A new game from the menu (see the new-game test), a snap of the world, then the close.
GameRun WorldRun(const std::string& caps, std::vector<std::string> args = {}) {
    GameRunOptions options;
    options.timeoutMs = vxtest::kShortGameLimitMs;  // three games a test
    options.args = std::move(args);
    if (!caps.empty()) options.env = {{"VORNAK_CAPS", caps}};
    options.replay = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n290 draw on\n300 snap world.png\n301 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    return RunGame(options);
}

}  // namespace

TEST(ScreenEffects, StartUpMakesWhatTheCardSupports) {
    struct Case {
        const char* caps;
        bool bloom, toon;
    };
    for (const Case& c : {Case{"", true, true}, Case{"ps=2.0", true, false}, Case{"ps=1.1", false, false}}) {
        GameRunOptions options;
        options.timeoutMs = vxtest::kShortGameLimitMs;
        options.args = {"-QM"};
        if (c.caps[0]) options.env = {{"VORNAK_CAPS", c.caps}};
        options.replay = "30 quit\n";
        GameRun run = RunGame(options);
        ASSERT_FALSE(run.timedOut) << c.caps << run.report();
        EXPECT_EQ(run.exitCode, 0) << c.caps << run.report();
        int fade = run.find("InitLIGHTFADE(): Done"), exit = run.find("InitStuff(): @EXIT");
        int targets = run.find(kTargets);
        EXPECT_EQ(targets > fade && targets < exit, c.bloom) << c.caps << run.logText();
        EXPECT_EQ(run.find(kBloomSkip) > fade, !c.bloom) << c.caps;
        EXPECT_EQ(run.find("Toon_CreateEffect(): PIXEL SHADER (2.0) < 3.0 *SKIPPING TOON SHADER*") > fade,
                  c.bloom && !c.toon)
            << c.caps;
    }
}

TEST(ScreenEffects, TheWorldReachesTheScreenThroughTheEffects) {
    // Without the effects the world shows its colour as it was drawn (a pixel of the sky above
    // the terrain).
    GameRun plain = WorldRun("ps=1.1");
    ASSERT_FALSE(plain.timedOut) << plain.report();
    ASSERT_NE(plain.find("LOAD SEGMENT: 0 DONE!"), -1) << plain.logText();
    const uint32_t clear = vxtest::ReadSnap(plain.dir + "/world.png").Virtual(200, 50);
    ASSERT_NE(clear, 0xFFFFFFFFu);
    ASSERT_NE(clear, 0u) << "the outdoor world is cleared to its fog colour";

    // Through bloom and toon the same world comes out in other, banded colours; with
    // "-TOONOFF" only the bloom changes it (a touch darker, the bright sky with a glow).
    for (const char* word : {"", "-TOONOFF"}) {
        GameRun fx = WorldRun("", word[0] ? std::vector<std::string>{word} : std::vector<std::string>{});
        ASSERT_FALSE(fx.timedOut) << fx.report();
        EXPECT_EQ(fx.exitCode, 0) << fx.report();
        ASSERT_NE(fx.find("LOAD SEGMENT: 0 DONE!"), -1) << fx.logText();
        const uint32_t shown = vxtest::ReadSnap(fx.dir + "/world.png").Virtual(200, 50);
        ASSERT_NE(shown, 0xFFFFFFFFu) << word;
        EXPECT_NE(shown, 0u) << word;
        EXPECT_NE(shown, clear) << word;
        if (word[0]) {
            // The bloom alone: a touch darker, brightened only by the glow of the bright sky.
            for (int shift : {0, 8, 16}) {
                const int c = static_cast<int>((clear >> shift) & 255), v = static_cast<int>((shown >> shift) & 255);
                EXPECT_GE(v, static_cast<int>(c * 0.98) - 2) << word << " channel at " << shift;
                EXPECT_LE(v, c + 16) << word << " channel at " << shift;
            }
        }
    }
}
