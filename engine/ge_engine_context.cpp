/*
 * Owns the state managers and the device reference behind the global context. Construction reads
 * the device's current render, stage and sampler states into the managers' defaults tables, so the
 * device must already be in the state meant as default when the context is created.
 */
#include "engine/ge_engine_context.h"

#include <cstring>

#include "platform/gfx/gfx.h"

CGeEngineContext* g_GeEngineContext = nullptr;

CGeEngineContext::CGeEngineContext(plat::GfxDevice* gfxDevice)
    : device(gfxDevice), textureStages(static_cast<uint32_t>(plat::kGfxStages)) {
    if (device) device->AddRef();
    // Made even without a device, because ForgetDeltas walks all the samplers unconditionally.
    samplers = new CDxDeviceSamplerManager[kGeSamplerManagers];
    if (!device) return;
    for (uint32_t s = 0; s < plat::RS_COUNT; ++s) {
        uint32_t value = 0;
        device->GetRenderState(static_cast<plat::RenderState>(s), &value);
        DxDefaults_Set(&renderStates.defaults, s, value);
    }
    for (uint32_t t = 0; t < textureStages.stageCount; ++t) {
        for (uint32_t s = 0; s < plat::TSS_COUNT; ++s) {
            uint32_t value = 0;
            device->GetTextureStageState(static_cast<int>(t), static_cast<plat::TextureStageState>(s), &value);
            DxDefaults_Set(&textureStages.defaults[t], s, value);
        }
    }
    for (uint32_t i = 0; i < kGeSamplerManagers; ++i) {
        samplers[i].sampler = i;
        const int source = i < static_cast<uint32_t>(plat::kGfxStages) ? static_cast<int>(i) : 0;
        for (uint32_t s = 0; s < plat::SAMP_COUNT; ++s) {
            uint32_t value = 0;
            device->GetSamplerState(source, static_cast<plat::SamplerState>(s), &value);
            DxDefaults_Set(&samplers[i].defaults, s, value);
        }
    }
}

CGeEngineContext::~CGeEngineContext() {
    delete[] samplers;
    if (device) device->Release();
}

void CGeEngineContext::SetWorldMatrix(const CGMatrix& matrix) {
    // Stored before the device test, so `world` is current even when there is no device to receive
    // it.
    std::memcpy(world.m, matrix.m, sizeof(world.m));
    if (!device) return;
    plat::Matrix4 m;
    std::memcpy(m.m, world.m, sizeof(m.m));
    device->SetTransform(plat::TS_WORLD, m);
}

// Makes no device call. The managers then take every state to be at its default, so the device
// must really be there already.
void CGeEngineContext::ForgetDeltas() {
    renderStates.deltas.Empty();
    for (uint32_t t = 0; t < textureStages.stageCount; ++t) textureStages.deltas[t].Empty();
    for (uint32_t i = 0; i < kGeSamplerManagers; ++i) samplers[i].deltas.Empty();
}

CGeEngineContext* GeEngineContext_Create(plat::GfxDevice* device) {
    // The old context drops its device reference before the new one takes its own, so a caller
    // passing the same device again must hold a reference itself.
    GeEngineContext_Destroy();
    g_GeEngineContext = new CGeEngineContext(device);
    return g_GeEngineContext;
}

void GeEngineContext_Destroy() {
    delete g_GeEngineContext;
    g_GeEngineContext = nullptr;
}
