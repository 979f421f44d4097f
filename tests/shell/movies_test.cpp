// The movie slots, the player on the real device (offscreen) and the play-by-number call.
#include "shell/movies.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input/input.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/music.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/movie_files.h"

namespace {

// Every call of the pacing clock is a tenth of a second later: each frame is due at once.
uint64_t s_nowUs = 0;
// The first read gives 100000, not 0, and the count is never set back between tests, so the time
// only moves forward over the whole run.
uint64_t RunningClock() { return s_nowUs += 100000; }

// The test clock goes in before the movie system opens and comes out after it closes, so no movie
// of a test runs on the real clock. Movie files are written under relative paths, the same ones
// the player is then given.
struct MovieFixture : ::testing::Test {
    void SetUp() override {
        plat::Movie_SetClockForTest(RunningClock);
        bink_SystemOpen(0);
        DebugLog_Clear();
    }
    void TearDown() override {
        bink_SystemClose();
        plat::Movie_SetClockForTest(nullptr);
    }
    // A failed ASSERT_TRUE returns from this helper alone; the calling test goes on and then fails
    // at its first open or play call.
    static void WriteMovie(const std::string& path, int w, int h, int frames, int hue) {
        kit::MovieSpec spec;
        spec.width = w;
        spec.height = h;
        spec.frames = frames;
        spec.hue = hue;
        spec.toneHz = 0;
        std::string error;
        ASSERT_TRUE(kit::WriteMovieFile(path, spec, &error)) << error;
    }
    // Plays to the end; the number of calls that asked to go on.
    static int PlayToEnd(const char* path) {
        // Counts the calls that returned nonzero; the last one, which returns 0, is left out. A
        // result of 0 therefore means that the very next call ended the movie. The limit of 1000
        // turns a movie that never ends into a wrong count instead of a hang.
        int calls = 0;
        while (qo_BinkPlayVideo(path) && calls < 1000) ++calls;
        return calls;
    }
};

// Feeds the press and the release together, before the player runs. By the time a play call looks
// at the input the key is already up, so the tests below need the press itself to be noticed, not
// a held key.
void PressKey(int code) {
    plat::ReplayEvent e;
    e.kind = plat::ReplayKind::Key;
    e.a = code;
    e.b = 1;
    plat::Input_Feed(e);
    e.b = 0;
    plat::Input_Feed(e);
}

}  // namespace

TEST(MovieFit, ScalesDownToTheScreenAndCentres) {
    struct Case {
        int mw, mh, sw, sh, x, y, w, h;
    } cases[] = {
        {1280, 720, 1024, 768, 0, 96, 1024, 576},    // wider: scaled by the width
        {640, 480, 1280, 1024, 320, 272, 640, 480},  // smaller: kept, centred
        {160, 120, 1024, 768, 432, 324, 160, 120},
        {2560, 2048, 1280, 720, 190, 0, 900, 720},   // still too tall after the width: scaled again
        {640, 1200, 1280, 1024, 367, 0, 546, 1024},  // only taller
        {1281, 100, 1280, 1024, 0, 462, 1280, 99},   // halves rounded down
    };
    // Worked through for 2560 x 2048 on 1280 x 720: the width gives 1280 x 1024, which is still
    // too tall, so the height gives 900 x 720 and x = (1280 - 900) / 2 = 190. For 1281 x 100 the
    // height 99.9 is cut to 99, and y = (1024 - 99) / 2 = 462.5 becomes 462.
    for (const Case& c : cases) {
        // Starting at -1 makes a result that was never written fail the comparison, since no case
        // expects a negative number.
        int x = -1, y = -1, w = -1, h = -1;
        Movie_FitRect(c.mw, c.mh, c.sw, c.sh, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.mw << "x" << c.mh << " on " << c.sw << "x" << c.sh;
        EXPECT_EQ(y, c.y) << c.mw << "x" << c.mh;
        EXPECT_EQ(w, c.w) << c.mw << "x" << c.mh;
        EXPECT_EQ(h, c.h) << c.mw << "x" << c.mh;
    }
}

TEST(MoviePaths, NumbersLanguagesAndTheDefault) {
    char path[200];
    // With 'G' set, the paths of 1, 5 and 6 carry the letter in front of the file name and the
    // others do not. Numbers outside the table, here 9 and -1, give the same path as 4.
    gLanguage = 'G';
    struct Case {
        int number;
        const char* path;
    } cases[] = {
        {0, "bink_video/KX_Intro1.bik"},         {1, "bink_video/GKorvex_narrative1.bik"},
        {2, "bink_video/pub_logo.bik"},          {3, "bink_video/zr_logo.bik"},
        {4, "bink_video/vornakcredits.bik"},     {5, "bink_video/Gendgame.bik"},
        {6, "bink_video/GVX5150_tutorial.bik"},  {9, "bink_video/vornakcredits.bik"},
        {-1, "bink_video/vornakcredits.bik"},
    };
    for (const Case& c : cases) {
        Movie_BuildPath(c.number, path, sizeof path);
        EXPECT_STREQ(path, c.path) << c.number;
    }
}

TEST_F(MovieFixture, SlotTableHoldsTenAndFindsNamesWithoutCase) {
    WriteMovie("bink_video/a.bik", 32, 32, 2, 0);
    plat::Movie* handles[kMaxMovieSlots];
    int32_t w = 0, h = 0;
    for (auto& handle : handles) {
        // Opening the same file again takes a new slot with its own handle rather than sharing the
        // first one, which is how one small file can fill the table.
        handle = bink_Open("bink_video/a.bik", &w, &h);
        ASSERT_NE(handle, nullptr);
    }
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bink_AllocSlot(), nullptr);
    EXPECT_EQ(bink_Open("bink_video/a.bik", &w, &h), nullptr);  // full: fails like a missing file
    // All ten slots carry this name, so the search must return the first match in slot order.
    EXPECT_EQ(bink_FindByName("BINK_VIDEO/A.BIK"), handles[0]);
    EXPECT_EQ(bink_FindSlot(handles[3]), &gMovieSlots[3]);
    EXPECT_STREQ(gMovieSlots[3].name, "bink_video/a.bik");

    // Focus loss pauses every open movie, focus gain resumes them.
    bink_FocusHook(plat::MSG_ACTIVATE, 0);
    for (plat::Movie* m : handles) EXPECT_TRUE(plat::Movie_Paused(m));
    bink_FocusHook(plat::MSG_ACTIVATE, 1);
    for (plat::Movie* m : handles) EXPECT_FALSE(plat::Movie_Paused(m));

    // The pause is kept in two places, the slot's flag and the platform movie, and a toggle has to
    // change both.
    bink_TogglePause(handles[1]);
    EXPECT_EQ(gMovieSlots[1].paused, 1);
    EXPECT_TRUE(plat::Movie_Paused(handles[1]));
    bink_Close(handles[2]);
    EXPECT_EQ(gMovieSlots[2].handle, nullptr);
    // bink_Close has already emptied the slot, so freeing the same handle again finds nothing and
    // returns 0.
    EXPECT_EQ(bink_FreeSlot(handles[2]), 0);
    EXPECT_EQ(bink_AllocSlot(), &gMovieSlots[2]);
    EXPECT_EQ(bink_Open("bink_video/missing.bik", &w, &h), nullptr);
}

TEST_F(MovieFixture, PlayerStretchesEachFrameIntoTheFittedRectangle) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1024, 768));
    WriteMovie("bink_video/wide.bik", 1280, 720, 3, 2);
    ASSERT_EQ(qo_BinkPlayVideo("bink_video/wide.bik"), 1);
    ASSERT_NE(gMovieSurface, nullptr);
    // The surface keeps the movie's own size; the reduction to 1024 x 576 happens when it is drawn
    // to the screen.
    EXPECT_EQ(gMovieSurface->width(), 1280);
    EXPECT_EQ(gMovieBackBuffer, nullptr);  // held only during the call
    // Drawn 1024 x 576 at (0, 96): black above and below, the blue picture between.
    EXPECT_EQ(cardtest::PresentedPixel(900, 95), 0u);
    EXPECT_EQ(cardtest::PresentedPixel(900, 96 + 576), 0u);
    // The samples lie near the top of the picture and at its last pixel, row 671 and column 1023,
    // so a rectangle that is too short or too narrow shows up as black. Blue is the low byte of a
    // pixel and red is bits 16 to 23.
    uint32_t top = cardtest::PresentedPixel(900, 97), bottom = cardtest::PresentedPixel(1023, 96 + 575);
    EXPECT_GT(top & 0xFF, 150u);
    EXPECT_LT((top >> 16) & 0xFF, 100u);
    EXPECT_GT(bottom & 0xFF, 60u);

    // Two more calls; the player stops when its progress reaches 1, then clears the screen.
    EXPECT_EQ(PlayToEnd("bink_video/wide.bik"), 0);
    EXPECT_EQ(gMovieSurface, nullptr);
    EXPECT_EQ(bink_FindByName("bink_video/wide.bik"), nullptr);
    EXPECT_EQ(cardtest::PresentedPixel(900, 300), 0u);
}

TEST_F(MovieFixture, SmallMovieStaysCentredAndUnscaled) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    WriteMovie("bink_video/small.bik", 640, 480, 3, 0);
    ASSERT_EQ(qo_BinkPlayVideo("bink_video/small.bik"), 1);
    // The picture starts at x = (1280 - 640) / 2 = 320 and y = (1024 - 480) / 2 = 272. Columns 319
    // and 960 and row 271 are the first ones outside it, and (959, 751) is its last pixel.
    EXPECT_EQ(cardtest::PresentedPixel(319, 400), 0u);
    EXPECT_EQ(cardtest::PresentedPixel(960, 400), 0u);
    EXPECT_EQ(cardtest::PresentedPixel(700, 271), 0u);
    EXPECT_GT((cardtest::PresentedPixel(320 + 600, 273) >> 16) & 0xFF, 150u);
    EXPECT_NE(cardtest::PresentedPixel(959, 272 + 479), 0u);
}

TEST_F(MovieFixture, EscapeEndsTheMovieAndSetsTheInterruptedFlag) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    WriteMovie("bink_video/vornakcredits.bik", 64, 48, 30, 4);
    gLanguage = 'E';
    // The key is waiting before the movie opens, so it has to end a movie of 30 frames that has
    // barely begun.
    PressKey(1);  // Escape
    VX5150_HandleIntro(1, 9);  // number 9 plays movie 4
    EXPECT_EQ(gMovieInterrupted, 1);
    EXPECT_TRUE(cardtest::LogHasInOrder({"VX5150::HandleIntro() BEGIN",
                                         "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/vornakcredits.bik )",
                                         "VX5150::HandleIntro() qo_BinkPlayVideo DONE"}));
    EXPECT_EQ(bink_FindByName("bink_video/vornakcredits.bik"), nullptr);
    // The next call clears the flag again.
    VX5150_HandleIntro(1, 4);
    EXPECT_EQ(gMovieInterrupted, 0);
}

TEST_F(MovieFixture, SpaceTogglesThePause) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    WriteMovie("bink_video/p.bik", 32, 32, 5, 1);
    PressKey(57);  // Space
    ASSERT_EQ(qo_BinkPlayVideo("bink_video/p.bik"), 1);
    plat::Movie* m = bink_FindByName("bink_video/p.bik");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(plat::Movie_Paused(m));
    int frame = plat::Movie_CurrentFrame(m);
    // A paused movie still returns 1, so a caller's loop keeps running and can see the next Space,
    // while the frame number stands still.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(qo_BinkPlayVideo("bink_video/p.bik"), 1);
    EXPECT_EQ(plat::Movie_CurrentFrame(m), frame);
    // The call that sees the second Space shows nothing yet; frames 2 to 4 follow.
    PressKey(57);
    // Three calls are counted: the one that takes the Space and those for frames 2 and 3. The call
    // for frame 4 returns 0, one frame before the file's last.
    EXPECT_EQ(PlayToEnd("bink_video/p.bik"), 3);
}

TEST_F(MovieFixture, MissingMovieOrWindowCloseEndsAtOnce) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    gLanguage = 'E';
    VX5150_HandleIntro(1, 2);
    EXPECT_TRUE(cardtest::LogHasInOrder({"VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/pub_logo.bik )",
                                         "BinkPlayVideo:: BINK FILE NOT FOUND: bink_video/pub_logo.bik",
                                         "VX5150::HandleIntro() qo_BinkPlayVideo DONE"}));
    // A missing file ends the call normally and does not count as an interruption by the user.
    EXPECT_EQ(gMovieInterrupted, 0);

    WriteMovie("bink_video/long.bik", 32, 32, 200, 3);
    gQuitGame = 1;
    // EXPECT rather than ASSERT lets a failure still reach the line that clears gQuitGame; left
    // set, this global would end the movies of later tests at once.
    EXPECT_EQ(qo_BinkPlayVideo("bink_video/long.bik"), 0);
    EXPECT_EQ(bink_FindByName("bink_video/long.bik"), nullptr);
    gQuitGame = 0;
}

TEST_F(MovieFixture, MarkerFileSkipsCallsThatHonourIt) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    WriteMovie("bink_video/zr_logo.bik", 32, 32, 2, 3);
    gMusicOn = 0;
    // With 0 as the first argument the call obeys the marker file and leaves one behind; with 1 it
    // plays even though the marker exists. This first call needs a working directory without
    // INTROOFF.DAT.
    VX5150_HandleIntro(0, 3);  // plays, then writes the marker
    EXPECT_TRUE(cardtest::LogHas("VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/zr_logo.bik )"));
    EXPECT_TRUE(std::filesystem::exists("INTROOFF.DAT"));
    EXPECT_EQ(std::filesystem::file_size("INTROOFF.DAT"), 0u);

    // The log is emptied before each further call, because the line from the first play would
    // otherwise satisfy or break the checks on the same text.
    DebugLog_Clear();
    gMusicOn = 1;
    // Cleared first, so that the 1 checked below can only come from the skipped call.
    gMusic.menuMode = 0;
    VX5150_HandleIntro(0, 3);  // skipped, and the menu music still starts
    EXPECT_FALSE(cardtest::LogHas("VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/zr_logo.bik )"));
    EXPECT_TRUE(cardtest::LogHasInOrder({"VX5150::HandleIntro() BEGIN", "VX5150::HandleIntro() qo_BinkPlayVideo DONE"}));
    EXPECT_EQ(gMusic.menuMode, 1);

    DebugLog_Clear();
    gMusicOn = 0;
    VX5150_HandleIntro(1, 3);  // always plays
    EXPECT_TRUE(cardtest::LogHas("VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/zr_logo.bik )"));
}

TEST_F(MovieFixture, DeviceLossReleasesTheVideoObjectsAndTheNextPlayMakesThemAgain) {
    gFullScreen = 3;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    WriteMovie("bink_video/d.bik", 64, 48, 6, 5);
    ASSERT_EQ(qo_BinkPlayVideo("bink_video/d.bik"), 1);
    ASSERT_NE(gMovieSurface, nullptr);
    // Releasing the surfaces leaves the movie itself open; the next call with the same path makes
    // a new surface and carries on from the following frame.
    EXPECT_EQ(bink_ReleaseVideoObjects(), 0);
    EXPECT_EQ(gMovieSurface, nullptr);
    EXPECT_EQ(gMovieBackBuffer, nullptr);
    ASSERT_EQ(qo_BinkPlayVideo("bink_video/d.bik"), 1);
    EXPECT_NE(gMovieSurface, nullptr);

    // A loss reported by the movie's own present: the recovery releases both (the back
    // buffer is still held then), resets the device, and the movie plays on to its end.
    DebugLog_Clear();
    // The loss stays pending until the next play call presents its frame, so it strikes in the
    // middle of that call.
    plat::Gfx_InjectDeviceLoss();
    // A device loss is not an end of the movie: the call still asks to go on.
    EXPECT_EQ(qo_BinkPlayVideo("bink_video/d.bik"), 1);
    EXPECT_TRUE(cardtest::LogHasInOrder({"QRTZ_LostDevice_ReleaseResources(): RELEASE VIDEO SURFACE",
                                         "QRTZ_LostDevice_ReleaseResources(): DONE", "QRTZ_LostDevice_Reset(): DONE"}));
    EXPECT_FALSE(cardtest::LogHas("QRTZ_LostDevice_Reset(): CC_ResetCardForNewResolution() *FAILURE*"));
    for (const std::string& line : cardtest::Log()) EXPECT_EQ(line.find("REFCOUNT ERROR"), std::string::npos) << line;
    // Recovery does not rebuild the surface; that is left to the next play call.
    EXPECT_EQ(gMovieSurface, nullptr);
    EXPECT_EQ(Card_Device()->TestCooperativeLevel(), plat::GFX_OK);
    // Three calls have taken frames 1 to 3 of 6. Frame 4 returns 1 and is counted, and frame 5
    // returns 0, so the loss cost no restart.
    EXPECT_EQ(PlayToEnd("bink_video/d.bik"), 1);
    EXPECT_EQ(gMovieSurface, nullptr);
}
