// Reads the WAV files the audio layer's wave output writes (16-bit PCM or 32-bit float,
// plain or extensible headers) for checks on what was heard.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

struct WaveData {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

bool ReadWave(const std::string& path, WaveData* out);
// Mean square of one channel over frames [from, to).
double Energy(const WaveData& wave, int channel, size_t from, size_t to);
// Frame ranges where either channel is louder than `threshold`, joined over gaps shorter
// than `gapFrames`.
std::vector<std::pair<size_t, size_t>> SoundingRanges(const WaveData& wave, float threshold, size_t gapFrames);

}  // namespace vxtest
