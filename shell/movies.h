// Movie playback.
#pragma once

#include <cstdint>

void bink_SystemOpen(int flags);
void bink_SystemClose();
// Sees every window message first: focus loss pauses open movies, focus gain resumes them.
void bink_FocusHook(uint32_t type, uintptr_t wParam);
// Releases the player's two video objects; returns the reference counts left on them.
int32_t bink_ReleaseVideoObjects();
// Plays movie `number` full screen and waits for its end (or Escape).
void VX5150_HandleIntro(int flags, int number);
extern int32_t gMovieInterrupted;  // set when the user stopped a movie
