// Sample data: WAV files (PCM and IMA ADPCM) decoded here, everything else through FFmpeg,
// into 16-bit PCM held in OpenAL buffers.
#include <AL/al.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_local.h"

namespace plat {
namespace {

// Turns a sound file image into interleaved 16-bit PCM and hands that to OpenAL. ParseWave finds
// the format and data of a RIFF WAVE image; PCM and IMA ADPCM are then unpacked here, while other
// encodings and containers go to AvDecoder. Sample_Decode runs this path and copies the result
// into an OpenAL buffer, so it needs an open driver; Sample_Info and Sample_DecodeToPcm work
// without one. A SampleData stays with the caller until SampleData_Free.
constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveImaAdpcm = 0x11;
constexpr uint16_t kWaveExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// What ParseWave found. The data pointer points into the caller's image and is not owned, so the
// image must outlive this struct.
struct WaveFile {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint16_t framesPerBlock = 0;  // IMA ADPCM
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
};

// Walks the chunks of a RIFF WAVE image. False when it is not one or lacks fmt or data.
bool ParseWave(const uint8_t* bytes, size_t size, WaveFile* wave) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        uint32_t length = U32(chunk + 4);
        size_t body = pos + 8;
        // A length that runs past the end of the image is cut to what is there, so a truncated
        // file still yields its remaining samples.
        size_t available = std::min<size_t>(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            wave->format = U16(chunk + 8);
            wave->channels = U16(chunk + 10);
            wave->rate = U32(chunk + 12);
            wave->blockAlign = U16(chunk + 20);
            wave->bits = U16(chunk + 22);
            if (available >= 20) wave->framesPerBlock = U16(chunk + 26);
            // The extensible format keeps the real encoding in the first two bytes of its
            // subformat GUID, 24 bytes into the chunk body. Taking it here lets later code compare
            // plain format codes.
            if (wave->format == kWaveExtensible && available >= 26) wave->format = U16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            wave->data = bytes + body;
            wave->dataSize = available;
        }
        // RIFF pads chunks to an even size: a body of 5 bytes is followed by one pad byte, so the
        // next header is 6 bytes on.
        pos = body + length + (length & 1);
    }
    return haveFormat && wave->data != nullptr;
}

// Quantiser step sizes, picked by ImaState::index, which therefore has to stay within 0..88.
const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far the step index moves after each nibble. Magnitudes 0..3 shrink the step by one place,
// 4..7 grow it; the second half repeats the first because the sign bit has no effect.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Running decoder state of one channel. Each nibble changes both fields, so nibbles must be fed in
// stream order. From predictor 0 and index 0, nibble 7 uses step 7: diff is 0 + 1 + 3 + 7 = 11, so
// the sample is 11 and the index becomes 8 (step 16).
struct ImaState {
    int predictor = 0;
    int index = 0;
    int16_t Step(int nibble) {
        int step = kImaSteps[index];
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        if (nibble & 8) diff = -diff;
        predictor = std::clamp(predictor + diff, -32768, 32767);
        index = std::clamp(index + kImaIndex[nibble & 15], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

// Decodes the blocks of an IMA ADPCM WAV: per channel a 4-byte header (first sample,
// step index), then groups of 4 bytes per channel holding 8 samples each, low nibble first.
bool DecodeIma(const WaveFile& wave, std::vector<int16_t>* pcm) {
    const int channels = wave.channels;
    // Besides rejecting unsupported layouts, this keeps blockAlign above zero, without which the
    // block loop would not advance.
    if (channels < 1 || channels > 2 || wave.blockAlign < 4 * channels) return false;
    // Frames in a full block: two per data byte, shared by the channels, plus the one in the
    // header. A mono block of 1024 bytes gives 1020 * 8 / 4 + 1 = 2041.
    const int perBlock = (wave.blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
    for (size_t at = 0; at < wave.dataSize; at += wave.blockAlign) {
        const uint8_t* block = wave.data + at;
        size_t blockSize = std::min<size_t>(wave.blockAlign, wave.dataSize - at);
        if (blockSize < static_cast<size_t>(4 * channels)) break;
        ImaState state[2];
        for (int c = 0; c < channels; ++c) {
            // The cast through int16_t restores the sign: 0xFFFE becomes -2, not 65534.
            state[c].predictor = static_cast<int16_t>(U16(block + 4 * c));
            state[c].index = std::min<int>(block[4 * c + 2], 88);
        }
        size_t first = pcm->size();
        for (int c = 0; c < channels; ++c) pcm->push_back(static_cast<int16_t>(state[c].predictor));
        // Room for the whole block is made up front because the channels are written one after the
        // other into interleaved places.
        pcm->resize(first + static_cast<size_t>(perBlock) * channels, 0);
        const uint8_t* body = block + 4 * channels;
        size_t groups = (blockSize - 4 * channels) / (4 * channels);
        for (size_t g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                const uint8_t* bytes = body + (g * channels + c) * 4;
                for (int i = 0; i < 8; ++i) {
                    int nibble = (bytes[i / 2] >> ((i & 1) * 4)) & 15;
                    size_t frame = 1 + g * 8 + i;
                    (*pcm)[first + frame * channels + c] = state[c].Step(nibble);
                }
            }
        }
        // A short last block keeps only the frames its complete groups gave; the zeros added for
        // the rest would be heard as silence.
        if (blockSize < wave.blockAlign) {
            pcm->resize(first + (1 + groups * 8) * channels);
            break;
        }
    }
    return !pcm->empty();
}

// Appends pieces of up to 65536 frames until Read returns 0.
bool DecodeWithFfmpeg(const uint8_t* bytes, size_t size, std::vector<int16_t>* pcm, int* rate, int* channels) {
    AvDecoder decoder;
    if (!decoder.OpenMemory(bytes, size)) return false;
    while (decoder.Read(pcm, 65536) > 0) {
    }
    *rate = decoder.rate();
    *channels = decoder.channels();
    return !pcm->empty();
}

}  // namespace

// Fills info from the headers without decoding the whole sound. The frame count stays 0 except for
// PCM, where 176400 data bytes at a blockAlign of 4 give 44100. A WAV in another encoding is
// reported as Compressed with the values from its header.
bool Sample_Info(const uint8_t* bytes, size_t size, SampleInfo* info) {
    *info = SampleInfo{};
    WaveFile wave;
    if (ParseWave(bytes, size, &wave)) {
        info->rate = static_cast<int>(wave.rate);
        info->channels = wave.channels;
        info->bits = wave.bits;
        if (wave.format == kWavePcm) {
            info->kind = SampleKind::Pcm;
            if (wave.blockAlign) info->frames = static_cast<int64_t>(wave.dataSize / wave.blockAlign);
        } else if (wave.format == kWaveImaAdpcm) {
            info->kind = SampleKind::ImaAdpcm;
        } else {
            info->kind = SampleKind::Compressed;
        }
        return true;
    }
    AvDecoder decoder;
    if (!decoder.OpenMemory(bytes, size)) return false;
    info->kind = SampleKind::Compressed;
    info->rate = decoder.rate();
    info->channels = decoder.channels();
    // AvDecoder delivers 16-bit samples whatever the file stores.
    info->bits = 16;
    return true;
}

// Replaces the contents of pcm. A WAV that is neither PCM nor IMA ADPCM falls through to FFmpeg,
// but a PCM or IMA file refused here is not tried there.
bool Sample_DecodeToPcm(const uint8_t* bytes, size_t size, std::vector<int16_t>* pcm, int* rate, int* channels) {
    pcm->clear();
    WaveFile wave;
    if (ParseWave(bytes, size, &wave) && (wave.format == kWavePcm || wave.format == kWaveImaAdpcm)) {
        if (wave.channels < 1 || wave.channels > 2 || wave.rate == 0) return false;
        *rate = static_cast<int>(wave.rate);
        *channels = wave.channels;
        if (wave.format == kWaveImaAdpcm) return DecodeIma(wave, pcm);
        if (wave.bits == 16) {
            size_t count = wave.dataSize / 2;
            pcm->resize(count);
            for (size_t i = 0; i < count; ++i) (*pcm)[i] = static_cast<int16_t>(U16(wave.data + 2 * i));
        } else if (wave.bits == 8) {
            pcm->resize(wave.dataSize);
            // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (size_t i = 0; i < wave.dataSize; ++i) (*pcm)[i] = static_cast<int16_t>((wave.data[i] - 128) << 8);
        } else {
            return false;
        }
        // Drops an incomplete last frame, so 5 stereo samples become 4 and the channels stay
        // paired.
        pcm->resize(pcm->size() - pcm->size() % wave.channels);
        return !pcm->empty();
    }
    return DecodeWithFfmpeg(bytes, size, pcm, rate, channels);
}

SampleData* Sample_Decode(const uint8_t* bytes, size_t size) {
    if (!Audio_DriverOpen()) return nullptr;
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    if (!Sample_DecodeToPcm(bytes, size, &pcm, &rate, &channels)) return nullptr;
    auto* data = new SampleData;
    // Clears any error left by earlier calls, so that the check below speaks only for this buffer.
    alGetError();
    alGenBuffers(1, &data->buffer);
    alBufferData(data->buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        if (data->buffer) alDeleteBuffers(1, &data->buffer);
        delete data;
        return nullptr;
    }
    data->bytes = static_cast<int>(pcm.size() * sizeof(int16_t));
    data->rate = rate;
    data->channels = channels;
    return data;
}

// Takes null. With the driver closed there is no context for OpenAL calls, so only the struct is
// deleted.
void SampleData_Free(SampleData* data) {
    if (!data) return;
    if (Audio_DriverOpen()) {
        // OpenAL refuses to delete a buffer still attached to a source, so the voices are dealt
        // with first.
        Voices_Forget(data);
        alDeleteBuffers(1, &data->buffer);
    }
    delete data;
}

int SampleData_Bytes(const SampleData* data) { return data ? data->bytes : 0; }
int SampleData_Rate(const SampleData* data) { return data ? data->rate : 0; }

}  // namespace plat
