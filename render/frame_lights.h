// Frame lights: the model light slots filled for each model before it is drawn.
#pragma once

#include <cstdint>

// One model light slot (eleven 4-byte fields).
struct ModelLightSlot {
    float position[3];  // relative to the model (absolute for particle systems)
    float weighted[3];  // colour weighted by distance, 0..255
    float radius;       // at least 1
    float colour[3];    // the light's own colour, 0..255
    int32_t kind;       // 0 ordinary, 1 the most recent, 2 the primary light
};
static_assert(sizeof(ModelLightSlot) == 44, "eleven fields");

constexpr int kModelLightSlots = 3;
extern ModelLightSlot gModelLights[kModelLightSlots];
extern float gModelLightPositions[kModelLightSlots][3];  // absolute positions of the slots
extern int32_t gModelLightCount;                         // slots in use, 0..3
extern float gModelLightValue;                           // the light value word of the fills

// Fills the slots for a model at `p` from the frame's gathered lights.
void Card_PickModelLights(const float* p);
// Pushes one light into slot 0 for a model at `p`.
void Card_PushModelLight(const float* p, const float* lightPosition, float radius, const float* colour, float value);
