// Least form until light beams are built: the call is noted.
#include "script/light_beams.h"

#include "shell/service_calls.h"

void LightBeams_Draw() { ServiceCall_Note("LightBeams_Draw()"); }
