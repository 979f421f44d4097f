// Sound files of our own: generated tones and noises as WAV (16-bit PCM or IMA ADPCM),
// the sound table "MONSOUND.DAT", speech files and music tracks (MPEG audio layer II).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A sine tone (with short fades at both ends) of `ms` milliseconds, mono.
std::vector<int16_t> ToneSamples(float hz, int ms, int rate, float amplitude = 0.5f);
// White noise from a fixed seed, mono.
std::vector<int16_t> NoiseSamples(int ms, int rate, uint32_t seed, float amplitude = 0.3f);

// A RIFF WAVE file of 16-bit PCM (samples interleaved when stereo).
std::vector<uint8_t> WavePcm16(const std::vector<int16_t>& samples, int rate, int channels);
// A RIFF WAVE file of mono IMA ADPCM (format 0x11) in blocks of `blockAlign` bytes.
std::vector<uint8_t> WaveImaAdpcm(const std::vector<int16_t>& samples, int rate, int blockAlign = 256);

// One row of "MONSOUND.DAT".
struct MonSoundRow {
    int row = 0;
    std::string file;   // under "sounds/"
    int rate = 0;       // 0: written without a rate
    bool resident = false;
};
std::string MonSoundFileText(int count, const std::vector<MonSoundRow>& rows);

// The demo sound table and the files its rows name.
int DemoMonSoundCount();
std::vector<MonSoundRow> DemoMonSoundRows();

// MPEG audio layer II (in the ".mp3" files the music player opens) of mono samples.
// Empty when the encoder is missing.
std::vector<uint8_t> EncodeMp2(const std::vector<int16_t>& samples, int rate);
// A short demo track: a few notes from `seed`, `ms` long, 22050 Hz.
std::vector<uint8_t> DemoMusicTrack(int seed, int ms);

// Writes the demo sound files below `root`: "MONSOUND.DAT", "sounds/", the speech files
// and the music tracks.
bool WriteDemoSounds(const std::string& root, std::string* error);

}  // namespace kit
