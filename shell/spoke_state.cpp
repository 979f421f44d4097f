/*
 * Holds the start values of three globals that other code shares.
 */
#include "shell/spoke_state.h"

int32_t gSpokeHasTerrain = 0;
float gLightmapStep = 32.0f;
int32_t gTextureDetail = 0;
