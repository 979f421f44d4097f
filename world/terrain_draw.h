// Drawing of the outdoor terrain and its water, and the reset of its light patches.
#pragma once

void DrawTerrainFrame();
void DrawTerrainWater();
void Terrain_RestoreLightPatches();
