// Least form until the sky is built: every call is noted.
#include "world/sky_frame.h"

#include "shell/service_calls.h"

void UpdateSky() { ServiceCall_Note("UpdateSky()"); }
void Sky_UpdateViewerOutside() { ServiceCall_Note("Sky_UpdateViewerOutside()"); }
void Sky_Draw() { ServiceCall_Note("Sky_Draw()"); }
void Sky_ReloadClouds() { ServiceCall_Note("Sky_ReloadClouds()"); }
