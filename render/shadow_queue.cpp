// Least form until the shadow casters are queued and drawn: no shadow is cast; the calls are noted.
#include "render/shadow_volumes.h"
#include "shell/service_calls.h"

void Shadow_ClearQueue() { ServiceCall_Note("Shadow_ClearQueue()"); }
void Shadow_DrawVolumes() { ServiceCall_Note("Shadow_DrawVolumes()"); }

const float* Shadow_UpdateLightPoint(ZEMModel* instance) {
    static const float kNoPoint[3] = {0, 0, 0};
    ServiceCall_Note("Shadow_UpdateLightPoint()");
    (void)instance;
    return kNoPoint;
}

void Shadow_AddCaster(ZEMShadowRec* shadow, const float* lightPoint, float length, const ZEMShadowPlanes* planes,
                      const void* vertices, int stride) {
    ServiceCall_Note("Shadow_AddCaster(%.0f, %d)", length, stride);
    (void)shadow;
    (void)lightPoint;
    (void)planes;
    (void)vertices;
}

void ShadowRect_Add(GOBJ* obj, float topFactor, float splitFraction, float splitFactor) {
    ServiceCall_Note("ShadowRect_Add(%.2f, %.2f, %.2f)", topFactor, splitFraction, splitFactor);
    (void)obj;
}
