// Effect shaders: a shader object wraps one effect of the graphics layer, finds the
// parameters it knows by their semantics, chooses a technique by an integer id, feeds
// transforms, eye, light, texture-transform, time and map-amount values to it whenever it
// begins, and reloads itself when its file changes (it watches the file it loaded through
// its file-change base; owners learn of the change when they next begin or poll).
//
// Effect files are the layer's effect text. The declarations in front of the shader text
// also describe the effect to the engine (the layer reads only the first two words after
// #param and #texture, so the rest of a line is the engine's):
//   #param <name> <register> <scalar|vector|matrix|object|struct> [<semantic>]
//   #texture <name> <stage> [<semantic>]               (an object parameter)
//   #technique <name> [<type>]                          (its integer id; one pass, "Pass0")
//   #requires vs_<major>_<minor> ps_<major>_<minor>     (shader models of the techniques after it)
// A technique is valid on a device whose caps reach its shader models.
// A matrix parameter fills four registers with its rows; arrays fill consecutive
// registers. Techniques share the effect's one program. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ge_file_change.h"
#include "engine/ge_string.h"

namespace plat {
class GfxEffect;
}
class CGeRenderProperties;
struct GeTextureRecord;

constexpr uint32_t kShaderTextureSlots = 8;       // texture parameters "TEXTURE1".."TEXTURE8"
constexpr uint32_t kShaderTextureTransforms = 5;  // "TS_TEXTURE0".."TS_TEXTURE4"
constexpr uint32_t kShaderOmniLights = 4;         // vectors of each omni-light array
constexpr uint32_t kShaderLayerEnables = 7;       // floats of the layer-enable array
constexpr uint32_t kShaderMapAmounts = 5;         // map amounts sent to a shader
constexpr uint32_t kShaderWatchValue = 1;         // user value of a shader's file watch
constexpr uint32_t kShaderIndoorLighting = 11;    // the indoor-lighting shader's id

// Effect parameter classes, as a file declares them.
enum ShaderParamClass : uint8_t { kParamScalar, kParamVector, kParamMatrix, kParamObject, kParamStruct };

struct ShaderParamDesc {
    std::string name;
    std::string semantic;  // empty: none
    ShaderParamClass cls = kParamScalar;
    int32_t reg = 0;
};
struct ShaderTechniqueDesc {
    std::string name;
    bool hasType = false;
    int32_t type = 0;          // the technique's integer annotation
    uint32_t vertexModel = 0;  // major << 8 | minor; 0: none needed
    uint32_t pixelModel = 0;
};
// The engine's view of an effect: what its description record and its parameter and
// technique descriptions report. Handles are index + 1; 0 is "none".
struct ShaderEffectDesc {
    std::string creator;
    std::vector<ShaderParamDesc> parameters;
    std::vector<ShaderTechniqueDesc> techniques;
    uint32_t functions = 0;
};
// Reads the declarations of an effect text. False with the reason for a malformed one.
bool ShaderEffect_Describe(const std::string& text, ShaderEffectDesc* out, std::string* error);

class CGeShaderBase : public CFileChangeNotify {
public:
    CGeString name;
    uint8_t active = 0;
    uint32_t techniqueId = 1;
    plat::GfxEffect* effect = nullptr;

    CGeShaderBase() = default;
    ~CGeShaderBase() override = default;

    // Compiled effect data carried by the program, or null (then the file is read).
    virtual const uint8_t* GetEmbeddedEffect(uint32_t* size) {
        *size = 0;
        return nullptr;
    }
    virtual const char* GetFileName() = 0;
    virtual bool LoadFile(const char* fileName) = 0;
    virtual void Begin(CGeRenderProperties* properties) = 0;
    // Reloads when the watched file changed; true when an effect exists.
    virtual bool Poll();
    virtual void End() = 0;
    virtual void BeginPass(uint32_t pass, CGeRenderProperties* properties) = 0;
    virtual void EndPass() = 0;
    virtual void Release() = 0;
    virtual void SetTexture(uint32_t slot, GeTextureRecord* record) = 0;
    virtual void SetTransforms(CGeRenderProperties* properties) = 0;
};

class CDxShaderBase : public CGeShaderBase {
public:
    ShaderEffectDesc description;
    std::map<int32_t, uint32_t> techniqueMap;       // technique id -> technique handle
    uint32_t currentTechnique = 0;                  // the handle SetTechnique chose
    std::string textureSlots[kShaderTextureSlots];  // parameter names; empty: no parameter

    ~CDxShaderBase() override;
    // Embedded data when the class has it, else the file's text; the file is watched so
    // that a later change reloads it.
    bool LoadFile(const char* fileName) override;
    void SetTexture(uint32_t slot, GeTextureRecord* record) override;
    void SetTransforms(CGeRenderProperties*) override {}
    virtual void SetLightParameters(CGeRenderProperties*) {}
    // Binds the handles this class knows; returns the parameter count.
    virtual uint32_t BindParameters() = 0;
    virtual bool CompileText(const char* text);
    virtual bool CompileData(const void* data, uint32_t size);

    void BindTextureSlots();
    // True when `handle` names a technique the engine context's device can run.
    bool TechniqueValid(uint32_t handle) const;
    // The first valid technique from index `from` on; 0 when none is.
    uint32_t FindNextValidTechnique(uint32_t from) const;
    // Sets a parameter's floats (nothing for handle 0).
    void SetParam(uint32_t handle, const float* values, uint32_t floats);
};

class CDxVertexShaderBase : public CDxShaderBase {
public:
    uint32_t hWorld = 0, hWorldInverse = 0, hView = 0, hProjection = 0, hWorldView = 0, hViewProjection = 0,
             hWorldViewProjection = 0;
    uint32_t hTime = 0, hEyePosition = 0;
    uint32_t hTextureTransforms[kShaderTextureTransforms] = {};
    uint32_t hOmniPositions = 0, hOmniColours = 0, hOmniRanges = 0;
    uint32_t hLayerEnables = 0, hMapAmounts = 0, hAmbient = 0;

    void Begin(CGeRenderProperties* properties) override;
    void End() override;
    void BeginPass(uint32_t pass, CGeRenderProperties* properties) override;
    void EndPass() override;
    void SetTransforms(CGeRenderProperties* properties) override;
    void SetLightParameters(CGeRenderProperties* properties) override;
    uint32_t BindParameters() override;

protected:
    void ClearHandles();
};

// The indoor-lighting shader ("IndoorLighting", id 11).
class CDxIndoorLightingVS : public CDxVertexShaderBase {
public:
    ~CDxIndoorLightingVS() override;
    const char* GetFileName() override { return "./shaders/indoor_lighting_shader.fx"; }
    void Release() override;
};

// A new shader of class `id`, named and loaded; null for an id no class answers.
CGeShaderBase* ShaderFactory_Create(uint32_t id);
// Tests: makes ShaderFactory_Create call `factory` instead (null restores the real one).
void ShaderFactory_SetOverrideForTest(CGeShaderBase* (*factory)(uint32_t id));

// Constants the vertex shaders send.
extern const float g_ShaderLayerEnables[kShaderLayerEnables];
extern const float g_ShaderAmbientValue[4];
extern bool g_ShaderReadBackTransforms;  // transforms from the device (else the context)
