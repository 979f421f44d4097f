// The device's state storage, resource creation and draw validation shared by the GL
// backend and the recording twin.
#include <algorithm>
#include <cstring>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_local.h"

namespace plat {

// The back buffer belongs to the device and is never passed to Register(), so it does not count as
// a default-pool resource when Reset() checks for live ones. InitStateDefaults() reads params,
// which the initializer list has already filled.
GfxDevice::GfxDevice(const Caps& c, const PresentParams& p) : caps(c), params(p) {
    backBuffer = new GfxSurface(this, POOL_DEFAULT, GfxSurface::BackBuffer, p.backBufferWidth, p.backBufferHeight,
                                FMT_X8R8G8B8);
    InitStateDefaults();
}

GfxDevice::~GfxDevice() {
    // Registered resources can outlive the device. Clearing their pointer lets a later Release()
    // delete them without calling back into a dead object.
    for (GfxResource* r : m_resources) r->m_device = nullptr;
    delete backBuffer;
    delete cursorImage;
    if (Gfx_CurrentDevice() == this) Gfx_SetCurrentDevice(nullptr);
}

uint32_t GfxDevice::Release() {
    if (m_refs == 0) return 0;
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Shared by the constructor and Reset(). It depends on params being up to date, because depth
// testing and the viewport are taken from them. Bindings are dropped without releasing anything,
// as the device holds no references to what is bound.
void GfxDevice::InitStateDefaults() {
    std::fill(std::begin(rs), std::end(rs), 0u);
    // Depth testing starts on just when the device was asked to create a depth buffer.
    rs[RS_ZENABLE] = params.autoDepthStencil ? ZB_TRUE : ZB_FALSE;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Float-valued states share the uint32_t array, so they are stored as their bit patterns
    // rather than converted to integers.
    rs[RS_FOGEND] = Gfx_FloatBits(1.0f);
    rs[RS_FOGDENSITY] = Gfx_FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_CCW_STENCILFAIL] = rs[RS_CCW_STENCILZFAIL] = rs[RS_CCW_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_STENCILFUNC] = rs[RS_CCW_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    rs[RS_POINTSIZE] = rs[RS_POINTSIZE_MIN] = Gfx_FloatBits(1.0f);
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_BLENDOP] = BLENDOP_ADD;
    for (int s = 0; s < kGfxStages; ++s) {
        std::fill(std::begin(tss[s]), std::end(tss[s]), 0u);
        // Stage 0 multiplies the texture by the current colour and takes alpha from the texture.
        // The later stages start disabled, so a single texture works with no stage setup.
        tss[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        tss[s][TSS_COLORARG1] = TA_TEXTURE;
        tss[s][TSS_COLORARG2] = TA_CURRENT;
        tss[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        tss[s][TSS_ALPHAARG1] = TA_TEXTURE;
        tss[s][TSS_ALPHAARG2] = TA_CURRENT;
        // Each stage reads the coordinate set with its own number until told otherwise.
        tss[s][TSS_TEXCOORDINDEX] = static_cast<uint32_t>(s);
        samp[s][SAMP_ADDRESSU] = samp[s][SAMP_ADDRESSV] = TADDRESS_WRAP;
        samp[s][SAMP_MAGFILTER] = samp[s][SAMP_MINFILTER] = TEXF_POINT;
        samp[s][SAMP_MIPFILTER] = TEXF_NONE;
        samp[s][SAMP_MAXANISOTROPY] = 1;
        textures[s] = nullptr;
    }
    for (auto& t : transforms) t = Matrix4{};
    material = Material{};
    for (int i = 0; i < kGfxMaxLights; ++i) {
        lights[i] = Light{};
        lights[i].type = LIGHT_DIRECTIONAL;
        lights[i].diffuse = {1, 1, 1, 0};
        lights[i].direction = {0, 0, 1};
        lightOn[i] = false;
    }
    fvf = 0;
    decl = nullptr;
    streamVB = nullptr;
    indexBuffer = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    renderTarget = nullptr;
    // Covers the whole back buffer with the full 0 to 1 depth range.
    viewport = Viewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1};
}

// Lists the resource for the destructor and counts default-pool ones for Reset(). Texture levels
// and layers are not registered themselves; their texture stands for them.
void GfxDevice::Register(GfxResource* r) {
    m_resources.push_back(r);
    if (r->pool() == POOL_DEFAULT) ++m_defaultPool;
}

// Removes the resource and clears each binding that still points to it, since bindings are plain
// pointers and would dangle. It must run before the resource is deleted, as GfxResource::Release()
// does. An unregistered resource returns early, leaving the count alone.
void GfxDevice::Unregister(GfxResource* r) {
    auto it = std::find(m_resources.begin(), m_resources.end(), r);
    if (it == m_resources.end()) return;
    m_resources.erase(it);
    if (r->pool() == POOL_DEFAULT) --m_defaultPool;
    for (auto& t : textures)
        if (t == r) t = nullptr;
    if (streamVB == r) streamVB = nullptr;
    if (indexBuffer == r) indexBuffer = nullptr;
    if (decl == r) decl = nullptr;
    if (vertexShader == r) vertexShader = nullptr;
    if (pixelShader == r) pixelShader = nullptr;
    // The bound target is a surface inside a texture, so the match is made on its container. Null
    // puts the back buffer in its place, and the hook reports the switch.
    if (renderTarget && renderTarget->m_container == r) {
        renderTarget = nullptr;
        OnRenderTargetChanged();
    }
}

void GfxDevice::OnSurfaceLocked(GfxSurface*) {}
void GfxDevice::OnSurfaceUnlocked(GfxSurface*) {}
// With nothing to upload here, the pending range is emptied so that the next unlock starts a new
// one.
void GfxDevice::OnBufferUnlocked(GfxBuffer* b) { b->dirtyFrom = b->dirtyTo = 0; }
void GfxDevice::OnResourceDestroyed(GfxResource*) {}
// Returns false without touching the output arguments, so callers must check the result before
// using them.
bool GfxDevice::ReadPresentedFrame(std::vector<uint32_t>*, int*, int*) { return false; }
void GfxDevice::RequestSnap(const std::string&) {}
void GfxDevice::SetDrawing(bool on) { m_drawing = on; }

// ---------------------------------------------------------------- frame

Result GfxDevice::BeginScene() {
    if (inScene) return GFXERR_INVALIDCALL;
    inScene = true;
    return GFX_OK;
}

// The hook runs while inScene is still true, so an override sees the scene as open. Scenes do not
// nest, and an end without a begin is an error.
Result GfxDevice::EndScene() {
    if (!inScene) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    inScene = false;
    return GFX_OK;
}

// A lost device is reported as ready to be reset, and it stays that way until Reset() succeeds.
Result GfxDevice::TestCooperativeLevel() { return lost ? GFXERR_DEVICENOTRESET : GFX_OK; }

// Every default-pool resource must be released first, or the call fails with nothing changed. On
// success the states return to their defaults and textures, buffers and shaders are unbound, so
// callers have to set them up again.
Result GfxDevice::Reset(const PresentParams& p) {
    if (m_defaultPool > 0) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    params = p;
    // If either dimension is zero or negative, both are taken from the current back buffer. This
    // has to come before InitStateDefaults(), which sizes the viewport from params.
    if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0) {
        params.backBufferWidth = backBuffer->width();
        params.backBufferHeight = backBuffer->height();
    }
    // The surface is replaced just when the size differs, so a reset at the same size keeps the
    // existing object and its pixels.
    if (params.backBufferWidth != backBuffer->width() || params.backBufferHeight != backBuffer->height()) {
        delete backBuffer;
        backBuffer = new GfxSurface(this, POOL_DEFAULT, GfxSurface::BackBuffer, params.backBufferWidth,
                                    params.backBufferHeight, FMT_X8R8G8B8);
    }
    InitStateDefaults();
    lost = false;
    inScene = false;
    OnRenderTargetChanged();
    return GFX_OK;
}

// BeforeStateChange() comes before the assignment, here and in the other setters, so that an
// override still sees the old values.
Result GfxDevice::SetViewport(const Viewport& vp) {
    BeforeStateChange();
    viewport = vp;
    return GFX_OK;
}

Result GfxDevice::GetViewport(Viewport* vp) const {
    *vp = viewport;
    return GFX_OK;
}

// A fixed 512 MiB rather than a measurement, so the figure does not fall as textures are created.
uint32_t GfxDevice::GetAvailableTextureMem() const { return 512u * 1024u * 1024u; }

Result GfxDevice::GetDeviceCaps(Caps* out) const {
    *out = caps;
    return GFX_OK;
}

// ---------------------------------------------------------------- states

Result GfxDevice::SetRenderState(RenderState state, uint32_t value) {
    if (state < 0 || state >= RS_COUNT) return GFXERR_INVALIDCALL;
    // Recording comes before the redundancy check, so the log keeps repeated calls that change
    // nothing. The stateChanges counter goes up just for calls that alter a value.
    if (recording) Gfx_Record(std::string("SetRenderState ") + Gfx_RenderStateName(state) + " " + std::to_string(value));
    if (rs[state] == value) return GFX_OK;
    BeforeStateChange();
    rs[state] = value;
    ++m_stats.stateChanges;
    return GFX_OK;
}

Result GfxDevice::GetRenderState(RenderState state, uint32_t* value) const {
    if (state < 0 || state >= RS_COUNT) return GFXERR_INVALIDCALL;
    *value = rs[state];
    return GFX_OK;
}

Result GfxDevice::SetTextureStageState(int stage, TextureStageState state, uint32_t value) {
    if (stage < 0 || state < 0 || state >= TSS_COUNT) return GFXERR_INVALIDCALL;
    if (stage >= kGfxStages) return GFX_OK;  // stages past the combiner's are accepted and unused
    if (recording)
        Gfx_Record("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " + std::to_string(value));
    if (tss[stage][state] == value) return GFX_OK;
    BeforeStateChange();
    tss[stage][state] = value;
    ++m_stats.stateChanges;
    return GFX_OK;
}

// Stricter than the setter: a stage past the last one is an error here, because there is no stored
// value to return.
Result GfxDevice::GetTextureStageState(int stage, TextureStageState state, uint32_t* value) const {
    if (stage < 0 || stage >= kGfxStages || state < 0 || state >= TSS_COUNT) return GFXERR_INVALIDCALL;
    *value = tss[stage][state];
    return GFX_OK;
}

Result GfxDevice::SetSamplerState(int stage, SamplerState state, uint32_t value) {
    if (stage < 0 || state < 0 || state >= SAMP_COUNT) return GFXERR_INVALIDCALL;
    // High stages succeed without being stored or recorded, as with the texture stage states.
    if (stage >= kGfxStages) return GFX_OK;
    if (recording)
        Gfx_Record("SetSamplerState " + std::to_string(stage) + " " + std::to_string(state) + " " + std::to_string(value));
    if (samp[stage][state] == value) return GFX_OK;
    BeforeStateChange();
    samp[stage][state] = value;
    ++m_stats.stateChanges;
    return GFX_OK;
}

Result GfxDevice::GetSamplerState(int stage, SamplerState state, uint32_t* value) const {
    if (stage < 0 || stage >= kGfxStages || state < 0 || state >= SAMP_COUNT) return GFXERR_INVALIDCALL;
    *value = samp[stage][state];
    return GFX_OK;
}

// Stores the bare pointer without adding a reference, so the caller keeps ownership. If the
// texture is destroyed while bound, Unregister() clears the slot.
Result GfxDevice::SetTexture(int stage, GfxTexture* texture) {
    if (stage < 0) return GFXERR_INVALIDCALL;
    if (stage >= kGfxStages) return GFX_OK;
    if (recording) Gfx_Record("SetTexture " + std::to_string(stage) + (texture ? " tex" : " null"));
    if (textures[stage] == texture) return GFX_OK;
    BeforeStateChange();
    textures[stage] = texture;
    ++m_stats.stateChanges;
    return GFX_OK;
}

// No reference is added, unlike GetRenderTarget(), so the caller must not release the result.
Result GfxDevice::GetTexture(int stage, GfxTexture** out) const {
    if (stage < 0 || stage >= kGfxStages) return GFXERR_INVALIDCALL;
    *out = textures[stage];
    return GFX_OK;
}

Result GfxDevice::SetTransform(TransformKind kind, const Matrix4& m) {
    if (kind < 0 || kind >= TS_COUNT) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    transforms[kind] = m;
    return GFX_OK;
}

Result GfxDevice::GetTransform(TransformKind kind, Matrix4* m) const {
    if (kind < 0 || kind >= TS_COUNT) return GFXERR_INVALIDCALL;
    *m = transforms[kind];
    return GFX_OK;
}

Result GfxDevice::SetMaterial(const Material& m) {
    BeforeStateChange();
    material = m;
    return GFX_OK;
}

Result GfxDevice::GetMaterial(Material* m) const {
    *m = material;
    return GFX_OK;
}

Result GfxDevice::SetLight(int index, const Light& light) {
    if (index < 0 || index >= kGfxMaxLights) return GFXERR_INVALIDCALL;
    // A point light needs a positive range; other light types are accepted whatever their range.
    // Turning a light on is a separate step through LightEnable().
    if (light.type == LIGHT_POINT && light.range <= 0) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    lights[index] = light;
    return GFX_OK;
}

Result GfxDevice::GetLight(int index, Light* light) const {
    if (index < 0 || index >= kGfxMaxLights) return GFXERR_INVALIDCALL;
    *light = lights[index];
    return GFX_OK;
}

Result GfxDevice::LightEnable(int index, bool on) {
    if (index < 0 || index >= kGfxMaxLights) return GFXERR_INVALIDCALL;
    if (lightOn[index] == on) return GFX_OK;
    BeforeStateChange();
    lightOn[index] = on;
    return GFX_OK;
}

Result GfxDevice::SetFVF(uint32_t f) {
    // A declaration in force must be removed even when the FVF value is unchanged, so equality
    // alone is not enough to skip the work.
    if (fvf == f && !decl) return GFX_OK;
    BeforeStateChange();
    fvf = f;
    decl = nullptr;
    return GFX_OK;
}

// The stored fvf is left as it was, so passing null removes the declaration and leaves the last
// FVF in place.
Result GfxDevice::SetVertexDeclaration(GfxVertexDecl* d) {
    if (decl == d) return GFX_OK;
    BeforeStateChange();
    decl = d;
    return GFX_OK;
}

// Stream 0 is the one stream accepted, and a null buffer unbinds it. Offset and stride are stored
// unchecked; the draw calls test them against the buffer length.
Result GfxDevice::SetStreamSource(int stream, GfxBuffer* vb, uint32_t offset, uint32_t stride) {
    if (stream != 0 || (vb && vb->isIndex())) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    streamVB = vb;
    streamOffset = offset;
    streamStride = stride;
    return GFX_OK;
}

Result GfxDevice::SetIndices(GfxBuffer* ib) {
    if (ib && !ib->isIndex()) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    indexBuffer = ib;
    return GFX_OK;
}

// Null unbinds the shader. A shader of the wrong kind is refused before any state is touched.
Result GfxDevice::SetVertexShader(GfxShader* vs) {
    if (vs && vs->isPixel()) return GFXERR_INVALIDCALL;
    if (vertexShader == vs) return GFX_OK;
    BeforeStateChange();
    vertexShader = vs;
    return GFX_OK;
}

Result GfxDevice::SetPixelShader(GfxShader* ps) {
    if (ps && !ps->isPixel()) return GFXERR_INVALIDCALL;
    if (pixelShader == ps) return GFX_OK;
    BeforeStateChange();
    pixelShader = ps;
    return GFX_OK;
}

// Positions and counts are in registers of four floats, 16 bytes each. Start 250 with count 6 just
// fits in the 256 registers, while count 7 is refused. The data must hold count * 4 floats.
Result GfxDevice::SetVertexShaderConstantF(int start, const float* data, int count) {
    if (start < 0 || count < 0 || start + count > 256) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    std::memcpy(vsConst[start], data, static_cast<size_t>(count) * 16);
    return GFX_OK;
}

Result GfxDevice::SetPixelShaderConstantF(int start, const float* data, int count) {
    // Works like the vertex version, but with 32 registers: start 30 leaves room for two.
    if (start < 0 || count < 0 || start + count > 32) return GFXERR_INVALIDCALL;
    BeforeStateChange();
    std::memcpy(psConst[start], data, static_cast<size_t>(count) * 16);
    return GFX_OK;
}

// ---------------------------------------------------------------- draws

Result GfxDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices, uint32_t stride) {
    if (!vertices || count == 0 || stride == 0) return GFXERR_INVALIDCALL;
    ++m_stats.drawCalls;
    m_stats.primitives += count;
    // The vertex count follows from the primitive type, so the caller's memory must hold that many
    // strides. Two triangles in a list need 6 vertices.
    uint32_t n = static_cast<uint32_t>(Gfx_PrimitiveVertexCount(type, static_cast<int>(count)));
    streamVB = nullptr;  // the user-pointer draws unset the stream, as the original does
    DoDraw(type, count, static_cast<const uint8_t*>(vertices), stride, n, nullptr, FMT_UNKNOWN, nullptr, nullptr, 0, 0, 0);
    return GFX_OK;
}

Result GfxDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t count,
                                         const void* indices, Format indexFormat, const void* vertices,
                                         uint32_t stride) {
    if (!vertices || !indices || count == 0 || stride == 0) return GFXERR_INVALIDCALL;
    ++m_stats.drawCalls;
    m_stats.primitives += count;
    streamVB = nullptr;
    indexBuffer = nullptr;
    // The vertex pointer refers to vertex 0, not to minIndex, so the array spans minIndex +
    // numVertices entries: 4 and 6 make 10. Index values are not checked on this path, so the
    // caller must keep them below that total.
    DoDraw(type, count, static_cast<const uint8_t*>(vertices), stride, minIndex + numVertices, indices, indexFormat,
           nullptr, nullptr, 0, 0, 0);
    return GFX_OK;
}

Result GfxDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
    if (!streamVB || count == 0) return GFXERR_INVALIDCALL;
    uint32_t n = static_cast<uint32_t>(Gfx_PrimitiveVertexCount(type, static_cast<int>(count)));
    // The last vertex must end inside the buffer. With stride 24, offset 0, start 4 and two listed
    // triangles, (4 + 6) * 24 = 240 bytes are needed. The product is widened to 64 bits, and
    // rejected draws are left out of the counters.
    if (streamStride == 0 || streamOffset + (startVertex + n) * static_cast<uint64_t>(streamStride) > streamVB->length())
        return GFXERR_INVALIDCALL;
    ++m_stats.drawCalls;
    m_stats.primitives += count;
    DoDraw(type, count, nullptr, streamStride, n, nullptr, FMT_UNKNOWN, streamVB, nullptr, 0, startVertex, 0);
    return GFX_OK;
}

// Checks the index range first and then each index against the vertex buffer, reading from the CPU
// copy. The cost therefore grows with the number of indices in every draw.
Result GfxDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                       uint32_t numVertices, uint32_t startIndex, uint32_t count) {
    if (!streamVB || !indexBuffer || count == 0 || streamStride == 0) return GFXERR_INVALIDCALL;
    uint32_t n = static_cast<uint32_t>(Gfx_PrimitiveVertexCount(type, static_cast<int>(count)));
    uint32_t isz = indexBuffer->indexFormat() == FMT_INDEX32 ? 4 : 2;
    if ((startIndex + n) * static_cast<uint64_t>(isz) > indexBuffer->length()) return GFXERR_INVALIDCALL;
    // Every index must land inside the vertex buffer.
    uint64_t vcount = (streamVB->length() - std::min(streamOffset, streamVB->length())) / streamStride;
    const uint8_t* ib = indexBuffer->data() + static_cast<size_t>(startIndex) * isz;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t idx = isz == 4 ? reinterpret_cast<const uint32_t*>(ib)[i] : reinterpret_cast<const uint16_t*>(ib)[i];
        // The sum is signed and 64 bits wide because baseVertex may be negative. Index 3 with base
        // -4 gives -1, which is refused.
        int64_t v = static_cast<int64_t>(idx) + baseVertex;
        if (v < 0 || static_cast<uint64_t>(v) >= vcount) return GFXERR_INVALIDCALL;
    }
    ++m_stats.drawCalls;
    m_stats.primitives += count;
    DoDraw(type, count, nullptr, streamStride, numVertices, nullptr, indexBuffer->indexFormat(), streamVB, indexBuffer,
           baseVertex, 0, startIndex);
    return GFX_OK;
}

// ---------------------------------------------------------------- resources

Result GfxDevice::CreateTexture(int32_t w, int32_t h, int levels, uint32_t usage, Format format, Pool pool,
                                GfxTexture** out) {
    if (!out || w <= 0 || h <= 0 || w > caps.maxTextureWidth || h > caps.maxTextureHeight || Gfx_FormatBytes(format) == 0)
        return GFXERR_INVALIDCALL;
    // Render targets have to live in the default pool, which means they must be released before a
    // Reset().
    if ((usage & USAGE_RENDERTARGET) && pool != POOL_DEFAULT) return GFXERR_INVALIDCALL;
    // Zero or fewer levels asks for the full chain down to 1x1. A 256x64 texture halves its longer
    // side 8 times, giving 9 levels.
    if (levels <= 0) {
        levels = 1;
        for (int32_t s = std::max(w, h); s > 1; s >>= 1) ++levels;
    }
    auto* t = new GfxTexture(this, pool, usage);
    for (int i = 0; i < levels; ++i) {
        // The shorter side reaches 1 before the longer one does, so each dimension is held at 1:
        // 64 >> 7 would otherwise be 0.
        auto* s = new GfxSurface(this, pool, GfxSurface::TextureLevel, std::max(1, w >> i), std::max(1, h >> i), format);
        s->m_texture = t;
        s->m_level = i;
        // Setting the container makes Release() on a level act on the texture, so a level cannot
        // be freed by itself.
        s->m_container = t;
        t->m_levels.push_back(s);
    }
    Register(t);
    // The hook runs after all levels exist and the texture is registered, but before the caller
    // receives the pointer.
    OnTextureCreated(t);
    *out = t;
    return GFX_OK;
}

// Builds equally sized layers, each a surface contained in the texture. The usage is 0, so an
// array is not created as a render target.
Result GfxDevice::CreateTextureArray(int32_t w, int32_t h, int layers, Format format, Pool pool, GfxTexture** out) {
    if (!out || w <= 0 || h <= 0 || layers <= 0 || w > caps.maxTextureWidth || h > caps.maxTextureHeight ||
        layers > kGfxMaxArrayLayers || Gfx_FormatBytes(format) == 0)
        return GFXERR_INVALIDCALL;
    auto* t = new GfxTexture(this, pool, 0);
    for (int i = 0; i < layers; ++i) {
        auto* s = new GfxSurface(this, pool, GfxSurface::TextureLevel, w, h, format);
        s->m_texture = t;
        s->m_layer = i;
        s->m_container = t;
        t->m_layers.push_back(s);
    }
    // Level 0 is an alias of layer 0, which lets the level-based calls work on an array. The
    // GfxTexture destructor depends on this sharing and deletes through the layers.
    t->m_levels.push_back(t->m_layers[0]);
    Register(t);
    OnTextureCreated(t);
    *out = t;
    return GFX_OK;
}

Result GfxDevice::CreateOffscreenPlainSurface(int32_t w, int32_t h, Format format, Pool pool, GfxSurface** out) {
    if (!out || w <= 0 || h <= 0 || Gfx_FormatBytes(format) == 0) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, pool, GfxSurface::Offscreen, w, h, format);
    // With no container, the surface is registered and counted by itself, so one in the default
    // pool also blocks Reset().
    Register(s);
    *out = s;
    return GFX_OK;
}

Result GfxDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t f, Pool pool, GfxBuffer** out) {
    if (!out || length == 0) return GFXERR_INVALIDCALL;
    auto* b = new GfxBuffer(this, pool, false, length, usage, f, FMT_UNKNOWN);
    Register(b);
    OnBufferCreated(b);
    *out = b;
    return GFX_OK;
}

Result GfxDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, GfxBuffer** out) {
    // Index buffers take 16-bit or 32-bit indices and nothing else; DrawIndexedPrimitive() derives
    // the index size from this format.
    if (!out || length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return GFXERR_INVALIDCALL;
    auto* b = new GfxBuffer(this, pool, true, length, usage, 0, format);
    Register(b);
    OnBufferCreated(b);
    *out = b;
    return GFX_OK;
}

Result GfxDevice::CreateVertexDeclaration(const std::vector<VertexElement>& elements, GfxVertexDecl** out) {
    if (!out || elements.empty()) return GFXERR_INVALIDCALL;
    auto* d = new GfxVertexDecl(this, elements);
    Register(d);
    *out = d;
    return GFX_OK;
}

Result GfxDevice::CreateVertexShader(const std::string& source, GfxShader** out) {
    if (!out || source.empty() || !ShaderTextCompiles(false, source)) return GFXERR_INVALIDCALL;
    // Vertex and pixel shaders draw ids from the same counter, so an id is not shared between the
    // two kinds. Source that fails to compile returns earlier and uses up no id.
    auto* s = new GfxShader(this, false, source, ++shaderIds);
    Register(s);
    *out = s;
    return GFX_OK;
}

Result GfxDevice::CreatePixelShader(const std::string& source, GfxShader** out) {
    if (!out || source.empty() || !ShaderTextCompiles(true, source)) return GFXERR_INVALIDCALL;
    auto* s = new GfxShader(this, true, source, ++shaderIds);
    Register(s);
    *out = s;
    return GFX_OK;
}

Result GfxDevice::GetBackBuffer(int index, GfxSurface** out) {
    if (index != 0 || !out) return GFXERR_INVALIDCALL;
    *out = backBuffer;
    // Adds a reference that the caller gives back with Release().
    backBuffer->m_refs++;
    return GFX_OK;
}

Result GfxDevice::GetRenderTarget(int index, GfxSurface** out) {
    if (index != 0 || !out) return GFXERR_INVALIDCALL;
    *out = renderTarget ? renderTarget : backBuffer;
    (*out)->AddRef();
    return GFX_OK;
}

// Accepts the back buffer or a level of a render-target texture. The back buffer is stored as
// null, which keeps the binding valid when Reset() replaces that surface.
Result GfxDevice::SetRenderTarget(int index, GfxSurface* surface) {
    if (index != 0 || !surface) return GFXERR_INVALIDCALL;
    GfxSurface* next = surface == backBuffer ? nullptr : surface;
    // The kind is tested before texture() is used, because other kinds of surface are not given a
    // texture by the creation calls.
    if (next && (next->kind() != GfxSurface::TextureLevel || !next->texture()->renderTarget()))
        return GFXERR_INVALIDCALL;
    BeforeStateChange();
    renderTarget = next;
    GfxSurface* target = next ? next : backBuffer;
    // Each successful call resets the viewport to the whole new target, so a custom viewport must
    // be set after the target, not before.
    viewport = Viewport{0, 0, target->width(), target->height(), 0, 1};
    OnRenderTargetChanged();
    return GFX_OK;
}

Result GfxDevice::SetCursorProperties(int hotX, int hotY, GfxSurface* image) {
    if (!image || image->format() != FMT_A8R8G8B8 || image->width() > 256 || image->height() > 256)
        return GFXERR_INVALIDCALL;
    delete cursorImage;
    // The device keeps its own copy, so the caller may release or redraw the image afterwards. The
    // copy has no device, which keeps it out of the resource list and the hooks.
    cursorImage = new GfxSurface(nullptr, POOL_SYSTEMMEM, GfxSurface::Offscreen, image->width(), image->height(),
                                 FMT_A8R8G8B8);
    // Both surfaces have the same width and format, hence the same pitch, so one copy covers all
    // rows: 128 * 32 = 4096 bytes for a 32x32 image.
    std::memcpy(cursorImage->bits(), image->bits(), static_cast<size_t>(image->pitch()) * static_cast<size_t>(image->height()));
    cursorHotX = hotX;
    cursorHotY = hotY;
    return GFX_OK;
}

void GfxDevice::SetCursorPosition(int x, int y, uint32_t) {
    cursorX = x;
    cursorY = y;
}

// Returns the previous visibility, so a caller can hide the cursor for a while and then restore
// it.
bool GfxDevice::ShowCursor(bool show) {
    bool was = cursorShown;
    cursorShown = show;
    return was;
}

}  // namespace plat
