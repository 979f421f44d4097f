// Model drawing: what the card layer's frame and device recovery reach of it.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

// The shared dynamic vertex buffer of deformed meshes (default pool; released around a
// device reset) and its fill count.
extern plat::GfxBuffer* gModelDynamicVB;
extern int32_t gModelDynamicVBUsed;

// Set by spoke loading and the level frame: every instance is sampled again even when its
// clock has not moved.
extern int32_t gModelForceSample;

// The one material of every model: diffuse, ambient and specular white (specular alpha
// 0), no emission, power 2.5.
void SetZEMModelMaterial();

// The model projection for a zoom factor: no far plane, depth 1/z like the world.
void SetZEMModelProjection(float zoom);

struct CardView;
// Keeps the camera record of the model runtime (the view's position and rotation).
void ZEMGranny_SetCamera(const CardView* view, const float* angles);
