// Model drawing: the shared material and the dynamic vertex buffer.
#include "render/model_draw.h"

#include "render/card_device.h"
#include "shell/service_calls.h"

plat::GfxBuffer* gModelDynamicVB = nullptr;
int32_t gModelDynamicVBUsed = 0;
int32_t gModelForceSample = 0;

void SetZEMModelMaterial() {
    plat::GfxDevice* d = Card_Device();
    if (!d) return;
    plat::Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    m.specular = {1, 1, 1, 0};
    m.emissive = {0, 0, 0, 0};
    m.power = 2.5f;
    d->SetMaterial(m);
}

// Least form until the model drawing sets the device transform.
void SetZEMModelProjection(float zoom) { ServiceCall_Note("SetZEMModelProjection(%.2f)", zoom); }

void ZEMGranny_SetCamera(const CardView* view, const float* angles) {}
