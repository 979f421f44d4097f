/*
 * Defines the zeroed portrait light and the savegame header's two counters.
 */
#include "screens/screen_services.h"

PortraitLight gPortraitLight = {};

int32_t gSaveCounters[2] = {0, 0};

