// Internals shared by the files of the audio layer.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

// The FFmpeg types the decoder holds (platform/codec/codec_libs.h has them whole).
struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

namespace plat {

struct CodecLibs;

struct SampleData {
    ALuint buffer = 0;
    int bytes = 0;
    int rate = 0;
    int channels = 0;
};

// Sets the layer's last error text.
void Audio_SetError(const std::string& text);
// Called by the driver before it closes: frees what the voices and streams hold.
void Voices_CloseAll();
// Detaches the data from every voice that holds it (before the data is freed).
void Voices_Forget(const SampleData* data);
void Streams_CloseAll();

// The game's left-handed coordinates to OpenAL's right-handed ones.
inline void ToAl(float x, float y, float z, float out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = -z;
}

// A file image read by the decoder.
struct MemorySource {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// A decoder of any file FFmpeg reads, giving interleaved 16-bit PCM at the file's own
// rate, mono or stereo.
class AvDecoder {
public:
    AvDecoder() = default;
    ~AvDecoder();
    AvDecoder(const AvDecoder&) = delete;
    AvDecoder& operator=(const AvDecoder&) = delete;

    bool OpenFile(const char* path);
    // The bytes must outlive the decoder.
    bool OpenMemory(const uint8_t* bytes, size_t size);
    // Appends up to `frames` frames (at least one packet's worth when any remain);
    // returns the frames appended, 0 at the end.
    int Read(std::vector<int16_t>* out, int frames);
    // Back to the start of the file; false when the file cannot seek.
    bool Rewind();
    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    bool Setup();
    bool DecodeMore();

    MemorySource memory_;
    const CodecLibs* av_ = nullptr;  // set once a file is opened
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    bool drained_ = false;
    std::vector<int16_t> pending_;
};

}  // namespace plat
