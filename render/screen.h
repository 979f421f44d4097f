// Opening and closing the screen.
#pragma once

#include <cstdint>

extern int32_t gScreenWidth;
extern int32_t gScreenHeight;
extern int32_t gScreenDisplayUp;  // nonzero while the screen is open

// Opens the screen in `mode` (3 = full screen, 0 = windowed). False on failure.
bool Screen_Open(int mode, int width, int height);
void Screen_Close();
// Marks the whole screen for redrawing.
void Screen_MarkAllDirty();
