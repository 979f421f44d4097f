// Least form until frame lights are built: the call is noted.
#include "render/frame_lights_free.h"

#include "shell/service_calls.h"

void FreeTempLights() { ServiceCall_Note("FreeTempLights()"); }
