// Model drawing: one posed instance per call, with the current view, model lights and
// render-state mirror. Skinned meshes are deformed on the CPU into one shared dynamic
// vertex buffer; rigid meshes draw from their own buffers. Blended sections go to the
// translucent queue and shadow casters to the stencil shadows. Game thread only.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct ZEMModel;
struct CardView;

// The shared dynamic vertex buffer of deformed meshes (default pool; released around a
// device reset) and its size in bytes.
extern plat::GfxBuffer* gModelDynamicVB;
extern int32_t gModelDynamicVBUsed;

extern int32_t gModelForceSample;  // re-sample every instance even when its clock has not moved
extern int32_t gModelNoMeshCull;   // skip the per-mesh view test
extern int32_t gModelNoZWrite;     // draw models without depth writes
extern int32_t gModelNoFog;        // models drawn without fog (object drawing, translucent queue)

// Alpha modes of a material.
constexpr int kModelAlphaOpaque = 0;
constexpr int kModelAlphaTested = 1;
constexpr int kModelAlphaBlended = 2;

// Ground-shadow planes of one drawn instance: n . x = d, as (nx, ny, nz, d).
constexpr int kModelShadowPlanes = 5;
struct ZEMShadowPlanes {
    float plane[kModelShadowPlanes][4];
    int32_t count;
};
static_assert(sizeof(ZEMShadowPlanes) == 84, "five planes and a count");

constexpr float kModelShadowLength = 24576.0f * 1.5f;  // extrusion length of model shadows

// Samples (once per model clock value), deforms and draws the instance.
void DrawZEMModel(ZEMModel* instance);
// The render states around model drawing (the translucent queue uses them too).
void BeginZEMModelDraw(ZEMModel* instance);
void EndZEMModelDraw();
// Per-material alpha states; fade is the instance's larger fade word (0..255).
void SetZEMModelAlphaMode(int mode, int fade, int anisotropic);
// World transform: the instance's matrix (first row negated when mirrored) and position,
// after `boneMatrix` (4 x 4, may be null), then the turn from model space to world space.
void SetZEMModelWorldTransform(const ZEMModel* instance, const float* boneMatrix);
// The matrix SetZEMModelWorldTransform sets.
void ZEMModel_WorldMatrix(const ZEMModel* instance, const float* boneMatrix, plat::Matrix4* out);
// View transform from the main view's camera.
void ZEMGranny_SetViewTransform();
// The model projection for a zoom factor: no far plane, depth 1/z like the world.
void SetZEMModelProjection(float zoom);
// The one material of every model: diffuse, ambient and specular white (specular alpha
// 0), no emission, power 2.5.
void SetZEMModelMaterial();
// Fills the ground-shadow planes of the instance; returns their count.
int GetZEMModelShadowPlanes(ZEMModel* instance, ZEMShadowPlanes* out);
// Keeps the camera record of the runtime (nothing in the drawing reads it).
void ZEMGranny_SetCamera(const CardView* view, const float* angles);
