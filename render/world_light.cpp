// Least form of the world light colour; the card layer's world lighting work replaces it.
#include "render/world_light.h"

float gWorldLightColour[3] = {255.0f, 255.0f, 255.0f};
