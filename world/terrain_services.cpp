#include "world/terrain_services.h"

#include "shell/service_calls.h"

void TerrainView_SetZoom(float zoom) { ServiceCall_Note("TerrainView_SetZoom(%g)", zoom); }
