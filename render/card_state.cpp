#include "render/card_state.h"

int32_t gPixelFormat = 0x565;
int32_t gCardPixelFormat = 0x565;
int32_t gAntialias = 0;
int32_t gToonEnabled = 1;
