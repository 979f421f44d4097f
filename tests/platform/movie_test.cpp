/*
 * Writes small clips to disk with kit::WriteMovieFile, opens them through the plat::Movie
 * functions and checks timing, pixel output, refusals and sound. A movie is driven in a fixed
 * cycle: Movie_Wait tells whether the current frame is still early, Movie_DoFrame decodes it,
 * Movie_NextFrame moves on, and Movie_CopyToBuffer needs a decoded frame first. The pacing test
 * swaps the real clock for s_nowUs, which it moves by hand, so nothing there depends on the speed
 * of the machine.
 */
#include "platform/movie/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/audio/audio.h"
#include "tools/kit/movie_files.h"

namespace {

uint64_t s_nowUs = 0;
uint64_t TestClock() { return s_nowUs; }

// Installs the hand-driven clock for one scope. The destructor puts nullptr back even when an
// ASSERT leaves the test early, so later tests don't inherit a frozen clock.
struct MovieClock {
    MovieClock() {
        s_nowUs = 1000000;
        plat::Movie_SetClockForTest(TestClock);
    }
    ~MovieClock() { plat::Movie_SetClockForTest(nullptr); }
};

// Sets no frame rate, so the 12.0 that the pacing test expects comes from the defaults behind
// MovieSpec. A tone of 0 is the default; the sound test passes 440 Hz.
kit::MovieSpec Spec(int w, int h, int frames, int hue, float tone = 0) {
    kit::MovieSpec s;
    s.width = w;
    s.height = h;
    s.frames = frames;
    s.hue = hue;
    s.toneHz = tone;
    return s;
}

// Channel values of a 32-bit pixel.
int R(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(uint32_t p) { return static_cast<int>(p & 0xFF); }

}  // namespace

TEST(Movie, OpensByContentAndPacesItsOwnFrameRate) {
    MovieClock clock;
    std::string error;
    ASSERT_TRUE(kit::WriteMovieFile("clip.bik", Spec(64, 48, 6, 0), &error)) << error;
    plat::Movie* m = plat::Movie_Open("CLIP.BIK");  // names go through the resolver
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(plat::Movie_Width(m), 64);
    EXPECT_EQ(plat::Movie_Height(m), 48);
    EXPECT_EQ(plat::Movie_FrameCount(m), 6);
    EXPECT_DOUBLE_EQ(plat::Movie_FrameRate(m), 12.0);
    EXPECT_EQ(plat::Movie_CurrentFrame(m), 1);

    // Frame 1 is due at once, frame 2 one twelfth of a second later.
    EXPECT_FALSE(plat::Movie_Wait(m));
    ASSERT_TRUE(plat::Movie_DoFrame(m));
    plat::Movie_NextFrame(m);
    EXPECT_TRUE(plat::Movie_Wait(m));
    // One twelfth of a second is 83333 us. At 83000 elapsed the frame is still early, at 84000 it
    // is due, so the two steps bracket the deadline within a millisecond.
    s_nowUs += 83000;
    EXPECT_TRUE(plat::Movie_Wait(m));
    s_nowUs += 1000;
    EXPECT_FALSE(plat::Movie_Wait(m));

    // Paused time does not count; a paused movie is never due.
    plat::Movie_Pause(m, true);
    EXPECT_TRUE(plat::Movie_Paused(m));
    s_nowUs += 5000000;
    EXPECT_TRUE(plat::Movie_Wait(m));
    plat::Movie_Pause(m, false);
    // Frame 2 was already due before the pause, so it is due again straight after it.
    EXPECT_FALSE(plat::Movie_Wait(m));
    plat::Movie_DoFrame(m);
    plat::Movie_NextFrame(m);
    // Frame 3 is due at about 166667 us of playing time and only 84000 have been played. Had the
    // five paused seconds counted, this wait would return false.
    EXPECT_TRUE(plat::Movie_Wait(m));

    // The frame number stops at the last frame; running out of pictures ends there too.
    for (int i = 0; i < 10; ++i) {
        plat::Movie_DoFrame(m);
        plat::Movie_NextFrame(m);
    }
    EXPECT_EQ(plat::Movie_CurrentFrame(m), 6);
    EXPECT_FALSE(plat::Movie_DoFrame(m));
    plat::Movie_Close(m);
}

TEST(Movie, CopiesIntoSurfaceFormatsAndCutsAtTheEdges) {
    std::string error;
    ASSERT_TRUE(kit::WriteMovieFile("red.bik", Spec(32, 32, 2, 0), &error)) << error;
    plat::Movie* m = plat::Movie_Open("red.bik");
    ASSERT_NE(m, nullptr);
    std::vector<uint32_t> none(4);
    EXPECT_FALSE(plat::Movie_CopyToBuffer(m, none.data(), 8, 2, 2, 0, 0, plat::FMT_X8R8G8B8));  // nothing decoded
    ASSERT_TRUE(plat::Movie_DoFrame(m));

    // 32-bit: the clip is red (darker below) with a white square at its left; the unused byte 0.
    std::vector<uint32_t> px(64 * 64, 0xDEADBEEF);
    ASSERT_TRUE(plat::Movie_CopyToBuffer(m, px.data(), 64 * 4, 64, 64, 10, 20, plat::FMT_X8R8G8B8));
    // Row 22, column 38 of the buffer is pixel (28, 2) of the picture, because the copy was placed
    // at x 10, y 20. That spot is near the top right, clear of the white square.
    uint32_t red = px[(20 + 2) * 64 + 10 + 28];
    EXPECT_GT(R(red), 150);
    EXPECT_LT(G(red), 90);
    EXPECT_LT(B(red), 90);
    // The fill value has 0xDE in this byte, so a zero shows that the copy wrote it.
    EXPECT_EQ(red >> 24, 0u);
    uint32_t white = px[(20 + 16) * 64 + 10 + 2];
    EXPECT_GT(R(white), 220);
    EXPECT_GT(G(white), 220);
    EXPECT_EQ(px[19 * 64 + 10], 0xDEADBEEFu);  // above the picture: untouched
    EXPECT_EQ(px[20 * 64 + 9], 0xDEADBEEFu);   // left of it

    // A picture partly outside the buffer is cut, not written past it.
    std::vector<uint32_t> small(16 * 16 + 16, 0x12345678);
    // At x 8, y -8 the 32 by 32 picture covers columns 8 to 15 of each row, starting from its own
    // row 8. Column 0 therefore keeps its fill, while column 8 gets an opaque alpha byte.
    ASSERT_TRUE(plat::Movie_CopyToBuffer(m, small.data(), 16 * 4, 16, 16, 8, -8, plat::FMT_A8R8G8B8));
    EXPECT_EQ(small[0], 0x12345678u);
    EXPECT_EQ(small[8] >> 24, 0xFFu);
    for (size_t i = 16 * 16; i < small.size(); ++i) EXPECT_EQ(small[i], 0x12345678u);

    // 16-bit 5-6-5: red dominates.
    std::vector<uint16_t> p16(32 * 32);
    ASSERT_TRUE(plat::Movie_CopyToBuffer(m, p16.data(), 32 * 2, 32, 32, 0, 0, plat::FMT_R5G6B5));
    uint16_t r16 = p16[2 * 32 + 28];
    // The same picture pixel as in the 32-bit check, with limits scaled to fewer bits: 150 >> 3 is
    // 18 for red, and 90 >> 2 is 22 for green.
    EXPECT_GT(r16 >> 11, 18);
    EXPECT_LT((r16 >> 5) & 63, 24);
    EXPECT_FALSE(plat::Movie_CopyToBuffer(m, p16.data(), 64, 32, 32, 0, 0, plat::FMT_V8U8));
    plat::Movie_Close(m);
}

TEST(Movie, MissingOrForeignFilesDoNotOpen) {
    EXPECT_EQ(plat::Movie_Open("nothing_here.bik"), nullptr);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Movie_Open reads it.
    std::ofstream("text.bik") << "not a movie at all, only words";
    EXPECT_EQ(plat::Movie_Open("text.bik"), nullptr);
    EXPECT_EQ(plat::Movie_Open(""), nullptr);
}

TEST(Movie, SoundTrackPlaysThroughTheAudioLayerWhenSelected) {
    std::string error;
    ASSERT_TRUE(kit::WriteMovieFile("tone.bik", Spec(32, 32, 4, 2, 440.0f), &error)) << error;
    ASSERT_EQ(plat::Audio_OpenDriver(22050, 2), plat::AUDIO_OK);
    plat::Movie* silent = plat::Movie_Open("tone.bik");
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(plat::Movie_HasSound(silent));
    plat::Movie_Close(silent);

    // Sound output is chosen before opening: the movie opened earlier from the same file had no
    // sound, although the driver was already running.
    plat::Movie_UseSoundOutput();
    plat::Movie* m = plat::Movie_Open("tone.bik");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(plat::Movie_HasSound(m));
    plat::Movie_Wait(m);
    plat::Movie_Pause(m, true);
    // The movie goes before the driver that its sound plays through.
    plat::Movie_Close(m);
    plat::Audio_CloseDriver();
}
