// A new game started from the main menu with the mouse, played until the window closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/savegame_file.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(NewGame, MenuClickEntersSpokeZeroAndCloseEndsNormally) {
    GameRunOptions options;
    // The intro movies end near pass 170; "new game" is the first button row of the menu
    // (virtual 557..726 x 330..382, the same on a 1280 x 1024 screen). F4 in the world
    // takes a screenshot.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "310 key 62 down\n312 key 62 up\n330 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN", "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ",
                                "LOAD SEGMENT: 0 START", "LOAD SEGMENT: 0 INITSKYANDTREE DONE!",
                                "LOAD SEGMENT: 0 INITLISTS DONE!", "LOAD SEGMENT: 0 INITMONSTERS DONE!",
                                "LOAD SEGMENT: 0 INITEFX DONE!", "LOAD SEGMENT: 0 INITNPC DONE!",
                                "LOAD SEGMENT: 0 INITMISSILE DONE!", "LOAD SEGMENT: 0 INITEVQUEUES DONE!",
                                "LOAD SEGMENT: 0 TERRAIN BEGIN", "LOAD SEGMENT: 0 FOVANDYON SET",
                                "LOAD SEGMENT: 0 TERRAINMESH LOADED", "LOAD SEGMENT: 0 TERRAIN DONE",
                                "LOAD SEGMENT: 0 BSP LOAD DONE!", "LOAD SEGMENT: 0 LOAD OBJECTS BEGIN",
                                "LOAD SEGMENT: 0 CONTROLLER OBJECTS OK!", "LOAD SEGMENT: 0 OBJECTS LOADED OK!",
                                "LOAD SEGMENT: 0 BSPSFX LOADED OK!", "LOAD SEGMENT: 0 DONE!",
                                "*RETURN TO TOWN* PLAYER LEAVING...", "RETURN TO TOWN: CLEANUP DONE",
                                "PlayTheGame::Process Loop Exit", "DoneSystem(): Begin", "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/scrn0000.bmp"));
}

namespace {

// The thumbnail of the savegame `path` (256 x 256, 0xRRGGBB, rows top-down); empty when it
// cannot be read.
std::vector<uint32_t> SavedPicture(const std::string& path) {
    std::vector<uint8_t> bytes;
    SaveGameParsed parsed;
    if (SaveGame_ReadWhole(path.c_str(), &bytes, &parsed) != SaveReadResult::Ok) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(kThumbSide) * kThumbSide);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = bytes.data() + parsed.thumbOffset + 4 * i;
        pixels[i] = (p[0] | p[1] << 8 | p[2] << 16) & 0xFFFFFFu;
    }
    return pixels;
}

// How far the picture lies from the snapped frame: the summed difference of the mean colours
// of their 16 x 16 blocks (the frame sampled as the picture is captured). The mean keeps the
// grass's fine pattern, sampled a little differently, out of it.
int DistanceToFrame(const std::vector<uint32_t>& picture, const vxtest::Snap& frame) {
    constexpr int kBlock = 16;
    int distance = 0;
    for (int br = 0; br < kThumbSide; br += kBlock)
        for (int bc = 0; bc < kThumbSide; bc += kBlock) {
            int sum[3] = {};
            for (int r = br; r < br + kBlock; ++r)
                for (int c = bc; c < bc + kBlock; ++c) {
                    const uint32_t p = picture[static_cast<size_t>(r) * kThumbSide + c];
                    const uint32_t q = frame.at(c * frame.w / kThumbSide, r * frame.h / kThumbSide);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += static_cast<int>((p >> (8 * k)) & 0xFF) - static_cast<int>((q >> (8 * k)) & 0xFF);
                }
            for (int k = 0; k < 3; ++k) distance += std::abs(sum[k]) / (kBlock * kBlock);
        }
    return distance;
}

}  // namespace

TEST(NewGame, EveryNewGameOfTheRunOpensTheCreationScreen) {
    // New game; Back on the creation screen (bottom right) returns to the main menu. New game
    // again: a hero is made (new hero, a race, a class, next, a typed name closed with Escape)
    // and used, and the world loads. The game menu's key opens the save screen and its exit
    // button leaves for the main menu, saving the game. A third new game makes a second hero,
    // who enters the world.
    const auto click = [](int pass, int x, int y) {
        return std::to_string(pass) + " moveto " + std::to_string(x) + " " + std::to_string(y) + "\n" +
               std::to_string(pass + 2) + " button 0 down\n" + std::to_string(pass + 4) + " button 0 up\n";
    };
    // From `pass` on: a new hero named `first` `second` made and used.
    const auto makeHero = [&](int pass, const std::string& first, const std::string& second) {
        return click(pass, 100, 974) + click(pass + 10, 153, 130) + click(pass + 20, 278, 322) +
               click(pass + 30, 100, 974) + std::to_string(pass + 40) + " text " + first + "\n" +
               std::to_string(pass + 42) + " key 57 down\n" + std::to_string(pass + 44) + " key 57 up\n" +
               std::to_string(pass + 46) + " text " + second + "\n" + std::to_string(pass + 48) + " key 1 down\n" +
               std::to_string(pass + 50) + " key 1 up\n" + click(pass + 60, 995, 974);
    };
    GameRunOptions options;
    options.replay = click(210, 641, 356) + "226 snap create_1.png\n" + click(230, 1180, 968) +
                     "240 wait menu 1 1000\n246 snap menu_1.png\n" + click(250, 641, 356) +
                     "266 snap create_2.png\n" + makeHero(270, "Al", "Dric") + "340 wait world 1 1000\n" +
                     "360 snap world_1.png\n370 key 1 down\n372 key 1 up\n386 snap save_screen.png\n" +
                     click(390, 811, 707) + "400 wait menu 1 1000\n406 snap menu_2.png\n" +
                     click(410, 641, 356) + "426 snap create_3.png\n" + makeHero(430, "Bo", "Dun") +
                     "500 wait world 1 1000\n520 snap world_2.png\n530 quit\n";
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN", "CharCreate_Run( 0, 0 )", "CharCreate_Run(): result -1",
                                "PlayTheGame::GS_MAIN", "CharCreate_Run( 0, 0 )", "CharCreate_Run(): result 0",
                                "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!",
                                "SAVE SCREEN: CLOSED (1)", "RETURN TO TOWN: CLEANUP DONE", "PlayTheGame::GS_MAIN",
                                "CharCreate_Run( 0, 0 )", "CharCreate_Run(): result 0",
                                "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    // The exit's save (the run's only one) holds the world as it stood when the save screen
    // opened, not the screen drawn over it.
    std::vector<std::string> saves;
    if (std::filesystem::exists(run.dir + "/Save"))
        for (const auto& entry : std::filesystem::directory_iterator(run.dir + "/Save")) saves.push_back(entry.path());
    ASSERT_EQ(saves.size(), 1u) << run.logText();
    const std::vector<uint32_t> picture = SavedPicture(saves[0]);
    const vxtest::Snap world = vxtest::ReadSnap(run.dir + "/world_1.png");
    const vxtest::Snap screen = vxtest::ReadSnap(run.dir + "/save_screen.png");
    ASSERT_FALSE(picture.empty());
    ASSERT_GT(world.w, 0);
    ASSERT_GT(screen.w, 0);
    EXPECT_LT(3 * DistanceToFrame(picture, world), DistanceToFrame(picture, screen))
        << "the saved picture is the world, not the save screen over it";
    for (const char* name : {"create_1.png", "menu_1.png", "create_2.png", "world_1.png", "save_screen.png",
                             "menu_2.png", "create_3.png", "world_2.png"})
        vxtest::KeepSnap(run, name, std::string("new_games_") + name);
}
