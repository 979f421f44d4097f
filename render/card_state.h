// Card-layer words set from the command line.
#pragma once

#include <cstdint>

extern int32_t gPixelFormat;       // 0x565 or 0x555
extern int32_t gCardPixelFormat;   // the card layer's copy of the pixel format
extern int32_t gAntialias;
extern int32_t gToonEnabled;       // the toon screen effect switch
