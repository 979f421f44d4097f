// Least form until the shadow casters are queued and drawn: the calls are noted.
#include "render/shadow_volumes.h"
#include "shell/service_calls.h"

void Shadow_ClearQueue() { ServiceCall_Note("Shadow_ClearQueue()"); }
void Shadow_DrawVolumes() { ServiceCall_Note("Shadow_DrawVolumes()"); }
