// Music: compressed tracks from the MUSIC folder streamed through two slots (0 menu and
// exploration music, 1 combat music, which interrupts slot 0 and hands back with a fade),
// one track at a time with a gap between tracks. Driven from the idle service.
#pragma once

#include <cstdint>

namespace plat {
struct Stream;
}

extern int32_t gMusicOn;  // 1 when music may play

constexpr int kStreamSlots = 2;
constexpr int kMusicTracks = 14;
constexpr int32_t kMusicGapMs = 2000;     // silence between two tracks
constexpr float kMusicFadePerSecond = 64.0f;  // volume steps (of 127) per second

enum : uint32_t {
    STREAMF_FREE = 1,
    STREAMF_OPEN = 2,
    STREAMF_FADE_IN = 4,
    STREAMF_FADE_OUT = 8,
};

struct StreamSlot {
    uint32_t flags;
    int32_t status;        // the stream's last status
    int32_t volume;        // 0..127
    float fadeRemainder;   // fraction of a volume step carried to the next pass
    plat::Stream* handle;
    char fileName[256];
};
extern StreamSlot gStreamSlots[kStreamSlots];
extern int32_t gStreamCurrent;   // the slot the single-slot calls act on

struct MusicPlayer {
    int32_t active;
    int32_t halted;
    int32_t track;
    int32_t gap;              // ms; -1 next track at once, 0 the default gap
    int32_t combat;
    int32_t combatTrack;
    int32_t pausedForCombat;
    int32_t fadeOutPending;
    int32_t menuMode;
    int32_t lastTrack;        // last exploration track, -1 for none
};
extern MusicPlayer gMusic;
extern const char* const kMusicTrackNames[kMusicTracks];

// Stream slots.
void Streams_Init();
void Streams_Close();
// True while the stream slots exist (music not switched off on the command line).
bool Music_IsStreaming();
int Stream_Play(const char* fileName);
void Stream_Stop();
void Stream_FadeIn();
void Stream_FadeOut();
void Stream_Pause(int pause);
// 2 not open or finished, 1 playing, 0 paused.
int Stream_GetState();
// Volume fades of the open streams; every idle-service pass while music plays.
void Streams_Service();

// The music player.
void PLAYSAM(int code);
int Music_SelectTrack(int code);
void Music_PlayMenuTheme();
void Music_Stop(int fade);
void Music_EnterSpoke(int spoke);
void Music_LeaveSpoke();
void Music_StartCombat(int track);
int Music_IsCombat();
void Music_EndCombat();
void Music_Halt();
void Music_StopAll();
void Music_Pause(int pause);
void Music_Update();
