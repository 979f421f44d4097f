// The view the effects of a frame are placed and drawn in, and the count of sprites queued.
#include "objects/effects_frame.h"

int32_t gQueuedSpriteCount = 0;
CardView* gEffectView = nullptr;
