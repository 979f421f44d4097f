// The two stream slots of the music.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/music.h"

StreamSlot gStreamSlots[kStreamSlots];
int32_t gStreamCurrent = 0;

namespace {

// False before Streams_Init and after Streams_Close; Stream_Play then returns 0 without touching a
// slot.
bool s_streamsEnabled = false;

// Scales the two volume settings to 0..127 and drops the fraction: 1.0 and 0.5 give 63.5, so 63.
// The clamp holds a product outside 0..1 to the range.
int32_t TargetVolume() {
    int32_t v = static_cast<int32_t>(gVolumeMaster * gVolumeMusic * 127.0f);
    return std::clamp(v, 0, 127);
}

void ApplyVolume(StreamSlot& s) {
    float level = static_cast<float>(s.volume) / 127.0f;
    plat::Stream_SetVolume(s.handle, level, level);
}

bool Finished(plat::Stream* stream) { return plat::Stream_Status(stream) == plat::STREAM_DONE; }

// Leaves the slot with a null handle and only STREAMF_FREE set, which also drops a running fade,
// so callers testing STREAMF_OPEN never reach the closed handle.
void CloseSlot(StreamSlot& s) {
    if (s.handle) {
        if (!Finished(s.handle)) plat::Stream_Pause(s.handle, true);
        plat::Stream_Close(s.handle);
    }
    s.handle = nullptr;
    s.flags = STREAMF_FREE;
    s.status = plat::STREAM_DONE;
}

StreamSlot& Current() { return gStreamSlots[gStreamCurrent & 1]; }

// Whole volume steps for this pass at `perSecond`, the fraction kept for the next.
int32_t FadeSteps(StreamSlot& s) {
    // At 64 steps a second a 20 ms pass is worth 1.28 steps: 1 is returned and 0.28 carried over.
    // Without the carry, passes shorter than 16 ms would never move the volume.
    s.fadeRemainder += kMusicFadePerSecond * static_cast<float>(gFrameMs) / 1000.0f;
    int32_t steps = static_cast<int32_t>(s.fadeRemainder);
    s.fadeRemainder -= static_cast<float>(steps);
    return steps;
}

}  // namespace

void Streams_Init() {
    for (StreamSlot& s : gStreamSlots) {
        std::memset(&s, 0, sizeof s);
        s.flags = STREAMF_FREE;
        s.status = plat::STREAM_DONE;
    }
    gStreamCurrent = 0;
    s_streamsEnabled = true;
}

void Streams_Close() {
    for (StreamSlot& s : gStreamSlots)
        if (s.flags & STREAMF_OPEN) CloseSlot(s);
    s_streamsEnabled = false;
}

bool Music_IsStreaming() { return s_streamsEnabled; }

int Stream_Play(const char* fileName) {
    if (!s_streamsEnabled) return 0;
    int32_t v = TargetVolume();
    StreamSlot& s = Current();
    // The old stream goes before the new one is opened, so when the open fails the slot is left
    // free and the earlier track does not resume.
    if (s.flags & STREAMF_OPEN) CloseSlot(s);
    plat::Stream* stream = plat::Stream_Open(fileName);
    if (!stream) return 0;
    plat::Stream_SetLoopCount(stream, 1);
    s.handle = stream;
    s.volume = v;
    s.fadeRemainder = 0.0f;
    // Set before the start, so the first samples already play at the target level.
    ApplyVolume(s);
    plat::Stream_Start(stream);
    s.flags = STREAMF_OPEN;
    s.status = plat::Stream_Status(stream);
    std::snprintf(s.fileName, sizeof s.fileName, "%s", fileName);
    return 1;
}

void Stream_Stop() {
    StreamSlot& s = Current();
    if (s.flags & STREAMF_OPEN) CloseSlot(s);
    s.flags = STREAMF_FREE;
}

void Stream_FadeIn() {
    StreamSlot& s = Current();
    if (!(s.flags & STREAMF_OPEN)) return;
    // Starts from silence even when a fade out was cut short; unpausing also revives a stream that
    // a finished fade out left paused.
    s.volume = 0;
    s.fadeRemainder = 0.0f;
    ApplyVolume(s);
    plat::Stream_Pause(s.handle, false);
    s.flags = (s.flags | STREAMF_FADE_IN) & ~STREAMF_FADE_OUT;
}

// Changes only the direction: Streams_Service lowers the volume from its present level, so a fade
// in can be turned round without a jump.
void Stream_FadeOut() {
    StreamSlot& s = Current();
    s.flags = (s.flags | STREAMF_FADE_OUT) & ~STREAMF_FADE_IN;
}

void Stream_Pause(int pause) {
    StreamSlot& s = Current();
    if (s.flags & STREAMF_OPEN) plat::Stream_Pause(s.handle, pause != 0);
}

int Stream_GetState() {
    StreamSlot& s = Current();
    if (!(s.flags & STREAMF_OPEN)) return 2;
    switch (plat::Stream_Status(s.handle)) {
    case plat::STREAM_PLAYING: return 1;
    case plat::STREAM_STOPPED: return 0;
    default: return 2;
    }
}

void Streams_Service() {
    plat::Streams_Pump();
    for (StreamSlot& s : gStreamSlots) {
        if (!(s.flags & STREAMF_OPEN)) continue;
        int32_t v = TargetVolume();
        if (s.flags & STREAMF_FADE_IN) {
            s.volume = std::min(s.volume + FadeSteps(s), v);
            if (s.volume >= v) s.flags &= ~STREAMF_FADE_IN;
        } else if (s.flags & STREAMF_FADE_OUT) {
            s.volume = std::max(s.volume - FadeSteps(s), 0);
            // A completed fade out pauses the stream but keeps it open, so its position is kept
            // for a later Stream_FadeIn.
            if (s.volume == 0) {
                plat::Stream_Pause(s.handle, true);
                s.flags &= ~STREAMF_FADE_OUT;
            }
        } else {
            // Without a fade the volume is taken afresh each pass, which is how a changed setting
            // reaches a playing track.
            s.volume = v;
        }
        ApplyVolume(s);
        s.status = plat::Stream_Status(s.handle);
        if (s.status == plat::STREAM_DONE) CloseSlot(s);
    }
}
