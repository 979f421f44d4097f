// The world light colour: three channels 0..255 by which the terrain's vertex colours are
// scaled. Least form, white until the card layer's world lighting modes set it.
#pragma once

extern float gWorldLightColour[3];
