// The audio layer: a digital driver, positional voices with one listener, decoded sample
// data and music streams. Backed by OpenAL Soft; compressed data is decoded by FFmpeg.
//
// Coordinates are left-handed with y up (x right and z forward when the listener faces
// +z), the way the game measures its world; the layer mirrors them for OpenAL.
//
// The layer's setting VORNAK_AUDIO chooses the output: "device" (default: the system's
// sound device; without one the driver still opens on silent output), "null" (silent
// output), "wave:<file>" (everything played is mixed into the WAV file <file>, written
// until the driver closes) or "fail" (opening the driver fails).
//
// Everything here is called from one thread (the game thread); OpenAL mixes on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// ---- Driver ----
enum : int {
    AUDIO_OK = 0,
    AUDIO_ERR_DEVICE = -1,   // no output device could be opened
    AUDIO_ERR_CONTEXT = -2,  // the device refused a mixing context
    AUDIO_ERR_FORMAT = -3,   // the device refused the output format
};

// Opens the output at `rate` Hz, 16 bits, `channels` channels. AUDIO_OK or an error code
// (the reason is in Audio_LastError). Opening twice closes the first driver.
int Audio_OpenDriver(int rate, int channels);
// Closes streams, voices and sample data still alive, then the output. Safe when closed.
void Audio_CloseDriver();
bool Audio_DriverOpen();
int Audio_DriverRate();
const char* Audio_LastError();

// The positional mixers on offer, by name (the first is the one always present).
int Audio_ProviderCount();
const char* Audio_ProviderName(int index);

// ---- Sample data ----
// Decoded 16-bit PCM in the mixer's memory. Release with SampleData_Free.
struct SampleData;

enum class SampleKind { Pcm, ImaAdpcm, Compressed, Unknown };
struct SampleInfo {
    SampleKind kind = SampleKind::Unknown;
    int rate = 0;       // frames per second
    int channels = 0;
    int bits = 0;       // bits per stored sample (4 for IMA ADPCM)
    int64_t frames = 0; // 0 when only a decoder can tell
};
// Reads the header of a file image: RIFF WAVE files report their encoding; anything else
// that FFmpeg recognises reports Compressed; else Unknown. False when nothing is known.
bool Sample_Info(const uint8_t* bytes, size_t size, SampleInfo* info);
// Decodes a whole file image (PCM or IMA ADPCM WAV by the layer, other formats through
// FFmpeg) into 16-bit PCM. Null when the data cannot be decoded or no driver is open.
SampleData* Sample_Decode(const uint8_t* bytes, size_t size);
// The decoding steps alone, for the data kit's checks and tests: interleaved 16-bit PCM.
bool Sample_DecodeToPcm(const uint8_t* bytes, size_t size, std::vector<int16_t>* pcm, int* rate, int* channels);
void SampleData_Free(SampleData* data);
int SampleData_Bytes(const SampleData* data);
int SampleData_Rate(const SampleData* data);

// ---- Voices (positional samples) ----
using Voice = int;  // -1 = none
enum : int { VOICE_FREE = 1, VOICE_DONE = 2, VOICE_PLAYING = 4, VOICE_STOPPED = 8 };

// A voice of the positional mixer, or -1 when the mixer has no more (at most 256).
Voice Voice_Allocate();
void Voice_Release(Voice voice);
// Gives the voice its data (stops what it played); the voice reads VOICE_DONE until started.
void Voice_SetData(Voice voice, const SampleData* data);
// Playback rate in frames per second (the data's own rate plays it unchanged).
void Voice_SetRate(Voice voice, int rate);
int Voice_Rate(Voice voice);
// 0 repeats forever, 1 plays once.
void Voice_SetLoopCount(Voice voice, int count);
void Voice_Start(Voice voice);
void Voice_Stop(Voice voice);    // pauses
void Voice_Resume(Voice voice);
void Voice_End(Voice voice);     // stops and forgets the data: VOICE_FREE
int Voice_Status(Voice voice);
// A maximum of 0 plays the voice at the listener, not positioned.
void Voice_SetDistances(Voice voice, float maximum, float minimum);
void Voice_SetVolume(Voice voice, float volume);  // 0..1
float Voice_Volume(Voice voice);
void Voice_SetEffectsLevel(Voice voice, float level);
void Voice_SetPosition(Voice voice, float x, float y, float z);
// The position last set (relative to the listener; 0 0 0 for a voice heard at the listener).
void Voice_Position(Voice voice, float out[3]);
void Voice_SetOrientation(Voice voice, float fx, float fy, float fz, float ux, float uy, float uz);

// ---- Listener ----
void Listener_SetPosition(float x, float y, float z);
void Listener_SetOrientation(float fx, float fy, float fz, float ux, float uy, float uz);

// ---- Streams ----
// A file decoded while it plays. Streams are fed by Streams_Pump.
struct Stream;
enum : int { STREAM_DONE = 2, STREAM_PLAYING = 4, STREAM_STOPPED = 8 };

// Opens a file FFmpeg can decode; null when it cannot (or no driver is open).
Stream* Stream_Open(const char* fileName);
void Stream_Close(Stream* stream);
void Stream_SetLoopCount(Stream* stream, int count);  // 0 forever, 1 once
void Stream_SetVolume(Stream* stream, float left, float right);  // 0..1 each
void Stream_Start(Stream* stream);
void Stream_Pause(Stream* stream, bool pause);
int Stream_Status(Stream* stream);
// Frames handed to the mixer so far (a stream that streams counts up).
int64_t Stream_FramesQueued(Stream* stream);
// Decodes ahead and queues what every open stream needs; call often (every frame).
void Streams_Pump();
// Test hook: the stream plays out at once, as when its end has been heard.
void Stream_FinishForTest(Stream* stream);

}  // namespace plat
