// The card layer's device.
#pragma once

#include <cstdint>

extern int32_t gD3DActive;  // nonzero when the 3D device is in use

// Start-up probe: true when a usable display (with at least one display mode) exists.
bool CC_CheckForD3D();
// Late device set-up after the screen is open.
void Card_Initialize();
