// Render properties: how one material is drawn, described as a modelling tool does (up to
// eight texture stages with wrapping, filtering and colour mode, blend, depth and fill
// modes, a material colour set, map amounts, optionally a shader and technique).
// CDxRenderProperties turns the description into state lists once (Build) and hands them
// to the engine context's state managers whenever the material is drawn (Apply).
// Every device path needs the engine context; textures need g_GeTextureLibrary.
#pragma once

#include <cstdint>

#include "engine/dx_texture_library.h"
#include "engine/ge_math.h"
#include "engine/ge_string.h"
#include "platform/gfx/gfx.h"

constexpr uint32_t kGeRenderStages = kGeTextureStages;  // stages a material describes
constexpr uint32_t kGeMapAmounts = 21;                  // map amounts of a material
constexpr uint32_t kDxStateListGrow = 2;                // grow step of the built lists

// States a material may name that the graphics layer does not have: the lists keep them,
// the managers leave them alone (they have no default to compare with).
constexpr uint32_t kDxRsDepthBias = 0x1000;
constexpr uint32_t kDxSampAddressW = 0x1001;

enum : uint32_t { kBlendUnset = 0, kBlendOpaque = 1, kBlendAlpha = 2, kBlendAlphaTest = 3, kBlendAlphaAndTest = 4 };
enum : uint32_t { kBlendFuncUnset = 0, kBlendFuncAlpha = 1, kBlendFuncAdditive = 2 };
enum : uint32_t { kDepthUnset = 0, kDepthOff = 1, kDepthTestWrite = 2, kDepthTestOnly = 3, kDepthWriteOnly = 4 };

struct CGeRenderStage {
    uint32_t wrapBits = 0;   // bit 0 U, bit 1 V, bit 2 W wrap; a clear bit clamps
    uint32_t magFilter = 0;  // 1 point, 2 linear, 3 anisotropic; others: the default
    uint32_t minFilter = 0;
    uint32_t mipFilter = 0;   // 0 default, 2 point, 3 linear, other nonzero none
    uint32_t colourMode = 0;  // 0 nothing, 1 vertex colour, 2 texture, 3 modulate, 4 blend by alpha
    CGeString textureName;    // used only while textureId is 0
    uint32_t textureId = 0;
    GeTextureRecord* texture = nullptr;
    int32_t texCoordIndex = -1;  // -1 keeps the stage's default
    CGMatrix textureMatrix;
    uint32_t textureTransform = 0;
};

class CGeRenderProperties {
public:
    CGeRenderStage stages[kGeRenderStages];
    uint32_t stageCount = 1;
    uint32_t texCoordDimension = 2;  // 1 to 4; others turn the texture transform off
    float specularPower = 0;
    uint8_t ambient[4] = {0, 0, 0, 255};  // red, green, blue, alpha
    uint8_t diffuse[4] = {255, 255, 255, 255};
    uint8_t specular[4] = {0, 0, 0, 255};
    uint8_t emissive[4] = {0, 0, 0, 255};
    uint8_t useMaterial = 0;
    uint32_t blendMode = kBlendUnset;
    uint32_t blendFunction = kBlendFuncUnset;
    uint32_t lightingMode = 0;  // 1 on, 2 off
    uint32_t fillMode = 0;      // 1 solid, 2 wire frame, 3 points
    uint32_t depthMode = kDepthUnset;
    float alphaReference = 0;  // 0 to 1; negative means 255
    float depthBias = 0;
    uint32_t shaderId = 0;  // 0: fixed function
    uint32_t techniqueId = 0;
    float mapAmounts[kGeMapAmounts] = {};
    float mapValues[kGeMapAmounts] = {};

    CGeRenderProperties() = default;
    CGeRenderProperties(const CGeRenderProperties&) = delete;
    CGeRenderProperties& operator=(const CGeRenderProperties&) = delete;
    virtual ~CGeRenderProperties() = default;
    // Clears the mode words (blend mode to technique id) and both tables; returns 0.
    virtual int32_t Reset();
    virtual void Build() {}
    virtual void Apply() {}
    virtual void Finish() {}
};

class CDxRenderProperties : public CGeRenderProperties {
public:
    CGePairArray renderStateList{kDxStateListGrow};
    CGePairArray stageLists[kGeRenderStages];
    CGePairArray samplerLists[kGeRenderStages];
    uint32_t heldTextureIds[kGeRenderStages] = {};

    CDxRenderProperties();
    ~CDxRenderProperties() override;
    // Rebuilds the stage, sampler and render-state lists; run after the description changed.
    void Build() override;
    // Makes the device draw with this material, or hands it to its shader. Does not rebuild.
    void Apply() override;
    // Ends the current shader pass.
    void Finish() override;

    void BuildStageLists();
    void BuildRenderStateList();
};

// Texture matrices the shaders read (identity at start) and the material last applied.
extern CGMatrix g_DxTextureMatrices[kGeRenderStages];
extern plat::Material g_DxMaterial;
