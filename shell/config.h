// The configuration record "config.dat".
#pragma once

#include <cstdint>

extern int32_t gDesktopWidth;
extern int32_t gDesktopHeight;

// Early read of "config.dat" for the display mode. 1 on success, 0 on failure.
int ConfigGamma_Load();
