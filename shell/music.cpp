// The music player: which track plays when, the gaps, and the combat interruption.
#include "shell/music.h"

#include <cstdio>

#include "platform/sys/files.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/game_paths.h"
#include "shell/random.h"
#include "shell/spoke.h"

// Chooses the background music and keeps it going. Music_Update, meant to run each frame, polls
// the current stream and starts the next track through PLAYSAM, which asks Music_SelectTrack.
// Stream slot 0 carries the normal music and slot 1 the combat music, so a fight can pause a track
// and resume it later. In gMusic.gap, -1 means start the next track without a pause, 0 means no
// wait has begun, and a positive value is the time left.
int32_t gMusicOn = 0;
MusicPlayer gMusic = {0, 0, 0, 0, 0, 0, 0, 0, 1, -1};

const char* const kMusicTrackNames[kMusicTracks] = {
    "KX_MainMenuTheme.mp3", "KX_openmix_music.mp3", "Outro.mp3",        "Dephts.mp3",       "Tension.mp3",
    "KX_MainMenuTheme.mp3", "Credits.mp3",          "Fight.mp3",        "Soulscreamer.mp3", "Warrior.mp3",
    "Dangercombat.mp3",     "Enigma_flute.mp3",     "Death_KX.mp3",     "Vornakcredits.mp3",
};

namespace {
bool CurrentOpen() { return (gStreamSlots[gStreamCurrent & 1].flags & STREAMF_OPEN) != 0; }
}  // namespace

// Combat comes before menu mode, and both before the code. The choice is stored in lastTrack,
// which drives the alternation: code 0 cycles through 1, 2, 0, and codes not listed alternate
// between 3 and 4.
int Music_SelectTrack(int code) {
    int track;
    if (gMusic.combat) {
        track = gMusic.combatTrack;
    } else if (gMusic.menuMode) {
        track = 0;
    } else if (code == 0) {
        track = gMusic.lastTrack == 1 ? 2 : gMusic.lastTrack == 2 ? 0 : 1;
    } else if ((code >= 4 && code <= 8) || code == 10) {
        track = 13;
    } else if (code == 11 || code == 12) {
        track = 3;
    } else if (code == 14 || code == 37 || code == 42) {
        track = 6;
    } else if (code == 36 || code == 40 || code == 41) {
        if (gMusic.lastTrack == 5) {
            // After track 5, the top bit of the stepped shared seed picks 6 or 0; the call after
            // that returns to 5.
            gRandSeed *= 31415821u;
            track = (gRandSeed & 0x80000000u) ? 6 : 0;
        } else {
            track = 5;
        }
    } else {
        track = gMusic.lastTrack == 3 ? 4 : 3;
    }
    gMusic.lastTrack = track;
    return track;
}

// Marks the player active and clears any halt, fade or gap before choosing, so these hold even
// when the file is missing.
void PLAYSAM(int code) {
    gMusic.active = 1;
    gMusic.halted = 0;
    gMusic.fadeOutPending = 0;
    gMusic.gap = 0;
    int track = Music_SelectTrack(code);
    if (track < 0 || track >= kMusicTracks) return;
    gMusic.track = track;
    char path[300];
    std::snprintf(path, sizeof path, "%s%s", gPathTable[PATH_MUSIC], kMusicTrackNames[track]);
    if (plat::FileExists(path)) Stream_Play(path);
    else DebugLog("PLAYSAM: UNABLE TO FIND MUSIC TRACK: %s", path);
}

void Music_PlayMenuTheme() {
    gMusic.menuMode = 1;
    gMusic.active = 1;
    gMusic.combat = 0;
    gStreamCurrent = 0;
    PLAYSAM(0);
}

void Music_Stop(int fade) {
    if (gMusic.active && fade) {
        // The fade only starts here; Music_Update completes the stop later, so the player must
        // stay active until then.
        Stream_FadeOut();
        gMusic.fadeOutPending = 1;
        return;
    }
    Stream_Stop();
    gMusic.active = 0;
    gMusic.fadeOutPending = 0;
    gMusic.gap = 0;
}

void Music_EnterSpoke(int spoke) {
    gMusic.halted = 0;
    if (gMusic.active) {
        if (CurrentOpen()) {
            Stream_FadeOut();
            gMusic.fadeOutPending = 1;
            // Makes Music_Update start the new track when the fade is over. It reads gSpokeNumber,
            // not `spoke`, so that must be up to date by then.
            gMusic.gap = -1;
            gMusic.menuMode = 0;
            return;
        }
        // Out of menu mode first: in it the choice is always the menu theme.
        gMusic.menuMode = 0;
        PLAYSAM(spoke);
    }
    gMusic.menuMode = 0;
    gMusic.gap = 0;
    gMusic.combat = 0;
    gMusic.pausedForCombat = 0;
}

void Music_LeaveSpoke() {
    gMusic.halted = 0;
    if (gMusic.active) {
        gMusic.menuMode = 1;
        PLAYSAM(0);
    }
    gMusic.menuMode = 1;
    gMusic.gap = 0;
    gMusic.combat = 0;
}

// The first fight pauses slot 0 and plays in slot 1; a further call replaces the track in slot 1
// and leaves slot 0 paused.
void Music_StartCombat(int track) {
    if (!gMusic.active) return;
    if (!gMusic.combat) {
        if (gStreamCurrent == 0 && CurrentOpen()) {
            Stream_Pause(1);
            gMusic.pausedForCombat = 1;
        }
    } else if (gStreamSlots[1].flags & STREAMF_OPEN) {
        gStreamCurrent = 1;
        Stream_Stop();
    }
    gStreamCurrent = 1;
    gMusic.combat = 1;
    gMusic.combatTrack = track;
    PLAYSAM(0);
}

int Music_IsCombat() { return gMusic.combat; }

void Music_EndCombat() {
    // Without a paused track to fade back in, the next one starts with no gap.
    gMusic.gap = -1;
    if (gMusic.active && gMusic.combat) {
        gStreamCurrent = 1;
        Stream_Stop();
        if (gMusic.pausedForCombat) {
            gStreamCurrent = 0;
            Stream_FadeIn();
            gMusic.gap = 0;
        }
    }
    gStreamCurrent = 0;
    gMusic.combat = 0;
    gMusic.pausedForCombat = 0;
}

void Music_Halt() {
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        gStreamCurrent = slot;
        Stream_Stop();
    }
    gStreamCurrent = 0;
    // Music_Update does nothing until PLAYSAM, Music_EnterSpoke or Music_LeaveSpoke clears this.
    gMusic.halted = 1;
    gMusic.gap = -1;
    gMusic.combat = 0;
}

// Makes no stream call; it only keeps Music_Update from starting anything further.
void Music_StopAll() {
    gMusic.active = 0;
    gMusic.gap = 0;
}

void Music_Pause(int pause) { Stream_Pause(pause); }

void Music_Update() {
    if (!gMusicOn || !gMusic.active || gMusic.halted) return;
    switch (Stream_GetState()) {
    case 1: return;
    case 0:
        if (gMusic.fadeOutPending) {
            // Saved first, because Music_Stop resets the gap to 0.
            int gap = gMusic.gap;
            Music_Stop(0);
            if (gap == -1) PLAYSAM(gSpokeNumber);
        }
        return;
    default: break;
    }
    if (gMusic.combat) {
        // Tracks 11 and 12 play once and end the combat music; other combat tracks repeat.
        if (gMusic.combatTrack == 11 || gMusic.combatTrack == 12) Music_EndCombat();
        else PLAYSAM(0);
        return;
    }
    if (gMusic.gap == -1) {
        PLAYSAM(gMusic.menuMode ? 0 : gSpokeNumber);
        return;
    }
    if (gMusic.gap == 0) gMusic.gap = kMusicGapMs;
    gMusic.gap -= gFrameMs;
    // Both branches leave the gap at 0, so an overshoot below zero is never mistaken for the -1
    // marker.
    if (gMusic.gap <= 0) {
        if (!gMusic.fadeOutPending) PLAYSAM(gSpokeNumber);
        else gMusic.gap = 0;
    }
}
