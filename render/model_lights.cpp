// Least form until the model lights are built: calls are noted.
#include "render/model_lights.h"

#include "shell/service_calls.h"

float gModelShaderIntensity = kModelShaderIntensity;
float gModelShaderHighlight = kModelShaderHighlight;
float gModelShaderAmbient = kModelShaderAmbient;
float gModelAmbientAdd = 0.2f;

void SetZEMModelLights(ZEMModel* instance) { ServiceCall_Note("SetZEMModelLights(%d)", instance ? 1 : 0); }
void DisableZEMModelLights() { ServiceCall_Note("DisableZEMModelLights()"); }
