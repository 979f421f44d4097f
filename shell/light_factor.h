// The factor by which the frame's dynamic light bytes are scaled where the ground is lit.
#pragma once

extern float gDynamicLightFactor;
