// Model lights: the model light slots (frame_lights.h) turned into the device's point
// lights for the instance being drawn, and the tuning values the model lights and the
// model shaders share.
#pragma once

#include <cstdint>

#include "render/frame_lights.h"  // the slots and the ambient add (gModelAmbientAdd)

struct ZEMModel;

// Tuning values; the object drawing and the translucent queue change them around their
// own draws and put the defaults back.
constexpr float kModelFFIntensity = 12.0f;               // diffuse = intensity x own colour / 255
constexpr float kModelFFAmbientScale = 0.9f;             // ambient = own colour / 255 x 0.33 x scale
constexpr float kModelSpecularFactor = 2.5f;             // specular = factor x diffuse
constexpr float kModelShaderIntensity = 1.33f;           // shader diffuse = intensity x own colour / 255
constexpr float kModelShaderAmbient = 0.5f;              // shader ambient = weighted / 255 x 0.33 x scale
constexpr float kModelShaderHighlight = 0.5f;            // the primary light's highlight colour
constexpr float kModelAmbientWeight = 0.33f;             // share of a light's colour taken as ambient
constexpr float kModelHighlightOwn[2] = {0.7f, 1.0f};    // (diffuse, ambient) factors: controlled character
constexpr float kModelHighlightOther[2] = {1.0f, 0.7f};  // (diffuse, ambient) factors: any other model

extern float gModelFFIntensity;
extern float gModelFFAmbientScale;
extern float gModelSpecularFactor;
extern float gModelShaderIntensity;
extern float gModelShaderAmbient;
extern float gModelShaderHighlight;

// The (diffuse, ambient) factors of a primary light for an instance (or none).
void ModelLights_HighlightFactors(const ZEMModel* instance, float* diffuse, float* ambient);

// Lighting on, one point light per filled slot, enabled. Errors are logged only.
void SetZEMModelLights(const ZEMModel* instance);
// Disables the slot lights and turns lighting off.
void DisableZEMModelLights();
