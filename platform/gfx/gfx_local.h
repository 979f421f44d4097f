// Internals shared by the files of the graphics layer.
#pragma once

#include <string>

#include "platform/gfx/gfx.h"

namespace plat {

// True once Gfx_InjectDeviceLoss was called and no present has consumed it yet.
bool Gfx_TakeInjectedLoss();
// The caps a new device or query reports: the defaults with VORNAK_CAPS applied.
Caps Gfx_EffectiveCaps();
void Gfx_SetCurrentDevice(GfxDevice* device);

GfxDevice* Gfx_CreateGlDevice(uint32_t window, const Caps& caps, const PresentParams& params, Result* result);
GfxDevice* Gfx_CreateRecordingDevice(const Caps& caps, const PresentParams& params);
void Gfx_Record(const std::string& line);

// A vertex layout resolved from an FVF or a declaration.
struct VertexLayout {
    bool pretransformed = false;
    int posOffset = 0, posSize = 3;  // floats
    int normalOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    int texOffset[2] = {-1, -1};
    int texSets = 0;
    int tex0LayerOffset = -1;  // the array layer after set 0's u and v (FVF_TEX0_LAYER)
    int stride = 0;
};
VertexLayout Gfx_LayoutOfFvf(uint32_t fvf);
VertexLayout Gfx_LayoutOfDecl(const std::vector<VertexElement>& elements, uint32_t stride);

}  // namespace plat
