// Terrain drawing states the card layer's terrain pass sets.
#pragma once

// Writes the terrain pass's texture-stage states to the device.
void Terrain_SetTextureStages();
