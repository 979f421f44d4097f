// Positional voices: one OpenAL source each.
#include <AL/al.h>

#include <algorithm>
#include <array>

#include "platform/audio/audio_local.h"

namespace plat {
namespace {

// Hands out numbered voices from a fixed table and drives the source behind each. Voice_Allocate
// takes the first free slot, and the calls that act on a voice look it up with Get, so a bad or
// released number does nothing. A voice needs data from Voice_SetData before Voice_Start has any
// effect. The slots only borrow their SampleData, so Voices_Forget must run before a sample is
// freed.
constexpr int kMaxVoices = 256;  // sources the mixing context is asked for (255 mono)

struct VoiceSlot {
    bool allocated = false;
    ALuint source = 0;
    const SampleData* data = nullptr;
    int rate = 0;
    int loopCount = 1;
    float volume = 1.0f;
    // 0 or less means the voice is not positioned, and Voice_SetPosition then pins it to the
    // origin.
    float maximum = 0.0f;
};

std::array<VoiceSlot, kMaxVoices> s_voices;

// The -1 of a failed Voice_Allocate gives null here too, so callers may pass it on unchecked.
VoiceSlot* Get(Voice voice) {
    if (voice < 0 || voice >= kMaxVoices || !s_voices[voice].allocated) return nullptr;
    return &s_voices[voice];
}

void ApplyPitch(VoiceSlot* v) {
    if (!v->data || v->data->rate <= 0) return;
    // OpenAL takes speed as a ratio to the buffer's own rate: 44100 asked of 22050 data gives
    // pitch 2.0. A rate of 0 or less counts as 1, and the clamp keeps the pitch above zero, as
    // OpenAL requires.
    float pitch = static_cast<float>(std::max(v->rate, 1)) / static_cast<float>(v->data->rate);
    alSourcef(v->source, AL_PITCH, std::clamp(pitch, 0.001f, 255.0f));
}

}  // namespace

Voice Voice_Allocate() {
    if (!Audio_DriverOpen()) return -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        VoiceSlot& v = s_voices[i];
        if (v.allocated) continue;
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) return -1;
        // Resets the other fields to their defaults while keeping the new source name.
        v = VoiceSlot{true, v.source};
        // Matches the default maximum of 0: no distance falloff until Voice_SetDistances asks for
        // it.
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
        return i;
    }
    return -1;
}

void Voice_Release(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    alDeleteSources(1, &v->source);
    *v = VoiceSlot{};
}

void Voices_CloseAll() {
    for (int i = 0; i < kMaxVoices; ++i) Voice_Release(i);
}

// Detaches `data` from every voice that holds it (before its buffer is deleted).
void Voices_Forget(const SampleData* data) {
    for (VoiceSlot& v : s_voices) {
        if (!v.allocated || v.data != data) continue;
        alSourceStop(v.source);
        // Detached because OpenAL will not delete a buffer that a source still holds. The voice
        // itself stays allocated.
        alSourcei(v.source, AL_BUFFER, 0);
        v.data = nullptr;
    }
}

void Voice_SetData(Voice voice, const SampleData* data) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    // OpenAL rejects a buffer change on a playing or paused source, so the stop comes first.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, data ? static_cast<ALint>(data->buffer) : 0);
    alSourceRewind(v->source);
    v->data = data;
    // Replaces any earlier Voice_SetRate, so a custom rate must be set after the data.
    if (data) v->rate = data->rate;
    ApplyPitch(v);
}

void Voice_SetRate(Voice voice, int rate) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    v->rate = rate;
    ApplyPitch(v);
}

int Voice_Rate(Voice voice) {
    VoiceSlot* v = Get(voice);
    return v ? v->rate : 0;
}

void Voice_SetLoopCount(Voice voice, int count) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    v->loopCount = count;
    // Only 0 loops, and it loops without end; other counts play the sample once.
    alSourcei(v->source, AL_LOOPING, count == 0 ? AL_TRUE : AL_FALSE);
}

void Voice_Start(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v || !v->data) return;
    alSourceRewind(v->source);
    alSourcePlay(v->source);
}

// Pauses rather than stops, so the play position is kept for Voice_Resume; Voice_End is the call
// that drops the data.
void Voice_Stop(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v || !v->data) return;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(v->source);
}

void Voice_Resume(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v || !v->data) return;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(v->source);
}

void Voice_End(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->data = nullptr;
}

int Voice_Status(Voice voice) {
    VoiceSlot* v = Get(voice);
    if (!v || !v->data) return VOICE_FREE;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return VOICE_PLAYING;
    if (state == AL_PAUSED) return VOICE_STOPPED;
    // Covers a sample played to its end and also one attached but not yet started.
    return VOICE_DONE;
}

void Voice_SetDistances(Voice voice, float maximum, float minimum) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    v->maximum = maximum;
    if (maximum <= 0.0f) {
        // Not positioned: heard at the listener at full level.
        alSourcef(v->source, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(v->source, AL_POSITION, 0, 0, 0);
        return;
    }
    // With maximum 50 and minimum 0, full level holds up to distance 1 and the falloff stops at
    // 50.
    alSourcef(v->source, AL_REFERENCE_DISTANCE, std::max(minimum, 1.0f));
    alSourcef(v->source, AL_MAX_DISTANCE, std::max(maximum, minimum));
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 1.0f);
}

void Voice_SetVolume(Voice voice, float volume) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    alSourcef(v->source, AL_GAIN, v->volume);
}

float Voice_Volume(Voice voice) {
    VoiceSlot* v = Get(voice);
    return v ? v->volume : 0.0f;
}

void Voice_SetEffectsLevel(Voice voice, float level) {
    // The mixer has no effect sends; the level is accepted and has no audible result.
    (void)voice;
    (void)level;
}

void Voice_SetPosition(Voice voice, float x, float y, float z) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    float p[3];
    ToAl(x, y, z, p);
    // The position given is dropped, not remembered, so a positive maximum must be set before it.
    if (v->maximum <= 0.0f) p[0] = p[1] = p[2] = 0.0f;
    alSourcefv(v->source, AL_POSITION, p);
}

void Voice_Position(Voice voice, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    VoiceSlot* v = Get(voice);
    if (!v) return;
    float p[3];
    alGetSourcefv(v->source, AL_POSITION, p);
    ToAl(p[0], p[1], p[2], out);  // the axis flip is its own inverse
}

// An OpenAL source has a direction but no up vector, so only the forward axis is passed on.
void Voice_SetOrientation(Voice voice, float fx, float fy, float fz, float ux, float uy, float uz) {
    VoiceSlot* v = Get(voice);
    if (!v) return;
    float d[3];
    ToAl(fx, fy, fz, d);
    (void)ux;
    (void)uy;
    (void)uz;
    alSourcefv(v->source, AL_DIRECTION, d);
}

}  // namespace plat
