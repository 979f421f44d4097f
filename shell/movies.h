// Movie playback.
#pragma once

#include <cstdint>

void bink_SystemOpen(int flags);
void bink_SystemClose();
// Sees every window message first: focus loss pauses open movies, focus gain resumes them.
void bink_FocusHook(uint32_t type, uintptr_t wParam);
