// Least form until terrain drawing is built: every call is noted.
#include "world/terrain_draw.h"

#include "shell/service_calls.h"

void DrawTerrainFrame() { ServiceCall_Note("DrawTerrainFrame()"); }
void DrawTerrainWater() { ServiceCall_Note("DrawTerrainWater()"); }
void Terrain_RestoreLightPatches() { ServiceCall_Note("Terrain_RestoreLightPatches()"); }
