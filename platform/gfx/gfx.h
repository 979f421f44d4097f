// The graphics layer: a device shaped like the fixed-function card interface the game
// draws through (formats, pools, locks, render states, texture stages, samplers,
// stencil, transforms, material and lights, shaders, the device cursor), backed by
// OpenGL 3.3 core through SDL2, plus a recording twin that needs no display.
//
// Conventions kept from that interface, so that the game reads naturally against it:
// - Pre-transformed vertices are in screen pixels, y downwards, pixel centres at integer
//   coordinates; texturing is perspective-correct by rhw.
// - Transformed vertices use row vectors (v * World * View * Projection); clip space z
//   runs 0..w; on-screen winding decides culling (CULL_CCW culls counter-clockwise).
// - A stage with no texture samples opaque white; the back buffer has no alpha.
// - Resources are reference counted: Release returns the references left.
// - Calls return a Result; a failure can be logged by name (Gfx_ResultName).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------- results
enum Result : int32_t {
    GFX_OK = 0,
    GFXERR_INVALIDCALL = -1,
    GFXERR_NOTAVAILABLE = -2,
    GFXERR_DEVICELOST = -3,
    GFXERR_DEVICENOTRESET = -4,
    GFXERR_OUTOFVIDEOMEMORY = -5,
    GFXERR_WASSTILLDRAWING = -6,
};
const char* Gfx_ResultName(Result result);
inline bool Gfx_Failed(Result r) { return r < 0; }
// Float-valued states (FOGSTART, FOGEND, POINTSIZE, BUMPENVMAT..) travel as their bits.
inline uint32_t Gfx_FloatBits(float f) {
    uint32_t u;
    __builtin_memcpy(&u, &f, 4);
    return u;
}
inline float Gfx_BitsFloat(uint32_t u) {
    float f;
    __builtin_memcpy(&f, &u, 4);
    return f;
}

// ---------------------------------------------------------------- formats and pools
enum Format : int32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_V8U8 = 60,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D15S1 = 73,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D24X4S4 = 79,
    FMT_D16 = 80,
    FMT_D32F_LOCKABLE = 82,
    FMT_D24FS8 = 83,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
};
// Bytes per pixel of a colour format (0 for depth and unknown formats).
int Gfx_FormatBytes(Format format);

enum Pool : int32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
};

enum LockFlags : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// ---------------------------------------------------------------- vertex formats
enum Fvf : uint32_t {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_NORMAL = 0x010,
    FVF_DIFFUSE = 0x040,
    FVF_SPECULAR = 0x080,
    FVF_TEX1 = 0x100,
    FVF_TEX2 = 0x200,
    FVF_TEX3 = 0x300,
    // Texture set 0 carries a third float after u and v: the layer of an array texture
    // bound to stage 0 (see CreateTextureArray).
    FVF_TEX0_LAYER = 0x10000,
};
// Bytes of one vertex of an FVF (positions, normal, colours, 2D texture sets).
int Gfx_FvfStride(uint32_t fvf);

enum PrimitiveType : int32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};
// Vertices used by `count` primitives of a type.
int Gfx_PrimitiveVertexCount(PrimitiveType type, int count);

// A vertex declaration element (stream 0 only).
enum DeclType : uint8_t { DECL_FLOAT2 = 1, DECL_FLOAT3 = 2, DECL_FLOAT4 = 3, DECL_COLOR = 4 };
enum DeclUsage : uint8_t { DECLUSAGE_POSITION = 0, DECLUSAGE_NORMAL = 3, DECLUSAGE_TEXCOORD = 5, DECLUSAGE_COLOR = 10, DECLUSAGE_POSITIONT = 9 };
struct VertexElement {
    uint16_t offset = 0;
    DeclType type = DECL_FLOAT3;
    DeclUsage usage = DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
};

// ---------------------------------------------------------------- states
enum RenderState : int32_t {
    RS_ZENABLE, RS_FILLMODE, RS_SHADEMODE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_SRCBLEND, RS_DESTBLEND,
    RS_CULLMODE, RS_ZFUNC, RS_ALPHAREF, RS_ALPHAFUNC, RS_DITHERENABLE, RS_ALPHABLENDENABLE, RS_FOGENABLE,
    RS_SPECULARENABLE, RS_FOGCOLOR, RS_FOGTABLEMODE, RS_FOGSTART, RS_FOGEND, RS_FOGDENSITY, RS_RANGEFOGENABLE,
    RS_STENCILENABLE, RS_STENCILFAIL, RS_STENCILZFAIL, RS_STENCILPASS, RS_STENCILFUNC, RS_STENCILREF,
    RS_STENCILMASK, RS_STENCILWRITEMASK, RS_TEXTUREFACTOR, RS_CLIPPING, RS_LIGHTING, RS_AMBIENT,
    RS_FOGVERTEXMODE, RS_COLORVERTEX, RS_NORMALIZENORMALS, RS_DIFFUSEMATERIALSOURCE, RS_POINTSIZE,
    RS_POINTSIZE_MIN, RS_POINTSPRITEENABLE, RS_POINTSCALEENABLE, RS_MULTISAMPLEANTIALIAS,
    RS_COLORWRITEENABLE, RS_TWOSIDEDSTENCILMODE, RS_CCW_STENCILFAIL, RS_CCW_STENCILZFAIL, RS_CCW_STENCILPASS,
    RS_CCW_STENCILFUNC, RS_BLENDOP,
    RS_COUNT
};

enum TextureStageState : int32_t {
    TSS_COLOROP, TSS_COLORARG1, TSS_COLORARG2, TSS_ALPHAOP, TSS_ALPHAARG1, TSS_ALPHAARG2,
    TSS_BUMPENVMAT00, TSS_BUMPENVMAT01, TSS_BUMPENVMAT10, TSS_BUMPENVMAT11, TSS_TEXCOORDINDEX,
    TSS_BUMPENVLSCALE, TSS_BUMPENVLOFFSET, TSS_TEXTURETRANSFORMFLAGS,
    TSS_COUNT
};

enum SamplerState : int32_t {
    SAMP_ADDRESSU, SAMP_ADDRESSV, SAMP_MAGFILTER, SAMP_MINFILTER, SAMP_MIPFILTER, SAMP_MAXANISOTROPY,
    SAMP_COUNT
};

constexpr int kGfxStages = 3;     // texture stages the combiner runs
constexpr int kGfxMaxLights = 8;  // light slots; the fixed-function program lights up to 3
constexpr int kGfxMaxArrayLayers = 256;  // layers of one array texture

enum : uint32_t { ZB_FALSE = 0, ZB_TRUE = 1 };
enum : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2 };
enum : uint32_t {
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11,
};
enum : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5 };
enum : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum : uint32_t {
    CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5, CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
};
enum : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum : uint32_t {
    STENCILOP_KEEP = 1, STENCILOP_ZERO = 2, STENCILOP_REPLACE = 3, STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5, STENCILOP_INVERT = 6, STENCILOP_INCR = 7, STENCILOP_DECR = 8,
};
enum : uint32_t { MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2 };
enum : uint32_t {
    TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6, TOP_ADD = 7, TOP_ADDSIGNED = 8, TOP_SUBTRACT = 10, TOP_BLENDDIFFUSEALPHA = 12,
    TOP_BLENDTEXTUREALPHA = 13, TOP_BLENDFACTORALPHA = 14, TOP_BLENDCURRENTALPHA = 16,
    TOP_BUMPENVMAP = 22, TOP_BUMPENVMAPLUMINANCE = 23, TOP_DOTPRODUCT3 = 24,
};
enum : uint32_t {
    TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_SPECULAR = 4,
    TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20,
};
enum : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };
enum : uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3 };
enum : uint32_t { COLORWRITE_RED = 1, COLORWRITE_GREEN = 2, COLORWRITE_BLUE = 4, COLORWRITE_ALPHA = 8 };

enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// ---------------------------------------------------------------- transforms, material, lights
enum TransformKind : int32_t { TS_WORLD = 0, TS_VIEW = 1, TS_PROJECTION = 2, TS_COUNT = 3 };

// Row-major 4 x 4 matrix, row vectors (translation in m[3][0..2]).
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
// out = a x b (row vectors: a is applied first); out may be a or b.
void Gfx_MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4* out);
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
struct Vector3f {
    float x = 0, y = 0, z = 0;
};
struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};
enum LightType : int32_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };
struct Light {
    LightType type = LIGHT_POINT;
    ColorValue diffuse, specular, ambient;
    Vector3f position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};
struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

// ---------------------------------------------------------------- capabilities
// What a device reports. The defaults describe this layer's GL device; VORNAK_CAPS
// (key=value pairs: vs, ps, twosided, aniso, colorwrite, mstoggle) overrides them.
struct Caps {
    uint32_t vertexShaderVersion = 0x0300;  // major << 8 | minor
    uint32_t pixelShaderVersion = 0x0300;
    bool twoSidedStencil = true;
    bool anisotropic = true;
    int32_t maxAnisotropy = 16;
    bool colorWriteEnable = true;
    bool multisampleToggle = false;
    bool autoGenMipmap = true;
    bool drawPrimitives2Ex = true;
    bool hwRasterization = true;
    bool hwTransformAndLight = true;
    bool rangeFog = true;
    bool wBuffer = false;
    bool perspectiveCorrect = true;
    bool dotProduct3 = true;
    int32_t maxTextureWidth = 8192;
    int32_t maxTextureHeight = 8192;
    int32_t maxTextureBlendStages = 8;
    int32_t maxSimultaneousTextures = 8;
};
// Applies "key=value,..." overrides to caps. False (and nothing changed for the bad
// pair) on an unknown key or value.
bool Gfx_ApplyCapsOverrides(Caps* caps, const std::string& overrides);
// Test hook: replaces VORNAK_CAPS for devices and queries made from now on.
void Gfx_SetCapsOverridesForTest(const std::string& overrides);

struct DisplayMode {
    int32_t width = 0, height = 0, refresh = 0;
    Format format = FMT_UNKNOWN;
};

struct AdapterIdentifier {
    std::string driver, description, deviceName;
};

struct PresentParams {
    int32_t backBufferWidth = 0, backBufferHeight = 0;  // 0: the window's size
    Format backBufferFormat = FMT_UNKNOWN;
    bool windowed = true;
    bool autoDepthStencil = true;
    Format autoDepthStencilFormat = FMT_D24S8;
    bool lockableBackBuffer = true;
    uint32_t deviceWindow = 0;  // plat::WindowHandle
};

// ---------------------------------------------------------------- resources
class GfxDevice;

class GfxResource {
public:
    virtual ~GfxResource();
    // A texture level counts its references on its texture.
    uint32_t AddRef() { return m_container ? m_container->AddRef() : ++m_refs; }
    // Drops one reference; the object is destroyed at 0. Returns the references left.
    uint32_t Release();
    Pool pool() const { return m_pool; }

protected:
    GfxResource(GfxDevice* device, Pool pool);
    GfxDevice* m_device;
    Pool m_pool;
    uint32_t m_refs = 1;
    GfxResource* m_container = nullptr;
    friend class GfxDevice;
};

class GfxTexture;

// A 2D pixel surface: a texture level, an offscreen plain surface, the back buffer or a
// render-target level. Surfaces keep a CPU copy in their own format.
class GfxSurface : public GfxResource {
public:
    enum Kind { TextureLevel, Offscreen, BackBuffer, DepthStencil };
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Format format() const { return m_format; }
    Kind kind() const { return m_kind; }
    GfxTexture* texture() const { return m_texture; }
    int level() const { return m_level; }
    int layer() const { return m_layer; }  // of an array texture, else 0
    // Locks the whole surface or `rect`. The pitch is bytes per row of the CPU copy.
    // The back buffer: a LOCK_READONLY lock reads the rendered picture; any other lock
    // gives a blank page whose written pixels (alpha byte 0) are laid over the picture
    // at unlock.
    Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockRect();
    bool locked() const { return m_locked; }
    // The CPU copy (valid for the surface's whole life; the pitch never changes).
    uint8_t* bits() { return m_bits.get(); }
    int32_t pitch() const { return m_pitch; }

    // Backend data.
    uint32_t glName = 0;  // texture (levels, render targets) or 0
    Rect lockedRect;
    uint32_t lockFlags = 0;

protected:
    friend class GfxDevice;
    friend class GfxTexture;
    GfxSurface(GfxDevice* device, Pool pool, Kind kind, int32_t w, int32_t h, Format format);
    Kind m_kind;
    int32_t m_width, m_height;
    Format m_format;
    int32_t m_pitch;
    // The CPU copy, zeroed. Taken from calloc: a large copy comes as untouched zero pages, so
    // surfaces whose copy is never written (render targets, the depth buffer) cost no
    // clearing of their memory.
    struct FreeBits {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreeBits> m_bits;
    bool m_locked = false;
    GfxTexture* m_texture = nullptr;  // owner of a texture level (not counted)
    int m_level = 0;
    int m_layer = 0;
};

class GfxTexture : public GfxResource {
public:
    ~GfxTexture() override;
    int32_t width() const { return m_levels[0]->width(); }
    int32_t height() const { return m_levels[0]->height(); }
    Format format() const { return m_levels[0]->format(); }
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    uint32_t usage() const { return m_usage; }
    Result LockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockRect(int level);
    // Adds a reference to the level surface and returns it.
    Result GetSurfaceLevel(int level, GfxSurface** out);
    GfxSurface* levelSurface(int level) const { return m_levels[static_cast<size_t>(level)]; }
    // An array texture (CreateTextureArray) holds layerCount() pictures of one level each;
    // level 0 is its layer 0. A plain texture is not an array and has one layer.
    bool isArray() const { return !m_layers.empty(); }
    int layerCount() const { return isArray() ? static_cast<int>(m_layers.size()) : 1; }
    GfxSurface* layerSurface(int layer) const {
        return isArray() ? m_layers[static_cast<size_t>(layer)] : m_levels[0];
    }
    Result LockLayerRect(int layer, LockedRect* out, const Rect* rect, uint32_t flags);
    Result UnlockLayerRect(int layer);

    uint32_t glName = 0;
    bool renderTarget() const { return (m_usage & USAGE_RENDERTARGET) != 0; }

protected:
    friend class GfxDevice;
    GfxTexture(GfxDevice* device, Pool pool, uint32_t usage);
    std::vector<GfxSurface*> m_levels;
    std::vector<GfxSurface*> m_layers;  // array textures: every layer, m_levels[0] among them
    uint32_t m_usage;
};

// Vertex and index buffers keep a CPU copy (managed buffers are read back by callers).
class GfxBuffer : public GfxResource {
public:
    bool isIndex() const { return m_index; }
    uint32_t length() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t fvf() const { return m_fvf; }
    Format indexFormat() const { return m_indexFormat; }
    uint32_t usage() const { return m_usage; }
    // Locks `size` bytes from `offset` (size 0: to the end).
    Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags);
    Result Unlock();
    const uint8_t* data() const { return m_data.data(); }

    uint32_t glName = 0;
    uint32_t dirtyFrom = 0, dirtyTo = 0;

protected:
    friend class GfxDevice;
    GfxBuffer(GfxDevice* device, Pool pool, bool index, uint32_t length, uint32_t usage, uint32_t fvf, Format ifmt);
    bool m_index;
    uint32_t m_usage, m_fvf;
    Format m_indexFormat;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
    uint32_t m_lockOffset = 0, m_lockSize = 0;
};

class GfxVertexDecl : public GfxResource {
public:
    const std::vector<VertexElement>& elements() const { return m_elements; }

protected:
    friend class GfxDevice;
    GfxVertexDecl(GfxDevice* device, std::vector<VertexElement> elements);
    std::vector<VertexElement> m_elements;
};

// Shader programs are GLSL text of this layer's own shape: the body of a GLSL 3.30
// shader that may read the constant registers `c[]` (vec4), the samplers `s0`..`s2`,
// the vertex inputs `in_pos`, `in_normal`, `in_diffuse`, `in_specular`, `in_tex0`,
// `in_tex1` and the varyings `v_diffuse`, `v_specular`, `v_tex0`..`v_tex2`, `v_fog`.
// A vertex shader ends with `vx_position(clip)` (clip space of the row-vector
// convention); a pixel shader writes `out_color`.
class GfxShader : public GfxResource {
public:
    bool isPixel() const { return m_pixel; }
    const std::string& source() const { return m_source; }
    uint32_t id() const { return m_id; }

protected:
    friend class GfxDevice;
    GfxShader(GfxDevice* device, bool pixel, std::string source, uint32_t id);
    bool m_pixel;
    std::string m_source;
    uint32_t m_id;
};

// ---------------------------------------------------------------- the device
// Per-device counters, for tests and benchmarks.
struct GfxStats {
    uint64_t drawCalls = 0;      // draw calls made by the game
    uint64_t backendDraws = 0;   // draws the backend issued (GL draw calls)
    uint64_t primitives = 0;     // primitives drawn
    uint64_t presents = 0;
    uint64_t stateChanges = 0;   // state calls that changed a value
};

class GfxDevice {
public:
    virtual ~GfxDevice();
    uint32_t AddRef() { return ++m_refs; }
    // Drops one reference; returns the references left (the device dies at 0).
    uint32_t Release();

    // Frame.
    virtual Result BeginScene();
    virtual Result EndScene();
    // Presents the back buffer; src/dst (windowed) are accepted and the whole frame shown.
    virtual Result Present(const Rect* src, const Rect* dst) = 0;
    virtual Result TestCooperativeLevel();
    // Re-creates the swap chain. Fails while default-pool resources are alive.
    virtual Result Reset(const PresentParams& params);
    virtual Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    Result SetViewport(const Viewport& vp);
    Result GetViewport(Viewport* vp) const;
    uint32_t GetAvailableTextureMem() const;
    Result GetDeviceCaps(Caps* caps) const;

    // States.
    Result SetRenderState(RenderState state, uint32_t value);
    Result GetRenderState(RenderState state, uint32_t* value) const;
    Result SetTextureStageState(int stage, TextureStageState state, uint32_t value);
    Result GetTextureStageState(int stage, TextureStageState state, uint32_t* value) const;
    Result SetSamplerState(int stage, SamplerState state, uint32_t value);
    Result GetSamplerState(int stage, SamplerState state, uint32_t* value) const;
    Result SetTexture(int stage, GfxTexture* texture);
    Result GetTexture(int stage, GfxTexture** out) const;  // not referenced
    Result SetTransform(TransformKind kind, const Matrix4& m);
    Result GetTransform(TransformKind kind, Matrix4* m) const;
    Result SetMaterial(const Material& material);
    Result GetMaterial(Material* material) const;
    Result SetLight(int index, const Light& light);
    Result GetLight(int index, Light* light) const;
    Result LightEnable(int index, bool on);
    Result SetFVF(uint32_t fvf);
    Result SetVertexDeclaration(GfxVertexDecl* decl);
    Result SetStreamSource(int stream, GfxBuffer* vb, uint32_t offset, uint32_t stride);
    Result SetIndices(GfxBuffer* ib);
    Result SetVertexShader(GfxShader* vs);
    Result SetPixelShader(GfxShader* ps);
    Result SetVertexShaderConstantF(int start, const float* data, int count);
    Result SetPixelShaderConstantF(int start, const float* data, int count);

    // Draws.
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices, uint32_t stride);
    Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t count,
                                  const void* indices, Format indexFormat, const void* vertices, uint32_t stride);
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count);
    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t count);

    // Resources.
    Result CreateTexture(int32_t w, int32_t h, int levels, uint32_t usage, Format format, Pool pool, GfxTexture** out);
    // An array texture: `layers` pictures of w x h in one format, one level each, filled
    // by locking each layer. Bound to stage 0 of the fixed-function combiner it is sampled
    // at the layer that vertices with FVF_TEX0_LAYER carry (layer 0 for other vertices),
    // each layer exactly as a plain texture of its own, address modes and filters
    // included. Other stages and shader programs do not sample arrays.
    Result CreateTextureArray(int32_t w, int32_t h, int layers, Format format, Pool pool, GfxTexture** out);
    Result CreateOffscreenPlainSurface(int32_t w, int32_t h, Format format, Pool pool, GfxSurface** out);
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, GfxBuffer** out);
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, GfxBuffer** out);
    Result CreateVertexDeclaration(const std::vector<VertexElement>& elements, GfxVertexDecl** out);
    // Shader text that does not compile is refused with GFXERR_INVALIDCALL.
    Result CreateVertexShader(const std::string& source, GfxShader** out);
    Result CreatePixelShader(const std::string& source, GfxShader** out);
    // Adds a reference to the back buffer and returns it.
    Result GetBackBuffer(int index, GfxSurface** out);
    Result GetRenderTarget(int index, GfxSurface** out);
    // A render-target texture level or the back buffer.
    Result SetRenderTarget(int index, GfxSurface* surface);

    // The device cursor (an A8R8G8B8 surface; drawn over the presented frame).
    Result SetCursorProperties(int hotX, int hotY, GfxSurface* image);
    void SetCursorPosition(int x, int y, uint32_t flags);
    bool ShowCursor(bool show);  // returns the previous visibility

    const GfxStats& stats() const { return m_stats; }
    void ResetStats() { m_stats = {}; }
    // Live default-pool resources (a reset needs 0).
    int defaultPoolCount() const { return m_defaultPool; }

    // The picture last presented as 0xAARRGGBB rows top-down (empty before the first
    // present, and on backends that keep none). The replay's snap writes it.
    virtual bool ReadPresentedFrame(std::vector<uint32_t>* pixels, int* w, int* h);
    // Writes the frame just presented to `path` as PNG: at once when nothing was drawn
    // since the last present, else at the next present (before it is shown).
    virtual void RequestSnap(const std::string& path);
    // Off: the frames that follow are played without being drawn (the replay's "draw off",
    // for the waits of a replayed game that nothing reads): draws and clears are discarded
    // and presents show nothing new, while the game and every call into this device run as
    // ever. Pictures read back from the device then hold what was last drawn.
    virtual void SetDrawing(bool on);
    // False while frames are played without being drawn: a picture drawn to be read back
    // waits until drawing is on again.
    bool Drawing() const { return m_drawing; }

    // Backend hooks (called by resources).
    virtual void OnSurfaceLocked(GfxSurface* s);
    virtual void OnSurfaceUnlocked(GfxSurface* s);
    virtual void OnBufferUnlocked(GfxBuffer* b);
    virtual void OnResourceDestroyed(GfxResource* r);
    void Unregister(GfxResource* r);

protected:
    GfxDevice(const Caps& caps, const PresentParams& params);
    virtual void DoDraw(PrimitiveType type, uint32_t count, const uint8_t* vertices, uint32_t stride,
                        uint32_t vertexCount, const void* indices, Format indexFormat, GfxBuffer* vb,
                        GfxBuffer* ib, int32_t baseVertex, uint32_t firstVertex, uint32_t startIndex) = 0;
    // Called before any state value changes (a batching backend flushes here).
    virtual void BeforeStateChange() {}
    virtual void OnTextureCreated(GfxTexture* t) {}
    virtual void OnBufferCreated(GfxBuffer* b) {}
    virtual void OnRenderTargetChanged() {}
    // False when shader text would not compile (the shader is then refused, as a device
    // refuses bad byte code). Backends without a compiler accept everything.
    virtual bool ShaderTextCompiles(bool pixel, const std::string& source) {
        (void)pixel;
        (void)source;
        return true;
    }
    void Register(GfxResource* r);
    void InitStateDefaults();

public:
    // Current state, readable by backends.
    uint32_t rs[RS_COUNT] = {};
    uint32_t tss[kGfxStages][TSS_COUNT] = {};
    uint32_t samp[kGfxStages][SAMP_COUNT] = {};
    GfxTexture* textures[kGfxStages] = {};
    Matrix4 transforms[TS_COUNT];
    Material material;
    Light lights[kGfxMaxLights];
    bool lightOn[kGfxMaxLights] = {};
    uint32_t fvf = 0;
    GfxVertexDecl* decl = nullptr;
    GfxBuffer* streamVB = nullptr;
    uint32_t streamOffset = 0, streamStride = 0;
    GfxBuffer* indexBuffer = nullptr;
    GfxShader* vertexShader = nullptr;
    GfxShader* pixelShader = nullptr;
    float vsConst[256][4] = {};
    float psConst[32][4] = {};
    Viewport viewport;
    Caps caps;
    PresentParams params;
    GfxSurface* backBuffer = nullptr;
    GfxSurface* renderTarget = nullptr;  // null: the back buffer
    GfxSurface* cursorImage = nullptr;   // a private copy
    int cursorHotX = 0, cursorHotY = 0, cursorX = 0, cursorY = 0;
    bool cursorShown = false;
    bool inScene = false;
    bool lost = false;
    bool recording = false;  // state calls are logged (the recording twin)
    uint32_t shaderIds = 0;

protected:
    uint32_t m_refs = 1;
    GfxStats m_stats;
    int m_defaultPool = 0;
    std::vector<GfxResource*> m_resources;
    bool m_drawing = true;  // SetDrawing
};

// ---------------------------------------------------------------- the system object
// The adapter-level object: adapters, display modes, format checks, device creation.
class GfxSystem {
public:
    enum Backend { OpenGL, Recording };
    explicit GfxSystem(Backend backend);
    ~GfxSystem();
    uint32_t AddRef() { return ++m_refs; }
    uint32_t Release();

    int GetAdapterCount() const { return 1; }
    Result GetAdapterIdentifier(int adapter, uint32_t flags, AdapterIdentifier* out) const;
    // The display formats a full-screen device can use: X8R8G8B8 and A8R8G8B8.
    Result CheckDeviceType(int adapter, Format display, Format backBuffer, bool windowed) const;
    // The mode list of a display format: the display's own modes plus the common sizes at
    // 60 Hz (the offscreen driver and Xvfb report none or no refresh).
    int GetAdapterModeCount(int adapter, Format format) const;
    Result EnumAdapterModes(int adapter, Format format, int index, DisplayMode* out) const;
    Result GetAdapterDisplayMode(int adapter, DisplayMode* out) const;
    // Depth usage: D24S8 and D24X8 are offered; textures: every colour format but R8G8B8
    // is offered as a texture (R8G8B8 too), V8U8 included.
    Result CheckDeviceFormat(int adapter, Format display, uint32_t usage, bool surfaceResource, Format check) const;
    Result GetDeviceCaps(int adapter, Caps* out) const;
    Result CreateDevice(int adapter, uint32_t window, const PresentParams& params, GfxDevice** out);
    Backend backend() const { return m_backend; }

private:
    Backend m_backend;
    uint32_t m_refs = 1;
    std::vector<DisplayMode> m_modes;
};

// Creates the system object: OpenGL unless VORNAK_GFX=record asks for the recording
// twin. Null when no display system can be had.
GfxSystem* Gfx_Create(int sdkVersion);

// Textures from image files (BMP, TGA, PNG, JPEG...): the file's size, `levels` mip
// levels (0 = the full chain, each a box-filtered half of the one above), converted to
// `format` (any colour format but V8U8). A missing or unreadable file fails with
// GFXERR_NOTAVAILABLE.
Result Gfx_CreateTextureFromFile(GfxDevice* device, const std::string& path, int levels, Format format, Pool pool,
                                 GfxTexture** out);
// An effect file: GLSL text of this layer's shape in two sections, with its named
// parameters declared in front:
//   #param <name> <pixel constant register>     (floats, 4 per register)
//   #texture <name> <stage>
//   #vertex   ...vertex shader text...   (optional: the fixed-function stage serves)
//   #pixel    ...pixel shader text...
// One technique of one pass. Begin saves the device's shaders and End restores them.
class GfxEffect {
public:
    ~GfxEffect();
    // Sets a parameter by name: floats of a #param, or a texture (pass the GfxTexture*
    // as data with bytes 0) of a #texture. False for an unknown name.
    bool SetValue(const char* name, const void* data, uint32_t bytes);
    bool SetTexture(const char* name, GfxTexture* texture);
    Result Begin(uint32_t* passes);
    Result BeginPass(uint32_t pass);
    Result EndPass();
    Result End();

private:
    friend Result Gfx_CreateEffectFromText(GfxDevice*, const std::string&, GfxEffect**, std::string*);
    GfxDevice* m_device = nullptr;
    GfxShader* m_vs = nullptr;
    GfxShader* m_ps = nullptr;
    GfxShader* m_savedVs = nullptr;
    GfxShader* m_savedPs = nullptr;
    struct Param {
        std::string name;
        int reg = 0;
        bool texture = false;
    };
    std::vector<Param> m_params;
};
// Builds an effect from its text; on failure the reason is in `error`.
Result Gfx_CreateEffectFromText(GfxDevice* device, const std::string& text, GfxEffect** out, std::string* error);
Result Gfx_CreateEffectFromFile(GfxDevice* device, const std::string& path, GfxEffect** out, std::string* error);

// One 0xAARRGGBB colour in a format's bytes (2, 3 or 4 of them, little-endian).
void Gfx_PackColor(Format format, uint32_t argb, uint8_t* out);

// The window a device draws into: moves and sizes it (no repaint), and reports its
// client area's screen position and size.
void Gfx_SetWindowFrame(uint32_t window, int x, int y, int w, int h);
void Gfx_GetClientArea(uint32_t window, int* x, int* y, int* w, int* h);

// ---------------------------------------------------------------- test hooks
// The next Present of any device returns GFXERR_DEVICELOST; the device then reports
// DEVICENOTRESET until it is reset.
void Gfx_InjectDeviceLoss();
// The device the replay's snap and the hooks act on (the last one created).
GfxDevice* Gfx_CurrentDevice();
// Writes pixels (0xAARRGGBB rows top-down) as a PNG. False on failure.
bool Gfx_WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h);

// The recording twin's log: one line per device call that changes something visible
// ("SetRenderState ZFUNC 7", "DrawPrimitiveUP 5 2", ...).
const std::vector<std::string>& Gfx_RecordedCalls();
void Gfx_ClearRecordedCalls();
// The vertex bytes of the twin's last user-pointer draw.
const std::vector<uint8_t>& Gfx_RecordedVertices();
const char* Gfx_RenderStateName(RenderState state);

}  // namespace plat
