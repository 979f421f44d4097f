// A new game shows the monsters placed on the terrain of spoke 0 standing in their idle
// animation, the warden with its sword and helmet: what differs from the same game without
// the creature records, and how it moves over a second.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

using Picture = vxtest::Snap;

constexpr int16_t kPeacefulType = 14;  // a creature type that never turns hostile by itself

void Keep(const GameRun& run, const std::string& name, const std::string& as) {
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG"))
        std::filesystem::copy_file(run.dir + "/" + name, std::string(keep) + "." + as,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A new game from the menu, snaps one second (67 passes) apart once the hero has come down onto
// the ground where it was placed and the camera has settled, then quit. The trees and the
// meadow of spoke 0 sway in the wind, so both runs leave them out: only the monsters move.
// `withoutCreatures` also leaves out the creature records.
GameRun RunNewGame(bool withoutCreatures) {
    GameRunOptions options;
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n590 draw on\n"
        "600 snap first.png\n667 snap second.png\n670 quit\n";
    options.prepare = [withoutCreatures](const std::string& dir) {
        // Only the warden and the brutes: the grazing steed would wander into their boxes, and
        // the townsfolk by the entry stand in the snaps.
        vxtest::WriteBareSpokeZero(dir, std::function<void(std::vector<kit::TerrainListRecord>&)>([&](auto& list) {
                                       std::erase_if(list, [&](const kit::TerrainListRecord& r) {
                                           return (r.kind == 3 && (withoutCreatures || r.rec == kit::kDemoSteed)) || vxtest::IsEntryNpc(r);
                                       });
                                   }));
        // The warden and the brutes see the party from where they stand and would come to
        // fight: peaceful, they stay where the list places them.
        auto monsters = kit::DemoMonsters();
        kit::MonsterRecord& warden = monsters[kit::kDemoWarden];
        kit::MonsterRecord& brute = monsters[kit::kDemoBrute];
        warden.creatureType = brute.creatureType = kPeacefulType;
        // Idle creatures turn and step at the random generator's draws: the snaps' boxes were
        // found with the veteran warden and brutes of the earlier bestiary (no purses to roll,
        // their levels and pace), which this game keeps.
        warden.level = 4, warden.hitDieBonus = 6, warden.combatValue1 = 6, warden.combatValue2 = 3;
        warden.baseArmour = 3, warden.blockChance = 10, warden.actionDelay = 1100;
        brute.level = 6, brute.hitDieBonus = 10, brute.combatValue1 = 5, brute.combatValue2 = 1;
        brute.baseArmour = 2, brute.actionDelay = 1400;
        warden.treasureTable[0] = brute.treasureTable[0] = 0;
        brute.equipment.clear();  // the earlier brutes went bare-handed: no equipment roll
        warden.recordFlags = brute.recordFlags = 0;
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(dir, "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
    };
    vxtest::UseStoredHero(&options);
    return RunGame(options);
}

// Pixels of the box [x0, x1) x [y0, y1) (fractions of the picture) where `a` and `b` differ.
int Differing(const Picture& a, const Picture& b, float x0, float x1, float y0, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * a.h); y < static_cast<int>(y1 * a.h); ++y)
        for (int x = static_cast<int>(x0 * a.w); x < static_cast<int>(x1 * a.w); ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

}  // namespace

TEST(PlacedMonsters, TheArmedWardenAndTheBrutesStandInTheirIdleAnimation) {
    const GameRun run = RunNewGame(false);
    const GameRun bare = RunNewGame(true);
    for (const GameRun* r : {&run, &bare}) {
        ASSERT_FALSE(r->timedOut) << r->report();
        EXPECT_EQ(r->exitCode, 0) << r->report();
    }
    Keep(run, "first.png", "first.png");
    Keep(run, "second.png", "second.png");
    Keep(bare, "first.png", "bare.png");
    const Picture first = vxtest::ReadSnap(run.dir + "/first.png");
    const Picture second = vxtest::ReadSnap(run.dir + "/second.png");
    const Picture without = vxtest::ReadSnap(bare.dir + "/first.png");
    ASSERT_GT(first.w, 0);
    ASSERT_EQ(first.w, second.w);
    ASSERT_EQ(first.w, without.w);
    // The party looks across the clearing: the warden stands beyond the chest, a brute far
    // on the left and one beyond the warden, left of the hero.
    const struct {
        const char* who;
        float x0, x1, y0, y1;
    } boxes[] = {{"warden", 0.24f, 0.33f, 0.21f, 0.42f},
                 {"the left brute", 0.09f, 0.21f, 0.12f, 0.37f},
                 {"the right brute", 0.37f, 0.46f, 0.12f, 0.31f}};
    for (const auto& b : boxes) {
        const int area = static_cast<int>((b.x1 - b.x0) * first.w * (b.y1 - b.y0) * first.h);
        const int shown = Differing(first, without, b.x0, b.x1, b.y0, b.y1);
        EXPECT_GT(shown, area / 20) << b.who << " stand where the list places them";
        EXPECT_GT(Differing(first, second, b.x0, b.x1, b.y0, b.y1), shown / 20)
            << b.who << ": the idle cycle moves them between the snaps";
        EXPECT_EQ(Differing(without, vxtest::ReadSnap(bare.dir + "/second.png"), b.x0, b.x1, b.y0, b.y1), 0)
            << "nothing else moves there";
    }
    // The warden wears the helmet and carries the sword of its record.
    const auto& w = boxes[0];
    const int area = static_cast<int>((w.x1 - w.x0) * first.w * (w.y1 - w.y0) * first.h);
    EXPECT_GT(first.Count(w.x0, w.x1, w.y0, w.y1, vxtest::WarmMetal),
              without.Count(w.x0, w.x1, w.y0, w.y1, vxtest::WarmMetal) + area / 100)
        << "the helmet";
    // Across the clearing the sword is a thin blade a dozen pixels long; the meadow shows no
    // steel at all.
    EXPECT_GT(first.Count(w.x0, w.x1, w.y0, w.y1, vxtest::SteelMetal),
              without.Count(w.x0, w.x1, w.y0, w.y1, vxtest::SteelMetal) + 6)
        << "the sword";
}
