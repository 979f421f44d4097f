// Model lights: the model light slots as device lights, and the lighting tuning values.
#pragma once

struct ZEMModel;

extern float gModelShaderIntensity;  // shader diffuse = intensity x own colour / 255
extern float gModelShaderHighlight;  // pixel constant of the highlight colour
extern float gModelShaderAmbient;    // shader ambient scale
extern float gModelAmbientAdd;       // added per channel for the most recent light

constexpr float kModelShaderIntensity = 1.33f;
constexpr float kModelShaderHighlight = 0.5f;
constexpr float kModelShaderAmbient = 0.5f;

// Lighting on, one device light per filled slot.
void SetZEMModelLights(ZEMModel* instance);
// The slots' lights off and lighting off.
void DisableZEMModelLights();
