// Least form until the light-list grid is built: frame lights are counted and noted.
#include "render/light_grid.h"

#include "shell/service_calls.h"

int32_t gTempLightCount = 0;

void AddTempLight(const float* position, int32_t colour, float radius, float intensity, int value) {
    if (gTempLightCount >= kMaxTempLights) return;
    ++gTempLightCount;
    ServiceCall_Note("AddTempLight(0x%06X, %g, %g, %d)", static_cast<unsigned>(colour), radius, intensity, value);
}
