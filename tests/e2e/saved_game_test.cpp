// A new game is saved and loaded again. The first run opens the plain chest by the entry and
// strikes the gate warden dead; it walks into the gate and the building loads, the quick save
// of the spoke change written as a new file in "Save/". In the building's room it strikes the
// warden there dead and opens the chest, walks out through the door to spoke 0, where the
// chest stands open with its treasure round it and the warden does not stand again, and back
// into the building. There the game menu's key opens the save screen, its save button writes
// the game, and the run quits. The second run takes that "Save/", loads the newest save from
// the load screen and stands where the first stood, with the same hero, gold and items: it
// saves again, and both savegames hold the same place and the same hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "screens/savegame_file.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace fs = std::filesystem;

namespace {

// The fight of e2e.HeroFight, `count` times from `pass`: two swings of the attack key (numpad
// 1) with their recovery, then a step after the knocked-back foe.
std::string SwingsAndStep(int pass, int count) {
    std::string r;
    for (int i = 0; i < count; ++i, pass += 150)
        r += std::to_string(pass) + " key 0x4F down\n" + std::to_string(pass + 2) + " key 0x4F up\n" +
             std::to_string(pass + 64) + " key 0x4F down\n" + std::to_string(pass + 66) + " key 0x4F up\n" +
             std::to_string(pass + 90) + " key 17 down\n" + std::to_string(pass + 106) + " key 17 up\n";
    return r;
}

// Swings only, `count` of them 64 passes apart: the foe stands against a wall.
std::string Swings(int pass, int count) {
    std::string r;
    for (int i = 0; i < count; ++i, pass += 64)
        r += std::to_string(pass) + " key 0x4F down\n" + std::to_string(pass + 2) + " key 0x4F up\n";
    return r;
}

// The mouse turns the hero by about 0.58 heading steps (of 1024) a unit; W (17) runs, A (30)
// strafes left, E (18) uses what the hero aims at, Escape (1) is the game-menu key.
//
// Spoke 0: "New game"; the party enters at the clearing's centre facing south-west. As in
// e2e.ChestOpen, A and W bring it in front of the plain chest and E opens it. It turns to the
// warden (west-north-west), runs up to it and strikes it dead; then it turns north-north-east
// and runs into the gate area beside the entry.
std::string SpokeZero() {
    return "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
           "310 key 30 down\n392 key 30 up\n394 key 17 down\n413 key 17 up\n"
           "440 draw on\n450 snap closed.png\n460 key 18 down\n462 key 18 up\n470 draw off\n"
           "510 draw on\n520 snap opened.png\n530 draw off\n"
           "540 move 291 0\n550 key 17 down\n572 key 17 up\n" +
           SwingsAndStep(630, 2) + "900 move 505 0\n910 key 17 down\n985 key 17 up\n";
}

// The building: the party comes to rest east of the doorway. It turns south and runs up to
// the warden by the south wall, and swings until it falls. It turns north and runs into the
// room's north wall, turns east and steps up behind the chest (which opens to the north), and
// opens it. It turns south-south-east and runs into the door's area: back in spoke 0, at the
// clearing's centre.
std::string BuildingFirstVisit() {
    return "1000 move 740 0\n1030 key 17 down\n1090 key 17 up\n" + Swings(1100, 11) +
           "1800 move -877 0\n1810 key 17 down\n1915 key 17 up\n1930 move 439 0\n1940 key 17 down\n1950 key 17 up\n"
           "1970 draw on\n1980 snap building_closed.png\n1982 key 18 down\n1984 key 18 up\n"
           "2010 snap building_opened.png\n2012 draw off\n"
           "2020 move 335 0\n2030 key 17 down\n2100 key 17 up\n";
}

// Spoke 0 again: the party arrives south-west of the entry, facing south-south-east as it
// faced inside. It turns north-east, walks up to the entry's clearing south of the gate and
// turns back. From there it turns south-west as at the start and walks as it did to the chest,
// looks at it and at the warden's place beyond it, and uses the chest again (an open chest
// gives nothing more); then it runs north into the gate again. In
// the building it turns south, toward where the warden fell, and the game menu's key opens the
// save screen; its save button (the first under the panel) writes the game, and the run quits.
std::string BackAndSave() {
    return "2150 move -569 0\n2160 key 17 down\n2181 key 17 up\n2245 move 569 0\n"
           "2250 move 323 0\n2260 key 30 down\n2342 key 30 up\n2344 key 17 down\n2363 key 17 up\n"
           "2390 draw on\n2400 snap again.png\n2402 draw off\n2404 key 18 down\n2406 key 18 up\n"
           "2410 move 612 0\n2420 key 17 down\n2505 key 17 up\n"
           "2550 move -832 0\n2660 draw on\n2670 snap building_again.png\n"
           "2680 key 1 down\n2682 key 1 up\n2700 moveto 290 713\n2702 button 0 down\n2704 button 0 up\n2720 quit\n";
}

// The second run: "Load game" on the main menu; the load screen opens with its newest entry
// chosen, and a click on it loads the game. The party stands still; Escape opens the save
// screen, and its save button writes the game again.
constexpr const char* kLoadAndSave =
    "200 moveto 641 412\n202 button 0 down\n204 button 0 up\n"
    "220 moveto 560 371\n222 button 0 down\n224 button 0 up\n240 draw off\n"
    "410 draw on\n420 snap loaded.png\n"
    "430 key 1 down\n432 key 1 up\n450 moveto 290 713\n452 button 0 down\n454 button 0 up\n470 quit\n";

// Indices of the log lines that begin with `prefix`.
std::vector<int> LinesStarting(const GameRun& run, const std::string& prefix) {
    std::vector<int> found;
    for (int i = 0; i < static_cast<int>(run.log.size()); ++i)
        if (run.log[i].rfind(prefix, 0) == 0) found.push_back(i);
    return found;
}

// The savegames "SAVE: <path> WRITTEN" reports, in order.
std::vector<std::string> WrittenSaves(const GameRun& run) {
    std::vector<std::string> saves;
    const std::string head = "SAVE: ", tail = " WRITTEN";
    for (int i : LinesStarting(run, head)) {
        const std::string& l = run.log[i];
        if (l.size() > head.size() + tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
            saves.push_back(l.substr(head.size(), l.size() - head.size() - tail.size()));
    }
    return saves;
}

bool ParseSave(const std::string& path, SaveGameParsed* save) {
    std::vector<uint8_t> bytes;
    std::string why;
    return plat::ReadWholeFile(path.c_str(), &bytes) && SaveGame_Parse(bytes, save, &why);
}

// Light steel (the warden's swords) in the right of the frame, above the ground's far edge
// where the warden stood in the first snap.
int StandingWarden(const vxtest::Snap& s) { return s.Count(0.62f, 0.90f, 0.30f, 0.65f, vxtest::SteelMetal); }

// Grey and white (the candles and stones the chest spilled) in the lower half, where the
// ground is green, the chests and the hero warm; the message line and the action bar below
// it are left out.
bool Spilled(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return lo >= 100 && hi - lo <= 40;
}
int SpilledItems(const vxtest::Snap& s) {
    return s.Count(0.0f, 1.0f, 0.55f, 0.89f, Spilled);
}

// Pixels that differ clearly between two frames of one size, the mini-map (top right) and
// the message line (bottom) left out.
int DifferingPixels(const vxtest::Snap& a, const vxtest::Snap& b) {
    const auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if ((x > a.w * 86 / 100 && y < a.h * 21 / 100) || (y > a.h * 89 / 100 && y < a.h * 95 / 100)) continue;
            const uint32_t p = a.at(x, y), q = b.at(x, y);
            int d = 0;
            for (int shift : {0, 8, 16}) d += std::abs(channel(p, shift) - channel(q, shift));
            n += d > 48;
        }
    return n;
}

// The mean red, green and blue of the box [x0, x1) x [y0, y1), in fractions of the frame.
std::array<int, 3> MeanColour(const vxtest::Snap& s, float x0, float x1, float y0, float y1) {
    std::array<int64_t, 3> sum{};
    int64_t n = 0;
    for (int y = static_cast<int>(y0 * s.h); y < static_cast<int>(y1 * s.h); ++y)
        for (int x = static_cast<int>(x0 * s.w); x < static_cast<int>(x1 * s.w); ++x, ++n)
            for (int k = 0; k < 3; ++k) sum[k] += (s.at(x, y) >> (16 - 8 * k)) & 0xFF;
    std::array<int, 3> mean{};
    for (int k = 0; k < 3; ++k) mean[k] = n ? static_cast<int>(sum[k] / n) : 0;
    return mean;
}

}  // namespace

TEST(SavedGame, ANewGameIsSavedAndTheLoadedGameStandsWhereItWasSaved) {
    // First run: spoke 0 without its meadow (its flowers have the items' colours) and with the
    // warden its only creature, standing its ground; the building's warden in its room.
    GameRunOptions first;
    first.replay = SpokeZero() + BuildingFirstVisit() + BackAndSave();
    first.prepare = [](const std::string& dir) {
        vxtest::WriteStandingWardenSpoke(dir);
        vxtest::WriteRoomWardenBuilding(dir);
    };
    vxtest::UseStoredHero(&first);
    vxtest::QuarterScreen(&first);
    const GameRun played = RunGame(first);
    ASSERT_FALSE(played.timedOut) << played.report();
    ASSERT_EQ(played.exitCode, 0) << played.report();

    // The chest by the entry opens (its trap record's experience) and the warden dies; the
    // quick save of the spoke change is written before the building loads; there the warden
    // dies and the chest opens; out in spoke 0 and back in the building each spoke's stored
    // state is read; the save screen writes the game.
    const std::vector<std::string> saves = WrittenSaves(played);
    ASSERT_EQ(saves.size(), 4u) << played.logText();
    const std::vector<int> kills = LinesStarting(played, "You gain 90 experience.");
    ASSERT_EQ(kills.size(), 2u) << played.logText();
    EXPECT_TRUE(played.hasInOrder({"LOAD SEGMENT: 0 DONE!", "You gain 17 experience.", "You gain 90 experience.",
                                   "SAVE: " + saves[0] + " WRITTEN", "LOAD SEGMENT: 4 DONE!", "You gain 90 experience.",
                                   "You gain 18 experience.", "SAVE: " + saves[1] + " WRITTEN",
                                   "SEGREAD: SEGMENT Z4SEG00.GAM DONE OK!", "LOAD SEGMENT: 0 DONE!",
                                   "SAVE: " + saves[2] + " WRITTEN", "SEGREAD: SEGMENT Z4SEG04.GAM DONE OK!",
                                   "LOAD SEGMENT: 4 DONE!", "SAVE SCREEN: OPEN (PC 0)", "SAVE: " + saves[3] + " WRITTEN",
                                   "SAVE SCREEN: CLOSED (1)", "End of VORNAK (Status = 0)"}))
        << played.logText();
    EXPECT_EQ(LinesStarting(played, "You gain 17 experience.").size(), 1u) << "the chest by the entry opened once";
    // The quick saves are tagged, the save screen's is not; each is a file of its own.
    for (int i = 0; i < 3; ++i) EXPECT_NE(saves[i].find(" quick-"), std::string::npos) << saves[i];
    EXPECT_EQ(saves[3].find(" quick-"), std::string::npos) << saves[3];
    int files = 0;
    for (const auto& entry : fs::directory_iterator(played.dir + "/Save")) files += entry.path().extension() == ".svg";
    EXPECT_EQ(files, 4);

    // Spoke 0 seen again from beside the chest: the warden that stood beyond it is not there,
    // and the chest's treasure lies round it as after the opening, not before.
    const vxtest::Snap closed = vxtest::ReadSnap(played.dir + "/closed.png");
    const vxtest::Snap opened = vxtest::ReadSnap(played.dir + "/opened.png");
    const vxtest::Snap again = vxtest::ReadSnap(played.dir + "/again.png");
    ASSERT_GT(closed.w, 0);
    ASSERT_EQ(again.w, closed.w);
    ASSERT_EQ(opened.w, closed.w);
    EXPECT_GT(StandingWarden(closed), closed.Pixels(240)) << "the warden stands beyond the chest";
    EXPECT_LT(StandingWarden(again), again.Pixels(40)) << "and does not stand again";
    EXPECT_LT(SpilledItems(closed), closed.Pixels(20)) << "nothing lies by the closed chest";
    EXPECT_GT(SpilledItems(opened), opened.Pixels(60)) << "its treasure lies round it";
    EXPECT_GT(SpilledItems(again), again.Pixels(60)) << "and still lies there";
    for (const char* name : {"closed.png", "opened.png", "again.png", "building_closed.png", "building_opened.png",
                             "building_again.png"})
        vxtest::KeepSnap(played, name, std::string("saved_game_") + name);

    // Second run: the first run's "Save/" in a fresh tree; the newest save is loaded.
    GameRunOptions second;
    const std::string saveFolder = played.dir + "/Save";
    second.prepare = [saveFolder](const std::string& dir) {
        fs::copy(saveFolder, dir + "/Save", fs::copy_options::recursive);
    };
    second.replay = kLoadAndSave;
    vxtest::QuarterScreen(&second);
    const GameRun loaded = RunGame(second);
    ASSERT_FALSE(loaded.timedOut) << loaded.report();
    ASSERT_EQ(loaded.exitCode, 0) << loaded.report();
    const std::vector<std::string> resaves = WrittenSaves(loaded);
    ASSERT_EQ(resaves.size(), 1u) << loaded.logText();
    EXPECT_TRUE(loaded.hasInOrder({"LOAD SCREEN: OPEN (PC 0)", "LOAD SCREEN: " + saves[3] + " CHOSEN",
                                   "LOAD SCREEN: CLOSED (0)", "SEGREAD: SEGMENT Z4SEG04.GAM DONE OK!",
                                   "SAVEGAME: " + saves[3] + " loaded (spoke 4)", "SAVE SCREEN: OPEN (PC 0)",
                                   "SAVE: " + resaves[0] + " WRITTEN", "SAVE SCREEN: CLOSED (1)",
                                   "End of VORNAK (Status = 0)"}))
        << loaded.logText();
    vxtest::KeepSnap(loaded, "loaded.png", "saved_game_loaded.png");
    // The loaded game shows the building as the first run showed it before saving.
    const vxtest::Snap before = vxtest::ReadSnap(played.dir + "/building_again.png");
    const vxtest::Snap after = vxtest::ReadSnap(loaded.dir + "/loaded.png");
    ASSERT_GT(before.w, 0);
    ASSERT_EQ(after.w, before.w);
    ASSERT_EQ(after.h, before.h);
    EXPECT_LT(DifferingPixels(before, after), before.w * before.h / 25) << "the same place, seen the same way";

    // Both savegames hold the same place and the same hero, gold and items.
    SaveGameParsed saved, resaved;
    ASSERT_TRUE(ParseSave(played.dir + "/" + saves[3], &saved));
    ASSERT_TRUE(ParseSave(loaded.dir + "/" + resaves[0], &resaved));
    EXPECT_EQ(resaved.world.spoke, saved.world.spoke);
    ASSERT_TRUE(saved.pcs[0] && resaved.pcs[0]);
    const SavePCBlock& a = *saved.pcs[0];
    const SavePCBlock& b = *resaved.pcs[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(b.position[i], a.position[i]) << i;
        EXPECT_FLOAT_EQ(b.angles[i], a.angles[i]) << i;
    }
    EXPECT_EQ(std::string(b.pc.name, strnlen(b.pc.name, sizeof b.pc.name)),
              std::string(a.pc.name, strnlen(a.pc.name, sizeof a.pc.name)));
    const int32_t goldA = a.pc.gold, goldB = b.pc.gold, expA = a.pc.experience, expB = b.pc.experience;
    EXPECT_EQ(goldB, goldA);
    EXPECT_EQ(expB, expA);
    EXPECT_EQ(expA, 17 + 90 + 90 + 18) << "two kills and two chests";
    EXPECT_EQ(std::memcmp(b.pc.inventory, a.pc.inventory, sizeof a.pc.inventory), 0) << "the same items";
}

// A new game is saved, the game menu's quit leaves the world for the load screen, and the save
// is loaded from it at once: the hero of this second stay fights with its own motions (no
// motion asked of the model is missing) and looks as it did in the first.
TEST(SavedGame, AGameQuitAndLoadedAgainFightsAndLooksAsTheFirst) {
    GameRunOptions options;
    // "New game"; the hero is looked at; Escape opens the save screen and its save button
    // writes the game; Escape again and the quit button (the second under the panel) leave for
    // the load screen, whose newest entry is clicked. In the loaded game the hero is looked at
    // again from where it stood, and swings the attack key (numpad 1) three times.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n240 draw off\n"
        "300 draw on\n310 snap first.png\n312 draw off\n"
        "320 key 1 down\n322 key 1 up\n340 moveto 290 713\n342 button 0 down\n344 button 0 up\n"
        "370 key 1 down\n372 key 1 up\n390 moveto 462 713\n392 button 0 down\n394 button 0 up\n"
        "470 moveto 560 371\n472 button 0 down\n474 button 0 up\n"
        "600 draw on\n610 snap second.png\n612 draw off\n" +
        Swings(620, 3) + "820 quit\n";
    options.prepare = [](const std::string& dir) { vxtest::WriteStandingWardenSpoke(dir); };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    ASSERT_EQ(run.exitCode, 0) << run.report();
    const std::vector<std::string> saves = WrittenSaves(run);
    ASSERT_EQ(saves.size(), 1u) << run.logText();
    EXPECT_TRUE(run.hasInOrder({"SAVE SCREEN: OPEN (PC 0)", "SAVE: " + saves[0] + " WRITTEN", "SAVE SCREEN: CLOSED (1)",
                                "RETURN TO TOWN: MODELS UNLOADED", "LOAD SCREEN: OPEN (PC 0)",
                                "LOAD SCREEN: " + saves[0] + " CHOSEN", "SAVEGAME: " + saves[0] + " loaded (spoke 0)",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_EQ(LinesStarting(run, "SETZEMANIM").size(), 0u) << run.logText();

    const vxtest::Snap first = vxtest::ReadSnap(run.dir + "/first.png");
    const vxtest::Snap second = vxtest::ReadSnap(run.dir + "/second.png");
    ASSERT_GT(first.w, 0);
    ASSERT_EQ(second.w, first.w);
    ASSERT_EQ(second.h, first.h);
    vxtest::KeepSnap(run, "first.png", "second_stay_first.png");
    vxtest::KeepSnap(run, "second.png", "second_stay_second.png");
    // The hero stands in the middle of the frame, seen from behind: its torso and its legs wear
    // the colours they wore (legs left unpainted are drawn darker).
    struct Part {
        const char* name;
        float y0, y1;
    };
    for (const Part& part : {Part{"torso", 0.52f, 0.62f}, Part{"legs", 0.66f, 0.78f}}) {
        const std::array<int, 3> a = MeanColour(first, 0.47f, 0.53f, part.y0, part.y1);
        const std::array<int, 3> b = MeanColour(second, 0.47f, 0.53f, part.y0, part.y1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], a[k], 3) << part.name << " channel " << k;
    }
}
