#include "render/overlay.h"

int32_t gOverlayPersist = 0;
int32_t gOverlayRepeatCount = 2;
