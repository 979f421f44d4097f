#include "world/terrain_states.h"

// The terrain renderer is not built yet; its pass sets no extra stages.
void Terrain_SetTextureStages() {}
