// The party row the local player controls.
#pragma once

#include <cstdint>

extern int32_t gControlPC;  // creature row 0..7

// The view angles of each party member's camera: pitch, heading and roll.
struct PCViewAngle {
    float pitch;
    float heading;
    int32_t roll;
};
extern PCViewAngle PCViewAngles[8];
