// The engine context: the device the engine's own drawing code reaches, the current
// transforms, the time and eye position the shaders read, and the device state managers.
// Its host creates it over a device; nothing else assigns g_GeEngineContext.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dx_state_manager.h"
#include "engine/ge_math.h"

namespace plat {
class GfxDevice;
}
class CGxRenderTargetNotify;

constexpr uint32_t kGeSamplerManagers = 8;  // one sampler manager per sampler

class CGeEngineContext {
public:
    std::vector<CGxRenderTargetNotify*> renderTargetNotify;
    plat::GfxDevice* device = nullptr;  // referenced while the context lives
    uint32_t time = 0;                  // elapsed milliseconds
    float eye[3] = {0, 0, 0};           // camera position in world space
    CDxTextureStageManager textureStages;
    CDxRenderStateManager renderStates;
    CDxDeviceSamplerManager* samplers = nullptr;  // kGeSamplerManagers of them
    CGMatrix projection;
    CGMatrix view;
    CGMatrix world;

    // Takes a reference to the device. Every defaults table starts as the device's state at
    // this moment (samplers past the device's own copy sampler 0's); all delta lists empty.
    explicit CGeEngineContext(plat::GfxDevice* device);
    ~CGeEngineContext();
    CGeEngineContext(const CGeEngineContext&) = delete;
    CGeEngineContext& operator=(const CGeEngineContext&) = delete;

    // Stores the matrix and hands it to the device as the world transform.
    void SetWorldMatrix(const CGMatrix& matrix);
    // Forgets every delta (after the device was reset to its defaults).
    void ForgetDeltas();
};

extern CGeEngineContext* g_GeEngineContext;

// Creates the context over `device` and makes it current (replacing an older one).
CGeEngineContext* GeEngineContext_Create(plat::GfxDevice* device);
// Destroys the current context; g_GeEngineContext becomes null.
void GeEngineContext_Destroy();
