/*
 * Reads a RIFF wave file into float samples and measures the sound in them. ReadWave walks the
 * chunks and fills a WaveData; Energy and SoundingRanges then work on its frames, each holding one
 * sample per channel side by side.
 */
#include "tests/support/wave_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vxtest {
namespace {
// The top byte is widened to unsigned before the shift, since 24 bits up it could reach the sign
// bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Samples are appended to `out`, so it should come in empty. An unreadable file yields no bytes
// and returns false.
bool ReadWave(const std::string& path, WaveData* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    int format = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        size_t length = U32(chunk + 4);
        size_t body = pos + 8;
        // A writer that stopped early leaves the data length unset: take the rest.
        if (std::memcmp(chunk, "data", 4) == 0 && (length == 0 || body + length > bytes.size()))
            length = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            format = U16(chunk + 8);
            out->channels = U16(chunk + 10);
            out->rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // 0xFFFE marks the extensible layout, where the actual format code opens the
            // sub-format field 24 bytes into the chunk body.
            if (format == 0xFFFE) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            const uint8_t* d = bytes.data() + body;
            // The format must be known by now: a data chunk ahead of "fmt " finds format 0 and the
            // read fails. 16-bit values are scaled to -1.0 up to just under 1.0, so 16384 becomes
            // 0.5.
            if (format == 1 && bits == 16) {
                for (size_t i = 0; i + 1 < length; i += 2)
                    out->samples.push_back(static_cast<int16_t>(U16(d + i)) / 32768.0f);
            } else if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 3 < length; i += 4) {
                    uint32_t raw = U32(d + i);
                    float f;
                    std::memcpy(&f, &raw, 4);
                    out->samples.push_back(f);
                }
            } else {
                return false;
            }
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        pos = body + length + (length & 1);
    }
    return out->channels > 0;
}

// Mean square of one channel over frames [from, to), cut at the end of the wave; 0.0 when no frame
// lies in the range. `channel` must be below wave.channels.
double Energy(const WaveData& wave, int channel, size_t from, size_t to) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t f = from; f < to && f < wave.frames(); ++f, ++n) {
        double v = wave.samples[f * static_cast<size_t>(wave.channels) + static_cast<size_t>(channel)];
        sum += v * v;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
}

std::vector<std::pair<size_t, size_t>> SoundingRanges(const WaveData& wave, float threshold, size_t gapFrames) {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t f = 0; f < wave.frames(); ++f) {
        bool loud = false;
        for (int c = 0; c < wave.channels; ++c)
            loud |= std::fabs(wave.samples[f * static_cast<size_t>(wave.channels) + static_cast<size_t>(c)]) > threshold;
        if (!loud) continue;
        // `second` is one past the last loud frame, so the difference counts the quiet frames
        // between. With gapFrames 2, loud frames 10 and 13 merge into {10, 14}, while 10 and 14
        // stay two ranges.
        if (!ranges.empty() && f - ranges.back().second <= gapFrames) ranges.back().second = f + 1;
        else ranges.push_back({f, f + 1});
    }
    return ranges;
}

}  // namespace vxtest
