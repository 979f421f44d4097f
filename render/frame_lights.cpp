// Least form until the frame lights are built: the slots stay empty and calls are noted.
#include "render/frame_lights.h"

#include "shell/service_calls.h"

ModelLightSlot gModelLights[kModelLightSlots] = {};
float gModelLightPositions[kModelLightSlots][3] = {};
int32_t gModelLightCount = 0;
float gModelLightValue = 0.0f;

void Card_PickModelLights(const float* p) {
    ServiceCall_Note("Card_PickModelLights(%.0f, %.0f, %.0f)", p[0], p[1], p[2]);
}

void Card_PushModelLight(const float* p, const float* lightPosition, float radius, const float* colour, float value) {
    ServiceCall_Note("Card_PushModelLight(%.0f, %.0f, %.0f, %.0f, %.0f, %.0f, %.6f)", lightPosition[0],
                     lightPosition[1], lightPosition[2], radius, colour[0], colour[1], value);
    (void)p;
}
