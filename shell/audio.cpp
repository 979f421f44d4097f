/*
 * Brings the sound system up and down in a fixed order. Audio_Open starts the driver, clears the
 * emitter table, selects a positional mixer, fills gSoundVoices, and starts the music streams when
 * bit 0 of gSoundSwitches is clear. Audio_Close undoes this from the top layer down, so voices and
 * driver go last. The first gSoundVoiceCount slots of gSoundVoices hold allocated voices.
 */
#include "shell/audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/audio.h"
#include "shell/audio_local.h"
#include "shell/entry.h"
#include "shell/music.h"
#include "shell/sfx_cache.h"

int32_t gSoundVoices[kMaxSoundVoices];
int32_t gSoundVoiceCount = 0;
int32_t gSoundEAX = 0;
int32_t gSoundPlaybackRate = kSoundBaseRate;
SoundListener gSoundListener;
SoundEmitter gSoundEmitters[kSfxEntries][kSfxInstances];

namespace {
const char kFast2DProvider[] = "Miles Fast 2D Positional Audio";
const char kEaxProvider[] = "Creative Labs EAX (TM)";

int Audio_DSoundOpen() { return plat::Audio_OpenDriver(kSoundBaseRate, 2); }

// Picks the positional mixer and allocates the voices. Without a driver or a mixer the
// process cannot go on.
void Audio_MilesOpen() {
    // -1 means not found. Names must match exactly, and the last matching index is kept.
    int fast2D = -1, eax = -1;
    for (int i = 0; i < plat::Audio_ProviderCount(); ++i) {
        const char* name = plat::Audio_ProviderName(i);
        if (std::strcmp(name, kFast2DProvider) == 0) fast2D = i;
        if (std::strcmp(name, kEaxProvider) == 0) eax = i;
    }
    gSoundEAX = eax >= 0 ? 1 : 0;
    // One of the two mixers is enough: with eax -1 and fast2D 0 the start goes on and gSoundEAX
    // stays 0.
    if (!plat::Audio_DriverOpen() || (eax < 0 && fast2D < 0)) {
        std::printf("%s\n", plat::Audio_LastError());
        plat::Audio_CloseDriver();
        std::exit(1);
    }
    // Running out early is accepted: if the 41st allocation returns a negative value, the count
    // stays at 40.
    gSoundVoiceCount = 0;
    while (gSoundVoiceCount < kMaxSoundVoices) {
        int voice = plat::Voice_Allocate();
        if (voice < 0) break;
        gSoundVoices[gSoundVoiceCount++] = voice;
    }
    Listener_Reset();
}

void Audio_MilesClose() {
    for (int i = 0; i < gSoundVoiceCount; ++i) plat::Voice_Release(gSoundVoices[i]);
    gSoundVoiceCount = 0;
    plat::Audio_CloseDriver();
}
}  // namespace

void Listener_Reset() {
    std::memset(&gSoundListener, 0, sizeof gSoundListener);
    gSoundListener.forward[2] = 1.0f;
    gSoundPlaybackRate = kSoundBaseRate;
}

int Audio_Open(unsigned window) {
    int result = Audio_DSoundOpen();
    // A driver failure returns before the emitters, voices or streams are touched.
    if (result < 0) return result;
    std::memset(gSoundEmitters, 0, sizeof gSoundEmitters);
    Audio_MilesOpen();
    if (!(gSoundSwitches & 1)) Streams_Init();
    return 0;
}

int Audio_Close() {
    Music_StopAll();
    if (!(gSoundSwitches & 1)) Streams_Close();
    // Cache entries are deleted while their voices are still allocated.
    for (int entry = 0; entry < kSfxEntries; ++entry) DeleteInstance(entry);
    Audio_MilesClose();
    return 0;
}

void SpokeObjectName_Find(const char* key, char* out) {
    if (out) out[0] = '\0';
}
