// Least form until the scene work builds the light beams: the call is noted.
#include "script/light_beams.h"

#include "shell/service_calls.h"

void LightBeams_Draw() { ServiceCall_Note("LightBeams_Draw()"); }
