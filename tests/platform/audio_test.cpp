/*
 * Takes the audio layer from raw bytes to finished playback: waves and a compressed track are
 * decoded to 16-bit samples, the driver is opened or refused, and a stream plays to its end
 * through the mixer. The driver tests choose the backend through VORNAK_AUDIO, which has to be set
 * before Audio_OpenDriver and stays in the process environment after the test. The decoding tests
 * work on bytes in memory and open no driver.
 */
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/sys/files.h"
#include "tests/support/wave_reader.h"
#include "tools/kit/datakit.h"
#include "tools/kit/sound_files.h"

namespace {

// Largest sample difference between two signals of equal length.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // Compares only up to the shorter length, so a caller that cares about missing samples checks
    // the sizes first.
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace

TEST(AudioDecode, PcmAndImaAdpcmWaves) {
    const std::vector<int16_t> tone = kit::ToneSamples(440.0f, 200, 22050);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        plat::SampleKind kind;
        int rate;
        // Largest error allowed per sample: PCM must come back bit for bit, while ADPCM is lossy.
        int tolerance;
    } cases[] = {
        {"pcm 22050", kit::WavePcm16(tone, 22050, 1), plat::SampleKind::Pcm, 22050, 0},
        {"pcm 11025", kit::WavePcm16(kit::ToneSamples(440.0f, 200, 11025), 11025, 1), plat::SampleKind::Pcm, 11025, 0},
        {"ima adpcm", kit::WaveImaAdpcm(tone, 22050), plat::SampleKind::ImaAdpcm, 22050, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SampleInfo info;
        ASSERT_TRUE(plat::Sample_Info(c.file.data(), c.file.size(), &info));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.rate, c.rate);
        std::vector<int16_t> pcm;
        int rate = 0, channels = 0;
        ASSERT_TRUE(plat::Sample_DecodeToPcm(c.file.data(), c.file.size(), &pcm, &rate, &channels));
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, 1);
        // The 11025 case holds a tone made at its own rate, which can't be compared with `tone`
        // sample by sample; only its rate and channels are checked.
        if (c.rate == 22050) {
            // ADPCM blocks are padded to whole blocks: compare the tone's length.
            ASSERT_GE(pcm.size(), tone.size());
            pcm.resize(tone.size());
            EXPECT_LE(MaxDifference(pcm, tone), c.tolerance);
        }
    }
    // Neither a WAV file nor anything a decoder knows.
    const std::string text = "not a sound at all";
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    EXPECT_FALSE(plat::Sample_DecodeToPcm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &pcm, &rate,
                                          &channels));
}

TEST(AudioDecode, CompressedTrackThroughTheDecoder) {
    std::vector<uint8_t> track = kit::DemoMusicTrack(3, 500);
    ASSERT_FALSE(track.empty());
    plat::SampleInfo info;
    ASSERT_TRUE(plat::Sample_Info(track.data(), track.size(), &info));
    EXPECT_EQ(info.kind, plat::SampleKind::Compressed);
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    ASSERT_TRUE(plat::Sample_DecodeToPcm(track.data(), track.size(), &pcm, &rate, &channels));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    // The bound is 8820 samples, against 11025 for a full half second at 22050.
    EXPECT_GE(pcm.size(), 22050u * 4 / 10);  // about half a second, give or take the codec's delay
}

TEST(AudioDriver, FailSettingRefusesToOpen) {
    setenv("VORNAK_AUDIO", "fail", 1);
    EXPECT_EQ(plat::Audio_OpenDriver(22050, 2), plat::AUDIO_ERR_DEVICE);
    EXPECT_FALSE(plat::Audio_DriverOpen());
    EXPECT_EQ(plat::Stream_Open("anything.mp3"), nullptr);
}

TEST(AudioDriver, DefaultDeviceOpensWithoutASoundCard) {
    setenv("VORNAK_AUDIO", "device", 1);
    // OpenAL Soft picks its output from this variable, so an inherited value would decide the
    // result.
    unsetenv("ALSOFT_DRIVERS");
    ASSERT_EQ(plat::Audio_OpenDriver(22050, 2), plat::AUDIO_OK) << plat::Audio_LastError();
    EXPECT_GE(plat::Voice_Allocate(), 0);
    plat::Audio_CloseDriver();
}

// A stream decodes and plays to its end; the wave output holds what was played. The
// mixer runs in real time, so this waits (a bounded poll) for the short track to end.
TEST(AudioStream, PlaysToTheEndIntoTheWaveOutput) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "MUSIC/short.mp3", kit::DemoMusicTrack(5, 400), &error)) << error;
    setenv("VORNAK_AUDIO", "wave:played.wav", 1);
    ASSERT_EQ(plat::Audio_OpenDriver(22050, 2), plat::AUDIO_OK) << plat::Audio_LastError();
    EXPECT_EQ(plat::Stream_Open("MUSIC/missing.mp3"), nullptr);
    plat::Stream* stream = plat::Stream_Open("music/SHORT.mp3");  // any letter case
    ASSERT_NE(stream, nullptr);
    // One pass, after which the status can reach STREAM_DONE; the loop below waits for that.
    plat::Stream_SetLoopCount(stream, 1);
    plat::Stream_SetVolume(stream, 1.0f, 1.0f);
    plat::Stream_Start(stream);
    EXPECT_EQ(plat::Stream_Status(stream), plat::STREAM_PLAYING);
    // A stream that never ends fails the status check after 20 seconds instead of hanging the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (plat::Stream_Status(stream) != plat::STREAM_DONE && std::chrono::steady_clock::now() < deadline) {
        plat::Streams_Pump();
        std::this_thread::yield();
    }
    EXPECT_EQ(plat::Stream_Status(stream), plat::STREAM_DONE);
    // 0.4 s is 8820 frames; the margin of 2205 accepts 6615 to 11025.
    EXPECT_NEAR(static_cast<double>(plat::Stream_FramesQueued(stream)), 22050 * 0.4, 22050 * 0.1);
    plat::Stream_Close(stream);
    // The driver is closed before the wave file is read back.
    plat::Audio_CloseDriver();

    vxtest::WaveData wave;
    ASSERT_TRUE(vxtest::ReadWave("played.wav", &wave));
    EXPECT_EQ(wave.channels, 2);
    // Rules out a file of the right shape that holds silence.
    EXPECT_GT(vxtest::Energy(wave, 0, 0, wave.frames()), 0.001);
}
