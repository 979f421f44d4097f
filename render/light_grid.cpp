// Least form until the light-list grid is built: the call is noted.
#include "render/light_grid.h"

#include "shell/service_calls.h"

void GatherLightsAtPoint(const float* point, float radius, float radius2, int flag) {
    ServiceCall_Note("GatherLightsAtPoint(%.0f, %.0f, %.0f, %.0f)", point[0], point[1], point[2], radius);
    (void)radius2;
    (void)flag;
}
