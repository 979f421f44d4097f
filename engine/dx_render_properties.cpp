/*
 * Translates a material description into lists of device states, then replays those lists when the
 * material is drawn. Build fills one render-state list plus a stage list and a sampler list per
 * texture stage, and resolves texture names to ids. Apply then follows one of two routes: with a
 * shader id it hands matrices, textures and itself to the shader manager, otherwise it sets the
 * fixed-function stages and material. An edit to the modes or filters reaches the lists only
 * through another Build, and Finish closes the pass that the shader route opened.
 */
#include "engine/dx_render_properties.h"

#include <cstring>

#include "engine/dx_shader_manager.h"
#include "engine/ge_engine_context.h"

using namespace plat;

// Apply fills these on the shader route, and CDxVertexShaderBase::SetLightParameters reads them
// when a pass begins.
CGMatrix g_DxTextureMatrices[kGeRenderStages];
Material g_DxMaterial;

// Stages, colours, stageCount and useMaterial keep their values. The built lists stay too, so the
// old states are still applied until Build runs.
int32_t CGeRenderProperties::Reset() {
    blendMode = blendFunction = lightingMode = fillMode = depthMode = 0;
    alphaReference = depthBias = 0;
    shaderId = techniqueId = 0;
    std::memset(mapAmounts, 0, sizeof mapAmounts);
    std::memset(mapValues, 0, sizeof mapValues);
    return 0;
}

CDxRenderProperties::CDxRenderProperties() {
    // Array members are default-constructed, so their grow step has to be set here;
    // renderStateList gets its own from its initializer.
    for (uint32_t i = 0; i < kGeRenderStages; ++i) {
        stageLists[i].grow = kDxStateListGrow;
        samplerLists[i].grow = kDxStateListGrow;
    }
}

CDxRenderProperties::~CDxRenderProperties() {
    // At shutdown the library may be gone before the materials, and then there is nothing to give
    // the ids back to.
    if (!g_GeTextureLibrary) return;
    for (uint32_t& id : heldTextureIds) {
        if (id) g_GeTextureLibrary->ReleaseById(id, 0);
        id = 0;
    }
}

void CDxRenderProperties::Build() {
    BuildStageLists();
    BuildRenderStateList();
}

void CDxRenderProperties::BuildStageLists() {
    CGeTextureLibrary* library = g_GeTextureLibrary;
    if (!library) return;
    for (uint32_t i = 0; i < kGeRenderStages; ++i) {
        CGeRenderStage& stage = stages[i];
        // 1. The stage's texture: by name only while it has no id.
        if (stage.textureId == 0 && !stage.textureName.IsEmpty()) {
            GeTextureRecord* loaded = library->LoadByName(stage.textureName.Text(), 0, 0, stage.mipFilter != 0);
            stage.textureId = loaded ? loaded->id : 0;
        }
        if (stage.textureId == 0) {
            if (heldTextureIds[i]) library->ReleaseById(heldTextureIds[i], 0);
            heldTextureIds[i] = 0;
        } else if (stage.textureId != heldTextureIds[i]) {
            if (heldTextureIds[i]) library->ReleaseById(heldTextureIds[i], 0);
            heldTextureIds[i] = stage.textureId;
            if (GeTextureRecord* record = library->FindById(stage.textureId, 0)) {
                stage.texture = record;
                stage.textureId = record->id;
            }
        }
        // 2-3. Lists, only for a stage that names a texture.
        CGePairArray& stageList = stageLists[i];
        CGePairArray& samplerList = samplerLists[i];
        // Emptied before the name test, so a stage that lost its name does not keep the states of
        // its former texture.
        stageList.Empty();
        samplerList.Empty();
        if (stage.textureName.IsEmpty()) continue;
        // 4. Sampler list.
        auto address = [&](uint32_t bit) { return (stage.wrapBits >> bit) & 1 ? TADDRESS_WRAP : TADDRESS_CLAMP; };
        // SetForKey takes the value first and the state second. With wrapBits 5 (binary 101), U
        // and W wrap and V clamps.
        samplerList.SetForKey(address(0), SAMP_ADDRESSU);
        samplerList.SetForKey(address(1), SAMP_ADDRESSV);
        samplerList.SetForKey(address(2), kDxSampAddressW);
        if (stage.magFilter >= 1 && stage.magFilter <= 3) samplerList.SetForKey(stage.magFilter, SAMP_MAGFILTER);
        if (stage.minFilter >= 1 && stage.minFilter <= 3) samplerList.SetForKey(stage.minFilter, SAMP_MINFILTER);
        if (stage.mipFilter != 0) {
            const uint32_t mip = stage.mipFilter == 2 ? TEXF_POINT : stage.mipFilter == 3 ? TEXF_LINEAR : TEXF_NONE;
            samplerList.SetForKey(mip, SAMP_MIPFILTER);
        }
        // 5. Colour and alpha operations by colour mode.
        const uint32_t previous = i == 0 ? TA_DIFFUSE : TA_CURRENT;
        switch (stage.colourMode) {
            case 1:
                stageList.SetForKey(TOP_SELECTARG2, TSS_COLOROP);
                stageList.SetForKey(TA_DIFFUSE, TSS_COLORARG2);
                break;
            case 2:
                stageList.SetForKey(TOP_SELECTARG1, TSS_COLOROP);
                stageList.SetForKey(TA_TEXTURE, TSS_COLORARG1);
                stageList.SetForKey(TOP_SELECTARG1, TSS_ALPHAOP);
                stageList.SetForKey(TA_TEXTURE | TA_ALPHAREPLICATE, TSS_ALPHAARG1);
                break;
            case 3:
            case 4: {
                // The texture over the previous stage: modulated, or blended by its alpha.
                const bool modulate = stage.colourMode == 3;
                // Mode 3 multiplies colour and alpha with the previous result. Mode 4 mixes the
                // colours by the texture's alpha and passes that alpha on; its second alpha
                // argument is set but not read by the select operation.
                stageList.SetForKey(modulate ? TOP_MODULATE : TOP_BLENDTEXTUREALPHA, TSS_COLOROP);
                stageList.SetForKey(TA_TEXTURE, TSS_COLORARG1);
                stageList.SetForKey(previous, TSS_COLORARG2);
                stageList.SetForKey(modulate ? TOP_MODULATE : TOP_SELECTARG1, TSS_ALPHAOP);
                stageList.SetForKey(TA_TEXTURE, TSS_ALPHAARG1);
                stageList.SetForKey(previous, TSS_ALPHAARG2);
                break;
            }
            default:
                break;
        }
        // 6. Coordinates and their transform.
        if (stage.texCoordIndex >= 0)
            stageList.SetForKey(static_cast<uint32_t>(stage.texCoordIndex), TSS_TEXCOORDINDEX);
        if (stage.textureTransform) {
            const uint32_t count = texCoordDimension >= 1 && texCoordDimension <= 4 ? texCoordDimension : 0;
            stageList.SetForKey(count, TSS_TEXTURETRANSFORMFLAGS);
        }
    }
}

void CDxRenderProperties::BuildRenderStateList() {
    CGePairArray& list = renderStateList;
    list.Empty();
    // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127.
    const uint32_t reference =
        alphaReference < 0 ? 255u : static_cast<uint32_t>(static_cast<int32_t>(alphaReference * 255.0f));
    auto alphaTest = [&] {
        list.SetForKey(1, RS_ALPHATESTENABLE);
        list.SetForKey(CMP_GREATEREQUAL, RS_ALPHAFUNC);
        list.SetForKey(reference, RS_ALPHAREF);
    };
    // An unset mode adds no entry, here as in the switches and tests below, so the list says
    // nothing about that state.
    switch (blendMode) {
        case kBlendUnset:
            break;
        case kBlendAlpha:
            list.SetForKey(1, RS_ALPHABLENDENABLE);
            break;
        case kBlendAlphaTest:
            list.SetForKey(0, RS_ALPHABLENDENABLE);
            alphaTest();
            break;
        case kBlendAlphaAndTest:
            list.SetForKey(1, RS_ALPHABLENDENABLE);
            alphaTest();
            break;
        default:  // opaque, and any mode past the known ones
            list.SetForKey(0, RS_ALPHABLENDENABLE);
            break;
    }
    if (blendFunction == kBlendFuncAlpha) {
        list.SetForKey(BLEND_SRCALPHA, RS_SRCBLEND);
        list.SetForKey(BLEND_INVSRCALPHA, RS_DESTBLEND);
    } else if (blendFunction == kBlendFuncAdditive) {
        list.SetForKey(BLEND_SRCALPHA, RS_SRCBLEND);
        list.SetForKey(BLEND_ONE, RS_DESTBLEND);
    }
    // A nonzero global override wins over the material, but it is read here, so changing it takes
    // effect at the next Build.
    const uint32_t lighting = g_DxLightingOverride ? g_DxLightingOverride : lightingMode;
    if (lighting == 1) list.SetForKey(1, RS_LIGHTING);
    if (lighting == 2) list.SetForKey(0, RS_LIGHTING);
    switch (depthMode) {
        case kDepthOff:
            list.SetForKey(0, RS_ZENABLE);
            break;
        case kDepthTestWrite:
            list.SetForKey(1, RS_ZENABLE);
            break;
        case kDepthTestOnly:
            list.SetForKey(1, RS_ZENABLE);
            list.SetForKey(0, RS_ZWRITEENABLE);
            break;
        case kDepthWriteOnly:
            list.SetForKey(0, RS_ZENABLE);
            list.SetForKey(1, RS_ZWRITEENABLE);
            break;
        default:
            break;
    }
    // Sixteen steps per unit with the fraction dropped: 0.5 gives 8, while 0.05 gives 0. Zero and
    // negative biases add no entry.
    if (depthBias > 0) list.SetForKey(static_cast<uint32_t>(static_cast<int32_t>(depthBias * 16.0f)), kDxRsDepthBias);
    // Read as signed so that an override with the top bit set, such as 0xFFFFFFFF, leaves the fill
    // mode out of the list. The early return means any state added to this method belongs above
    // this block.
    const int32_t fill = static_cast<int32_t>(g_DxFillModeOverride ? g_DxFillModeOverride : fillMode);
    if (fill < 0) return;
    if (fill == 1) list.SetForKey(FILL_SOLID, RS_FILLMODE);
    if (fill == 2) list.SetForKey(FILL_WIREFRAME, RS_FILLMODE);
    if (fill == 3) list.SetForKey(FILL_POINT, RS_FILLMODE);
}

void CDxRenderProperties::Apply() {
    CGeEngineContext* context = g_GeEngineContext;
    if (!context) return;
    context->renderStates.ApplyList(renderStateList, true);
    if (context->device) {
        // Sent straight to the device after the list, so this call decides blending: an unset
        // mode, which has no list entry, draws with blending off.
        const bool blended = blendMode == kBlendAlpha || blendMode == kBlendAlphaAndTest;
        context->device->SetRenderState(RS_ALPHABLENDENABLE, blended ? 1u : 0u);
    }
    // Limits the loops to the stages array when stageCount is larger than it.
    const uint32_t used = stageCount < kGeRenderStages ? stageCount : kGeRenderStages;
    if (shaderId != 0) {
        // The matrices must be in place before ShaderManager_BeginPass, since the shader reads
        // them while the pass is starting.
        for (uint32_t i = 0; i < used; ++i) g_DxTextureMatrices[i] = stages[i].textureMatrix;
        ShaderManager_Select(shaderId, techniqueId, this);
        for (uint32_t i = 0; i < used; ++i)
            if (stages[i].texture) ShaderManager_SetTexture(i, stages[i].texture, shaderId);
        // Disabling the stage after the last one ends the texture cascade, so stages left over
        // from an earlier material do not join in. With two stages, 0 and 1, this is stage 2.
        context->textureStages.SetState(stageCount, TSS_COLOROP, TOP_DISABLE);
        ShaderManager_BeginPass(0, this);
        return;
    }
    // Selecting shader 0 leaves any shader chosen by an earlier material, so that the
    // fixed-function states below take effect.
    ShaderManager_Select(0, 0, nullptr);
    for (uint32_t i = 0; i < used; ++i) {
        GeTextureRecord* record = g_GeTextureLibrary ? g_GeTextureLibrary->FindById(stages[i].textureId, 0) : nullptr;
        // The first stage without a texture record ends the setup; later stages are not applied
        // even if they have one.
        if (!record) break;
        ShaderManager_SetTexture(i, record, 0);
        if (context->samplers) context->samplers[i].ApplyList(samplerLists[i], true);
        context->textureStages.ApplyList(i, stageLists[i], true);
        // The layer keeps no per-stage texture transform: the matrix reaches shaders only.
    }
    if (useMaterial) {
        auto colour = [](const uint8_t c[4]) {
            // Bytes become fractions of 1: 255 gives 1.0 and 51 gives 0.2.
            return ColorValue{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        };
        g_DxMaterial.diffuse = colour(diffuse);
        g_DxMaterial.ambient = colour(ambient);
        g_DxMaterial.specular = colour(specular);
        g_DxMaterial.emissive = colour(emissive);
        g_DxMaterial.power = specularPower;
        if (context->device) context->device->SetMaterial(g_DxMaterial);
        context->renderStates.SetState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL, false);
    } else {
        // Without a material, the diffuse colour comes from the vertices, such as the one
        // CDxFVFArray::FillDiffuse writes.
        context->renderStates.SetState(RS_DIFFUSEMATERIALSOURCE, MCS_COLOR1, false);
    }
    context->textureStages.SetState(stageCount, TSS_COLOROP, TOP_DISABLE);
}

void CDxRenderProperties::Finish() { ShaderManager_EndPass(); }
