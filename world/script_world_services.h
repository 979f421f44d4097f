// World services the event code uses that the world code does not provide yet (least forms).
#pragma once

// Removes an object (kind 2) from the terrain object list of a terrain spoke.
void TerrQuad_RemoveListObject(int kind, int index);
