// A replayed new game forces the locked chest open through the lock minigame: the locked
// chest stands where the plain chest by the entry stood, the hero walks to it as in
// e2e.ChestOpen and uses it; the minigame's panel opens and the hero, strong at forcing,
// presses its force button until the lock gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "shell/spoke.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"
#include "tests/support/stored_hero.h"
#include "tests/support/test_paths.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

constexpr int kForceSkill = 36;
// The force button's middle on the 1280 x 1024 screen: the panel's top is 512 - 433 / 2.
constexpr int kForceX = 1038, kForceY = 296 + 335 + 26 + 12;

// Spoke 0 without its creatures, the locked chest in the plain chest's place.
void LockedChestByTheEntry(std::vector<kit::TerrainListRecord>& list) {
    std::erase_if(list, [](const kit::TerrainListRecord& r) { return r.kind == 3 || r.id == kit::kDemoChestTag; });
    for (kit::TerrainListRecord& r : list) {
        if (r.id != kit::kDemoLockedChestTag) continue;
        r.pos[0] = kit::kDemoClearing[0] * 1024.0f + 2500.0f;
        r.pos[2] = kit::kDemoClearing[1] * 1024.0f - 5000.0f;
    }
}

// The walk of e2e.ChestOpen, the use, then presses of the force button.
std::string ForceReplay() {
    std::string r =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
        "310 key 30 down\n392 key 30 up\n394 key 17 down\n413 key 17 up\n"
        "440 draw on\n450 snap closed.png\n452 draw off\n460 key 18 down\n462 key 18 up\n";
    r += "470 moveto " + std::to_string(kForceX) + " " + std::to_string(kForceY) + "\n";
    r += "472 draw on\n482 snap lockpick.png\n484 draw off\n";
    for (int pass = 490; pass < 530; pass += 10)
        r += std::to_string(pass) + " button 0 down\n" + std::to_string(pass + 2) + " button 0 up\n";
    // The lid has opened a second after the lock gave.
    r += "600 draw on\n610 snap opened.png\n612 quit\n";
    return r;
}

// The snap kept under the test output for people to look at.
void Keep(const GameRun& run, const char* name) {
    std::error_code ec;
    std::filesystem::create_directories(vxtest::kTestOutput, ec);
    const std::string to = std::string(vxtest::kTestOutput) + "/lock_pick_" + name;
    std::filesystem::copy_file(run.dir + "/" + name, to, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

TEST(LockPick, ALockedChestIsForcedOpenThroughTheMinigame) {
    GameRunOptions options;
    options.replay = ForceReplay();
    options.prepare = [](const std::string& dir) {
        vxtest::WriteBareSpokeZero(dir,
                                   std::function<void(std::vector<kit::TerrainListRecord>&)>(LockedChestByTheEntry));
    };
    vxtest::UseStoredHero(&options);
    auto stored = options.prepare;
    options.prepare = [stored](const std::string& dir) {
        stored(dir);
        PCRecord hero = vxtest::ReadyHero();
        hero.skills[kForceSkill] = PCSkill{10, 0};  // force chance 95 against a lock of level 1
        vxtest::WriteRosterHero(dir, hero);
    };
    options.width = vxtest::kReplayWidth / 2;
    options.height = vxtest::kReplayHeight / 2;
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOCK PICK: OPEN (PC 0, KIND 0, LEVEL 1)", "LOCK PICK: FORCED (PC 0)",
                                "LOCK PICK: CLOSED (PC 0)", "End of VORNAK (Status = 0)"}))
        << run.logText();
    // The panel stands right of the middle: its dark plate covers most of its rectangle
    // (760 to 1140 across, 296 to 729 down).
    Keep(run, "lockpick.png");
    const vxtest::Snap snap = vxtest::ReadSnap(run.dir + "/lockpick.png");
    ASSERT_GT(snap.w, 0);
    auto plate = [](uint32_t c) {
        const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
        return r >= 16 && g >= 16 && b >= 16 && r < 96 && g < 96 && b < 96;
    };
    const int inside = snap.Count(0.60f, 0.88f, 0.30f, 0.70f, plate);
    const int left = snap.Count(0.0f, 0.28f, 0.30f, 0.70f, plate);
    EXPECT_GT(inside, snap.Pixels(360 * 410 / 2)) << "the panel's plate";
    EXPECT_LT(left, inside / 10) << "nothing like it on the left";
    // Forced, the chest's lid swings up: over the closed chest's top, at the lower left, the
    // grass gives way to the lid's brown wood.
    auto wood = [](uint32_t c) {
        const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
        return r > g + 15 && g >= b && r >= 50 && r < 200;
    };
    const vxtest::Snap closed = vxtest::ReadSnap(run.dir + "/closed.png");
    const vxtest::Snap opened = vxtest::ReadSnap(run.dir + "/opened.png");
    ASSERT_EQ(closed.w, snap.w);
    ASSERT_EQ(opened.w, snap.w);
    const int shut = closed.Count(0.22f, 0.34f, 0.53f, 0.62f, wood), open = opened.Count(0.22f, 0.34f, 0.53f, 0.62f, wood);
    EXPECT_GT(open, 5 * shut + opened.Pixels(4000)) << shut << " / " << open;
    // The chest plays its own poses: none is missing from its model.
    for (const std::string& line : run.log) EXPECT_EQ(line.rfind("SETZEMANIM", 0), std::string::npos) << line;
    Keep(run, "closed.png");
    Keep(run, "opened.png");
}
