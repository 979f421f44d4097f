/*
 * Loads shader effects from text, reads their declarations, and feeds them matrices, lights and
 * times while they draw. ShaderEffect_Describe parses the header lines into parameters and
 * techniques, and BindParameters turns their semantics into handles, which are list positions plus
 * one, with 0 for absent. A draw goes through Begin, BeginPass, EndPass and End in that order,
 * with the active flag telling the later calls whether an effect is running. Transforms and time
 * are set in Begin, lights and map amounts at each pass. Begin also polls the source file, so an
 * edited effect is reloaded between draws.
 */
#include "engine/dx_shader.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/dx_error_text.h"
#include "engine/dx_render_properties.h"
#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "engine/ge_log.h"
#include "engine/gx_light_library.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"

const float g_ShaderLayerEnables[kShaderLayerEnables] = {1, 1, 1, 1, 1, 1, 1};
const float g_ShaderAmbientValue[4] = {1.0f, 1.0f, 1.0f, 0.1f};
// While true, SetTransforms takes its matrices from the device; when false it uses those in the
// engine context.
bool g_ShaderReadBackTransforms = true;

namespace {

constexpr float kFarAway = 1.7014117e38f;   // positions of the unused omni lights
constexpr float kMaxRange = 3.4028235e38f;  // ranges of the unused omni lights
constexpr float kRangeEpsilon = 1.1920929e-7f;

// When set, it replaces ShaderFactory_Create for every id, including the one that function knows
// itself.
CGeShaderBase* (*g_FactoryOverride)(uint32_t) = nullptr;

bool ParseClass(const std::string& word, ShaderParamClass* cls) {
    // The order must match ShaderParamClass, because the position found is cast straight to it.
    static const char* const kNames[] = {"scalar", "vector", "matrix", "object", "struct"};
    for (int i = 0; i < 5; ++i) {
        if (strcasecmp(word.c_str(), kNames[i]) == 0) {
            *cls = static_cast<ShaderParamClass>(i);
            return true;
        }
    }
    return false;
}

bool SemanticIs(const ShaderParamDesc& p, const char* semantic) {
    // A parameter without a semantic matches nothing, and letter case is ignored: "World" and
    // "world" are the same.
    return !p.semantic.empty() && strcasecmp(p.semantic.c_str(), semantic) == 0;
}

void ToFloats(const CGMatrix& m, float out[16]) { std::memcpy(out, m.m, sizeof(float) * 16); }

// a x b, row vectors (a first).
CGMatrix Product(const CGMatrix& a, const CGMatrix& b) {
    // Multiply works in place on its argument, so a copy of a is passed and the caller's matrix
    // stays as it was.
    CGMatrix out = a;
    b.Multiply(&out);
    return out;
}

// The inverse of m when m has one.
bool InverseOf(const CGMatrix& m, CGMatrix* out) {
    *out = m;
    out->Inverse();
    // Whether the inversion worked is tested by its result: m times the inverse must be the
    // identity to within 0.001 in each cell. On false, *out holds a matrix that must not be used.
    const CGMatrix check = Product(m, *out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(check.m[r][c] - (r == c ? 1.0f : 0.0f)) > 1e-3f) return false;
    return true;
}

// v expressed along the first three rows of w.
void InAxes(const CGMatrix& w, const float v[3], float out[4]) {
    // A dot product with each row. When the rows are perpendicular unit vectors, this undoes the
    // rotation of w without inverting it.
    for (int r = 0; r < 3; ++r) out[r] = v[0] * w.m[r][0] + v[1] * w.m[r][1] + v[2] * w.m[r][2];
    out[3] = 1.0f;
}

}  // namespace

// ---------------------------------------------------------------- effect description

bool ShaderEffect_Describe(const std::string& text, ShaderEffectDesc* out, std::string* error) {
    // Filled locally and moved to the caller only at the end, so a failed parse leaves *out
    // untouched.
    ShaderEffectDesc desc;
    desc.creator = "vornak effect text";
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    uint32_t vertexModel = 0, pixelModel = 0;  // of the techniques that follow
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "#vertex" || word == "#pixel") {
            ++desc.functions;
            continue;
        }
        // The first #vertex or #pixel line ends the declarations: from there on, only further
        // function lines are counted and a later #param is ignored.
        if (desc.functions) continue;  // shader text
        if (word == "#param" || word == "#texture") {
            ShaderParamDesc p;
            if (!(words >> p.name >> p.reg)) return fail("bad declaration");
            if (word == "#texture") {
                p.cls = kParamObject;
                // The semantic is optional; when the line ends early, it stays empty and the
                // texture is bound to no slot.
                words >> p.semantic;
            } else {
                std::string cls;
                if (!(words >> cls) || !ParseClass(cls, &p.cls)) return fail("parameter " + p.name + " has no class");
                words >> p.semantic;
            }
            desc.parameters.push_back(p);
        } else if (word == "#requires") {
            // Each #requires line replaces the earlier one completely. A line with only a vs_
            // model puts the pixel model back to 0, which any device meets.
            vertexModel = pixelModel = 0;
            std::string model;
            while (words >> model) {
                uint32_t* target = model.rfind("vs_", 0) == 0   ? &vertexModel
                                   : model.rfind("ps_", 0) == 0 ? &pixelModel
                                                                : nullptr;
                unsigned major = 0, minor = 0;
                char tail = 0;
                // Exactly two conversions must succeed; the extra character catches trailing text.
                // "vs_2_0" becomes 0x200 and "ps_1_4" becomes 0x104, while "vs_2_0a" converts
                // three fields and fails.
                if (!target || std::sscanf(model.c_str() + 3, "%u_%u%c", &major, &minor, &tail) != 2 || major > 9 ||
                    minor > 9)
                    return fail("shader model " + model);
                *target = major << 8 | minor;
            }
        } else if (word == "#technique") {
            ShaderTechniqueDesc t;
            t.vertexModel = vertexModel;
            t.pixelModel = pixelModel;
            if (!(words >> t.name)) return fail("technique without a name");
            std::string type;
            if (words >> type) {
                char* end = nullptr;
                const long value = std::strtol(type.c_str(), &end, 10);
                // The whole word has to be a number, and the range test keeps the cast to 32 bits
                // from changing it.
                if (*end || value < INT32_MIN || value > INT32_MAX) return fail("technique type " + type);
                t.hasType = true;
                t.type = static_cast<int32_t>(value);
            }
            desc.techniques.push_back(t);
        }
    }
    // Guarantees at least one technique, so a text without any can still be selected through
    // handle 1. Its models are 0.
    if (desc.techniques.empty()) desc.techniques.push_back({"Default", false, 0});
    *out = std::move(desc);
    return true;
}

// ---------------------------------------------------------------- CGeShaderBase

bool CGeShaderBase::Poll() {
    // The running effect is ended before the reload, because LoadFile deletes it and builds
    // another.
    if (WasChanged(GetFileName(), kShaderWatchValue, true)) {
        End();
        LoadFile(GetFileName());
    }
    return effect != nullptr;
}

// ---------------------------------------------------------------- CDxShaderBase

CDxShaderBase::~CDxShaderBase() {
    // Derived classes may have released the effect already and set it to null, in which case the
    // delete does nothing.
    delete effect;
    effect = nullptr;
    techniqueMap.clear();
}

bool CDxShaderBase::LoadFile(const char* fileName) {
    uint32_t size = 0;
    // Embedded text takes precedence over the file, which is then neither read nor watched.
    if (const uint8_t* data = GetEmbeddedEffect(&size)) return CompileData(data, size);
    std::vector<unsigned char> bytes;
    if (!fileName || !plat::ReadWholeFile(fileName, &bytes)) {
        g_GeLog.Printf("ERROR: Unable to find shader file (%s)", fileName ? fileName : "");
        return false;
    }
    WatchFile(fileName, kShaderWatchValue);  // a damaged file is watched too, so a fix reloads
    return CompileData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool CDxShaderBase::CompileText(const char* text) {
    if (!text) return false;
    return CompileData(text, static_cast<uint32_t>(std::strlen(text)));
}

bool CDxShaderBase::CompileData(const void* data, uint32_t size) {
    if (!data) return false;
    // From here the old effect is gone, even if the new text fails to compile. Only null data
    // returns early enough to keep it.
    Release();
    const std::string text(static_cast<const char*>(data), size);
    std::string message;
    ShaderEffectDesc desc;
    plat::GfxDevice* device = g_GeEngineContext ? g_GeEngineContext->device : nullptr;
    plat::GfxEffect* made = nullptr;
    plat::Result result = plat::GFXERR_INVALIDCALL;
    // Without a device nothing is created and no message is written, so the failure is reported
    // below through the preset result code.
    if (ShaderEffect_Describe(text, &desc, &message) && device)
        result = plat::Gfx_CreateEffectFromText(device, text, &made, &message);
    // Any message counts as a failure, even when an effect was created along with it; that effect
    // is deleted here.
    if (!message.empty()) {
        g_GeLog.Printf("ERROR: Shader(%s) - Compile Error:\n%s", name.Text(), message.c_str());
        delete made;
        Release();
        return false;
    }
    if (!made) {
        g_GeLog.Printf("ERROR: VS(%s) unable to compile effect error(%s)", name.Text(), DxErrorText(result));
        return false;
    }
    effect = made;
    description = std::move(desc);
    // Has to follow the move above, since the handles are positions in description.parameters.
    BindParameters();
    techniqueMap.clear();
    // Entry 0 is the fallback that Begin uses for an unknown id. Typed techniques are stored under
    // their type: one of type 7 in second place gives techniqueMap[7] = 2.
    techniqueMap[0] = FindNextValidTechnique(0);
    for (uint32_t i = 0; i < description.techniques.size(); ++i)
        if (description.techniques[i].hasType) techniqueMap[description.techniques[i].type] = i + 1;
    return true;
}

bool CDxShaderBase::TechniqueValid(uint32_t handle) const {
    if (handle == 0 || handle > description.techniques.size()) return false;
    const ShaderTechniqueDesc& t = description.techniques[handle - 1];
    const plat::GfxDevice* device = g_GeEngineContext ? g_GeEngineContext->device : nullptr;
    if (!device) return false;
    // Versions are compared as major times 256 plus minor, so 0x200 satisfies a technique asking
    // for 0x104. Without a device, no technique is valid.
    return device->caps.vertexShaderVersion >= t.vertexModel && device->caps.pixelShaderVersion >= t.pixelModel;
}

uint32_t CDxShaderBase::FindNextValidTechnique(uint32_t from) const {
    // Starts at a zero-based index but returns a one-based handle, so passing a returned handle
    // back in continues with the technique after it.
    for (uint32_t i = from; i < description.techniques.size(); ++i)
        if (TechniqueValid(i + 1)) return i + 1;
    return 0;
}

void CDxShaderBase::BindTextureSlots() {
    // Names from the previous effect must go first, or a slot the new one lacks would still point
    // at an old parameter.
    for (std::string& slot : textureSlots) slot.clear();
    for (const ShaderParamDesc& p : description.parameters) {
        if (p.cls != kParamObject && p.cls != kParamStruct) continue;
        if (p.semantic.size() < 7 || strncasecmp(p.semantic.c_str(), "texture", 7) != 0) continue;
        const char* digits = p.semantic.c_str() + 7;
        if (!*digits) continue;
        // The slot number counts from 1: "texture3" fills textureSlots[2]. A bare "texture",
        // "texture0" or "texture2x" is skipped, and if two parameters claim one slot, the later
        // wins.
        char* end = nullptr;
        const long n = std::strtol(digits, &end, 10);
        if (*end || n < 1 || n > static_cast<long>(kShaderTextureSlots)) continue;
        textureSlots[n - 1] = p.name;
    }
}

void CDxShaderBase::SetParam(uint32_t handle, const float* values, uint32_t floats) {
    // Handle 0 is quietly ignored, so callers can set a value without asking whether the effect
    // declares it.
    if (!effect || handle == 0 || handle > description.parameters.size()) return;
    // The effect takes a size in bytes: 16 floats are passed as 64.
    effect->SetValue(description.parameters[handle - 1].name.c_str(), values, floats * 4);
}

void CDxShaderBase::SetTexture(uint32_t slot, GeTextureRecord* record) {
    // An empty slot name means the effect has no such texture; that is normal and is not logged.
    if (slot >= kShaderTextureSlots || !record || !effect || textureSlots[slot].empty()) return;
    if (!effect->SetTexture(textureSlots[slot].c_str(), record->texture))
        g_GeLog.Printf("ERROR: Shader - unable to set texture(%s) rc(%s)", record->name.Text(),
                       DxErrorText(plat::GFXERR_INVALIDCALL));
}

// ---------------------------------------------------------------- CDxVertexShaderBase

void CDxVertexShaderBase::ClearHandles() {
    hWorld = hWorldInverse = hView = hProjection = hWorldView = hViewProjection = hWorldViewProjection = 0;
    hTime = hEyePosition = 0;
    for (uint32_t& h : hTextureTransforms) h = 0;
    hOmniPositions = hOmniColours = hOmniRanges = 0;
    hLayerEnables = hMapAmounts = hAmbient = 0;
}

uint32_t CDxVertexShaderBase::BindParameters() {
    // Slots and handles are both rebuilt from the current description, so no handle survives from
    // an earlier effect with other positions.
    BindTextureSlots();
    ClearHandles();
    struct Binding {
        ShaderParamClass cls;
        const char* semantic;
        uint32_t* handle;
    };
    // A new semantic needs a row here, a handle member and its reset in ClearHandles. The class
    // has to match as well: a vector named "time" is not bound.
    const Binding bindings[] = {
        {kParamMatrix, "world", &hWorld},
        {kParamMatrix, "worldi", &hWorldInverse},
        {kParamMatrix, "view", &hView},
        {kParamMatrix, "projection", &hProjection},
        {kParamMatrix, "worldview", &hWorldView},
        {kParamMatrix, "viewprojection", &hViewProjection},
        {kParamMatrix, "worldviewprojection", &hWorldViewProjection},
        {kParamMatrix, "TS_TEXTURE0", &hTextureTransforms[0]},
        {kParamMatrix, "TS_TEXTURE1", &hTextureTransforms[1]},
        {kParamMatrix, "TS_TEXTURE2", &hTextureTransforms[2]},
        {kParamMatrix, "TS_TEXTURE3", &hTextureTransforms[3]},
        {kParamMatrix, "TS_TEXTURE4", &hTextureTransforms[4]},
        {kParamScalar, "time", &hTime},
        {kParamScalar, "LAYER_ENABLE_ARRAY", &hLayerEnables},
        {kParamScalar, "MAP_AMOUNTS", &hMapAmounts},
        {kParamVector, "EYEPOSITION", &hEyePosition},
        {kParamVector, "OMNI_LIGHT_POS_ARRAY", &hOmniPositions},
        {kParamVector, "OMNI_LIGHT_COLOR_ARRAY", &hOmniColours},
        {kParamVector, "OMNI_LIGHT_RANGE_ARRAY", &hOmniRanges},
        {kParamVector, "AMBVALUE", &hAmbient},
    };
    for (uint32_t i = 0; i < description.parameters.size(); ++i) {
        const ShaderParamDesc& p = description.parameters[i];
        if (p.semantic.empty()) continue;
        // The search does not stop at the first match, and when two parameters share a semantic,
        // the last one keeps the handle.
        for (const Binding& b : bindings)
            if (b.cls == p.cls && SemanticIs(p, b.semantic)) *b.handle = i + 1;
    }
    return static_cast<uint32_t>(description.parameters.size());
}

void CDxVertexShaderBase::SetTransforms(CGeRenderProperties*) {
    if (!effect || !g_GeEngineContext) return;
    CGeEngineContext* context = g_GeEngineContext;
    // The context's matrices are the starting values and remain in use when there is no device to
    // read from.
    CGMatrix w = context->world, v = context->view, p = context->projection;
    if (g_ShaderReadBackTransforms && context->device) {
        plat::Matrix4 m;
        context->device->GetTransform(plat::TS_WORLD, &m);
        std::memcpy(w.m, m.m, sizeof m.m);
        context->device->GetTransform(plat::TS_VIEW, &m);
        std::memcpy(v.m, m.m, sizeof m.m);
        context->device->GetTransform(plat::TS_PROJECTION, &m);
        std::memcpy(p.m, m.m, sizeof m.m);
    }
    float f[16];
    auto set = [&](uint32_t handle, const CGMatrix& m) {
        if (!handle) return;
        ToFloats(m, f);
        SetParam(handle, f, 16);
    };
    set(hWorld, w);
    CGMatrix inverse;
    // A world matrix without an inverse sends nothing, so the parameter keeps its last value
    // instead of receiving a meaningless one.
    if (hWorldInverse && InverseOf(w, &inverse)) set(hWorldInverse, inverse);
    set(hView, v);
    set(hProjection, p);
    set(hWorldView, Product(w, v));
    set(hViewProjection, Product(v, p));
    set(hWorldViewProjection, Product(Product(w, v), p));
    SetParam(hAmbient, g_ShaderAmbientValue, 4);
}

void CDxVertexShaderBase::SetLightParameters(CGeRenderProperties* properties) {
    if (!effect) return;
    for (uint32_t k = 0; k < kShaderTextureTransforms; ++k) {
        // Unbound texture transforms are skipped before the matrix is copied.
        if (!hTextureTransforms[k]) continue;
        float f[16];
        ToFloats(g_DxTextureMatrices[k], f);
        SetParam(hTextureTransforms[k], f, 16);
    }
    if (g_GeEngineContext) {
        const CGMatrix& w = g_GeEngineContext->world;
        const float* eye = g_GeEngineContext->eye;
        // Removing the world translation and then projecting on the world axes puts the eye in
        // object space. With an unrotated world at (10, 0, 0), an eye at (12, 0, 5) becomes (2, 0,
        // 5).
        const float e[3] = {eye[0] - w.m[3][0], eye[1] - w.m[3][1], eye[2] - w.m[3][2]};
        float local[4];
        InAxes(w, e, local);
        SetParam(hEyePosition, local, 4);
        TLightLibrary* lights = TLightLibrary::Instance();
        // The count is tested first because the first node's light is used without a null check.
        // Only that light is passed on; with no lights, the parameters keep their last values.
        if (lights->count >= 1) {
            const CGxLight* light = lights->sentinel->next->reference.object;
            float positions[kShaderOmniLights][4];
            float colours[kShaderOmniLights][4] = {};
            const float offset[3] = {light->position[0] - w.m[3][0], light->position[1] - w.m[3][1],
                                     light->position[2] - w.m[3][2]};
            InAxes(w, offset, positions[0]);
            // The other places get a huge distance and, from the initializer, a black colour, so a
            // shader that loops over all of them adds nothing for these.
            for (uint32_t i = 1; i < kShaderOmniLights; ++i) {
                positions[i][0] = positions[i][1] = positions[i][2] = kFarAway;
                positions[i][3] = 1.0f;
            }
            colours[0][0] = light->colour[0];
            colours[0][1] = light->colour[1];
            colours[0][2] = light->colour[2];
            colours[0][3] = 1.0f;
            // The shader receives one over the squared range: a range of 10 gives 0.01. A range
            // near zero takes the maximum instead, which avoids dividing by zero.
            const float range = light->range > kRangeEpsilon ? 1.0f / (light->range * light->range) : kMaxRange;
            const float ranges[4] = {range, kMaxRange, kMaxRange, kMaxRange};
            SetParam(hOmniPositions, &positions[0][0], 16);
            SetParam(hOmniColours, &colours[0][0], 16);
            SetParam(hOmniRanges, ranges, 4);
        }
    }
    if (hMapAmounts && properties) {
        const float* a = properties->mapAmounts;
        // Picks entries of the material's table in the order the shader expects; entry 16 fills
        // the last two places. The indices must stay below kGeMapAmounts.
        const float amounts[kShaderMapAmounts] = {a[1], a[17], a[5], a[16], a[16]};
        SetParam(hMapAmounts, amounts, kShaderMapAmounts);
    }
}

void CDxVertexShaderBase::Begin(CGeRenderProperties* properties) {
    if (!Poll()) return;
    // Closes a pass that the previous draw may have left open, while active still describes that
    // draw.
    EndPass();
    if (WasChanged(GetFileName(), kShaderWatchValue, true)) {
        End();
        LoadFile(GetFileName());
    }
    active = effect != nullptr;
    if (!effect) return;
    SetTransforms(properties);
    if (hTime && g_GeEngineContext) {
        // The context's time is scaled by a thousandth: 2500 becomes 2.5 seconds.
        const float seconds = static_cast<float>(g_GeEngineContext->time) * 0.001f;
        SetParam(hTime, &seconds, 1);
    }
    auto found = techniqueMap.find(static_cast<int32_t>(techniqueId));
    // An id without a technique of that type uses entry 0, which is 0 itself when the device can
    // run none.
    currentTechnique = found != techniqueMap.end() ? found->second : techniqueMap[0];
    // A technique this card cannot run gives way to the first one it can; with none, the
    // effect is not begun and its passes draw nothing.
    if (!TechniqueValid(currentTechnique)) currentTechnique = techniqueMap[0];
    SetParam(hLayerEnables, g_ShaderLayerEnables, kShaderLayerEnables);
    uint32_t passes = 0;
    const plat::Result rc = currentTechnique ? effect->Begin(&passes) : plat::GFXERR_INVALIDCALL;
    if (plat::Gfx_Failed(rc)) {
        g_GeLog.Printf("ERROR: VS(%s): unable to being effect rc(%s)", name.Text(), DxErrorText(rc));
        // Clearing active turns BeginPass, EndPass and End into no-ops, so the caller can go on
        // with the usual sequence after a failed start.
        active = 0;
    }
}

void CDxVertexShaderBase::BeginPass(uint32_t pass, CGeRenderProperties* properties) {
    if (!effect || !active) return;
    // Sent for each pass, since the texture matrices, light and map amounts belong to the material
    // being drawn and may change after Begin.
    SetLightParameters(properties);
    const plat::Result rc = effect->BeginPass(pass);
    if (plat::Gfx_Failed(rc))
        g_GeLog.Printf("ERROR: VS(%s): unable to activate pass %d, rc(%s)", name.Text(), static_cast<int>(pass),
                       DxErrorText(rc));
}

void CDxVertexShaderBase::EndPass() {
    // active stays set, so another pass can follow; only End finishes the effect.
    if (effect && active) effect->EndPass();
}

void CDxVertexShaderBase::End() {
    if (effect && active) effect->End();
    active = 0;
}

// ---------------------------------------------------------------- CDxIndoorLightingVS

CDxIndoorLightingVS::~CDxIndoorLightingVS() { CDxIndoorLightingVS::Release(); }

// CompileData calls this before each new effect as well as the destructor at the end. Repeating it
// is harmless, because the effect pointer is null after the first call.
void CDxIndoorLightingVS::Release() {
    // Must precede the delete, which would otherwise destroy an effect that is still running.
    if (effect && active) effect->End();  // the device gets its own shaders back
    active = 0;
    delete effect;
    effect = nullptr;
    ClearHandles();
}

// ---------------------------------------------------------------- factory

CGeShaderBase* ShaderFactory_Create(uint32_t id) {
    if (g_FactoryOverride) return g_FactoryOverride(id);
    // An unknown id returns null, so callers have to test the result.
    if (id != kShaderIndoorLighting) return nullptr;
    auto* shader = new CDxIndoorLightingVS();
    // The name is set before loading because compile errors print it.
    shader->name.Assign("IndoorLighting");
    // The result is not checked: a shader without an effect is still returned, and its Begin does
    // nothing until Poll manages to load one. The caller owns the object.
    shader->LoadFile(shader->GetFileName());
    return shader;
}

// Passing null brings back the built-in creation.
void ShaderFactory_SetOverrideForTest(CGeShaderBase* (*factory)(uint32_t id)) { g_FactoryOverride = factory; }
