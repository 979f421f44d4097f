// The backend-neutral half of the device: state storage, resources with their CPU
// copies and locks, format tables, caps, display modes and the system object.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <sstream>

#include <SDL.h>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_local.h"
#include "platform/sys/sys.h"

namespace plat {
namespace {

// Set by Gfx_InjectDeviceLoss() and consumed by Gfx_TakeInjectedLoss(). It is atomic, so the
// request may come from a different thread than the one that picks it up.
std::atomic<bool> s_injectLoss{false};
// Not an owning pointer. The GfxDevice destructor clears it if it still names the device being
// destroyed.
GfxDevice* s_current = nullptr;
// Kept apart from the string so that an override made by a test replaces the VORNAK_CAPS setting
// whatever text it holds.
bool s_capsOverrideSet = false;
std::string s_capsOverride;

}  // namespace

// ---------------------------------------------------------------- tables

const char* Gfx_ResultName(Result result) {
    // The switch has no default, so a value outside the listed codes drops to the unknown name
    // below.
    switch (result) {
    case GFX_OK: return "D3D_OK";
    case GFXERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    case GFXERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case GFXERR_DEVICELOST: return "D3DERR_DEVICELOST";
    case GFXERR_DEVICENOTRESET: return "D3DERR_DEVICENOTRESET";
    case GFXERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case GFXERR_WASSTILLDRAWING: return "D3DERR_WASSTILLDRAWING";
    }
    return "D3DERR_UNKNOWN";
}

// Bytes per pixel, with 0 for a format that has no pixel layout here. The texture and surface
// creation calls rely on that 0 to refuse a format.
int Gfx_FormatBytes(Format format) {
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: return 4;
    case FMT_R8G8B8: return 3;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_V8U8: return 2;
    default: return 0;
    }
}

int Gfx_FvfStride(uint32_t fvf) {
    return Gfx_LayoutOfFvf(fvf).stride;
}

// Converts a primitive count to the number of vertices or indices it consumes. Ten triangles take
// 30 as a list, but 12 as a strip or fan, since each triangle after the first adds one vertex.
int Gfx_PrimitiveVertexCount(PrimitiveType type, int count) {
    switch (type) {
    case PT_POINTLIST: return count;
    case PT_LINELIST: return count * 2;
    case PT_LINESTRIP: return count + 1;
    case PT_TRIANGLELIST: return count * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return count + 2;
    }
    return 0;
}

// Walks the flags in the fixed order the components have in memory, adding each size to a running
// offset. Position, normal, diffuse and one texture set give normal at 12, diffuse at 24, texture
// at 28 and a stride of 36.
VertexLayout Gfx_LayoutOfFvf(uint32_t fvf) {
    VertexLayout l;
    int off = 0;
    if (fvf & FVF_XYZRHW) {
        // Pretransformed positions carry a fourth float, so they take 16 bytes instead of 12.
        l.pretransformed = true;
        l.posSize = 4;
        off = 16;
    } else if (fvf & FVF_XYZ) {
        off = 12;
    }
    if (fvf & FVF_NORMAL) { l.normalOffset = off; off += 12; }
    if (fvf & FVF_DIFFUSE) { l.diffuseOffset = off; off += 4; }
    if (fvf & FVF_SPECULAR) { l.specularOffset = off; off += 4; }
    // Bits 8 to 11 of the FVF hold the number of texture coordinate sets.
    int sets = static_cast<int>((fvf >> 8) & 0xF);
    for (int i = 0; i < sets; ++i) {
        // Just two sets have an offset slot in the layout. Further sets still advance the offset,
        // because the stride must cover them.
        if (i < 2) l.texOffset[i] = off;
        off += 8;
        // The layer value sits directly after the first coordinate pair, so it pushes set 1 and
        // everything later back by 4 bytes.
        if (i == 0 && (fvf & FVF_TEX0_LAYER)) {
            l.tex0LayerOffset = off;
            off += 4;
        }
    }
    l.texSets = std::min(sets, 2);
    l.stride = off;
    return l;
}

// Takes offsets from the declaration instead of deriving them, so elements may come in any order.
// The stride is passed in because the element list does not determine it; trailing padding would
// be missed.
VertexLayout Gfx_LayoutOfDecl(const std::vector<VertexElement>& elements, uint32_t stride) {
    VertexLayout l;
    for (const VertexElement& e : elements) {
        switch (e.usage) {
        case DECLUSAGE_POSITIONT: l.pretransformed = true; l.posOffset = e.offset; l.posSize = 4; break;
        case DECLUSAGE_POSITION: l.posOffset = e.offset; l.posSize = e.type == DECL_FLOAT4 ? 4 : 3; break;
        case DECLUSAGE_NORMAL: l.normalOffset = e.offset; break;
        case DECLUSAGE_COLOR:
            if (e.usageIndex == 0) l.diffuseOffset = e.offset; else l.specularOffset = e.offset;
            break;
        case DECLUSAGE_TEXCOORD:
            if (e.usageIndex < 2) {
                l.texOffset[e.usageIndex] = e.offset;
                // Tracks the highest set index rather than counting elements, so a declaration
                // with just set 1 still reports two sets.
                l.texSets = std::max(l.texSets, e.usageIndex + 1);
            }
            break;
        }
    }
    l.stride = static_cast<int>(stride);
    return l;
}

// ---------------------------------------------------------------- caps

void Gfx_MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4* out) {
    // The product is built in a local, so out may point at a or b without spoiling inputs that are
    // still to be read.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
}

// Reads a comma-separated list of key=value pairs, such as "vs=2.0,aniso=8". A bad pair or unknown
// key makes the result false but does not stop the loop, so the valid pairs around it still take
// effect.
bool Gfx_ApplyCapsOverrides(Caps* caps, const std::string& overrides) {
    bool ok = true;
    std::stringstream list(overrides);
    std::string pair;
    while (std::getline(list, pair, ',')) {
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        if (eq == std::string::npos) { ok = false; continue; }
        std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        // Packs the major number into the high byte: "2.0" becomes 0x200 and "1.4" becomes 0x104.
        // A missing minor part counts as 0, and out is written after both numbers pass the 0 to 9
        // check.
        auto version = [&](uint32_t* out) {
            int major = 0, minor = 0;
            if (std::sscanf(value.c_str(), "%d.%d", &major, &minor) < 1 || major < 0 || major > 9 || minor < 0 || minor > 9)
                return false;
            *out = static_cast<uint32_t>(major << 8 | minor);
            return true;
        };
        auto flag = [&](bool* out) {
            if (value == "0" || value == "1") { *out = value == "1"; return true; }
            return false;
        };
        bool good = false;
        if (key == "vs") good = version(&caps->vertexShaderVersion);
        else if (key == "ps") good = version(&caps->pixelShaderVersion);
        else if (key == "twosided") good = flag(&caps->twoSidedStencil);
        else if (key == "colorwrite") good = flag(&caps->colorWriteEnable);
        else if (key == "mstoggle") good = flag(&caps->multisampleToggle);
        else if (key == "aniso") {
            int n = std::atoi(value.c_str());
            // Digits alone are accepted, which rules out signs and trailing text that atoi would
            // let through.
            good = value.find_first_not_of("0123456789") == std::string::npos && !value.empty() && n <= 16;
            if (good) {
                caps->anisotropic = n > 1 || (n == 1 && false);
                // "aniso=8" turns filtering on with a maximum of 8, while 0 and 1 both turn it off
                // and leave the maximum at 1.
                caps->maxAnisotropy = n > 1 ? n : 1;
                caps->anisotropic = n > 1;
            }
        }
        ok = ok && good;
    }
    return ok;
}

void Gfx_SetCapsOverridesForTest(const std::string& overrides) {
    s_capsOverrideSet = true;
    s_capsOverride = overrides;
}

// Starts from the default Caps on each call and applies the overrides on top. The success flag is
// dropped, so a malformed entry leaves its own cap at the default.
Caps Gfx_EffectiveCaps() {
    Caps caps;
    Gfx_ApplyCapsOverrides(&caps, s_capsOverrideSet ? s_capsOverride : Setting("VORNAK_CAPS"));
    return caps;
}

void Gfx_InjectDeviceLoss() { s_injectLoss = true; }
// The exchange reads and clears the flag in one step, so a single injection is reported to one
// caller.
bool Gfx_TakeInjectedLoss() { return s_injectLoss.exchange(false); }
GfxDevice* Gfx_CurrentDevice() { return s_current; }
void Gfx_SetCurrentDevice(GfxDevice* device) { s_current = device; }

// ---------------------------------------------------------------- resources

GfxResource::GfxResource(GfxDevice* device, Pool pool) : m_device(device), m_pool(pool) {}
GfxResource::~GfxResource() = default;

// A surface inside a texture passes the call to its container, so the whole texture lives or dies
// by one count. When the count reaches zero the device is told first, while the object is still
// intact, and it is deleted last. A resource whose device has gone is simply deleted.
uint32_t GfxResource::Release() {
    if (m_container) return m_container->Release();
    if (m_refs == 0) return 0;
    uint32_t left = --m_refs;
    if (left == 0) {
        if (m_device) {
            m_device->OnResourceDestroyed(this);
            m_device->Unregister(this);
        }
        delete this;
    }
    return left;
}

GfxSurface::GfxSurface(GfxDevice* device, Pool pool, Kind kind, int32_t w, int32_t h, Format format)
    : GfxResource(device, pool), m_kind(kind), m_width(w), m_height(h), m_format(format) {
    int bpp = std::max(Gfx_FormatBytes(format), kind == DepthStencil ? 4 : 1);
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels at 2 bytes each make 10, which
    // becomes a pitch of 12.
    m_pitch = (w * bpp + 3) & ~3;
    // Asking for at least one byte means a null from calloc can be read as a failed allocation.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(m_pitch) * static_cast<size_t>(h), 1);
    m_bits.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!m_bits) throw std::bad_alloc();
}

// Hands out a pointer into the CPU copy, with one lock at a time per surface. Right and bottom are
// exclusive, so a rect may end exactly at the width and height, but empty rects are refused.
Result GfxSurface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
    if (m_locked || !out || m_kind == DepthStencil) return GFXERR_INVALIDCALL;
    Rect r{0, 0, m_width, m_height};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > m_width || rect->bottom > m_height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return GFXERR_INVALIDCALL;
        r = *rect;
    }
    // The rect and flags are stored before the hook runs, and they stay set after unlocking so
    // that OnSurfaceUnlocked() can read them.
    lockedRect = r;
    lockFlags = flags;
    m_locked = true;
    if (m_device) m_device->OnSurfaceLocked(this);
    int bpp = std::max(Gfx_FormatBytes(m_format), 1);
    out->pitch = m_pitch;
    // The pointer addresses the rect's top left pixel, while the pitch stays that of the full
    // surface. With a pitch of 64 and 4-byte pixels, left 2 and top 3 give 3 * 64 + 2 * 4 = 200.
    out->bits = m_bits.get() + static_cast<size_t>(r.top) * static_cast<size_t>(m_pitch) + static_cast<size_t>(r.left * bpp);
    return GFX_OK;
}

Result GfxSurface::UnlockRect() {
    if (!m_locked) return GFXERR_INVALIDCALL;
    m_locked = false;
    // A read-only lock changed nothing, so the device is not notified.
    if (m_device && !(lockFlags & LOCK_READONLY)) m_device->OnSurfaceUnlocked(this);
    return GFX_OK;
}

GfxTexture::GfxTexture(GfxDevice* device, Pool pool, uint32_t usage) : GfxResource(device, pool), m_usage(usage) {}

GfxTexture::~GfxTexture() {
    // In an array texture m_levels[0] is the same surface as m_layers[0], so going through one
    // list avoids deleting it twice.
    if (isArray()) {
        for (GfxSurface* s : m_layers) delete s;
    } else {
        for (GfxSurface* s : m_levels) delete s;
    }
}

Result GfxTexture::LockLayerRect(int layer, LockedRect* out, const Rect* rect, uint32_t flags) {
    if (layer < 0 || layer >= layerCount()) return GFXERR_INVALIDCALL;
    return layerSurface(layer)->LockRect(out, rect, flags);
}

Result GfxTexture::UnlockLayerRect(int layer) {
    if (layer < 0 || layer >= layerCount()) return GFXERR_INVALIDCALL;
    return layerSurface(layer)->UnlockRect();
}

Result GfxTexture::LockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags) {
    if (level < 0 || level >= levelCount()) return GFXERR_INVALIDCALL;
    return m_levels[static_cast<size_t>(level)]->LockRect(out, rect, flags);
}

Result GfxTexture::UnlockRect(int level) {
    if (level < 0 || level >= levelCount()) return GFXERR_INVALIDCALL;
    return m_levels[static_cast<size_t>(level)]->UnlockRect();
}

Result GfxTexture::GetSurfaceLevel(int level, GfxSurface** out) {
    if (level < 0 || level >= levelCount() || !out) return GFXERR_INVALIDCALL;
    *out = m_levels[static_cast<size_t>(level)];
    // The reference is taken on the texture. It is balanced by Release() on the returned surface,
    // which forwards to its container.
    AddRef();
    return GFX_OK;
}

GfxBuffer::GfxBuffer(GfxDevice* device, Pool pool, bool index, uint32_t length, uint32_t usage, uint32_t fvf, Format ifmt)
    : GfxResource(device, pool), m_index(index), m_usage(usage), m_fvf(fvf), m_indexFormat(ifmt), m_data(length, 0) {}

// A size of 0 means everything from the offset to the end: offset 40 in a 100-byte buffer locks 60
// bytes.
Result GfxBuffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    if (m_locked || !out || offset > m_data.size()) return GFXERR_INVALIDCALL;
    if (size == 0) size = static_cast<uint32_t>(m_data.size()) - offset;
    // Comparing with the remaining space avoids the wraparound that offset + size could suffer.
    if (size > m_data.size() - offset) return GFXERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    *out = m_data.data() + offset;
    return GFX_OK;
}

Result GfxBuffer::Unlock() {
    if (!m_locked) return GFXERR_INVALIDCALL;
    m_locked = false;
    // Equal ends mean no range is pending. Otherwise the range grows to cover both writes,
    // including the gap: 0 to 16 followed by 64 to 80 becomes 0 to 80. The range lasts until
    // OnBufferUnlocked() or a backend clears it.
    if (dirtyFrom == dirtyTo) {
        dirtyFrom = m_lockOffset;
        dirtyTo = m_lockOffset + m_lockSize;
    } else {
        dirtyFrom = std::min(dirtyFrom, m_lockOffset);
        dirtyTo = std::max(dirtyTo, m_lockOffset + m_lockSize);
    }
    if (m_device) m_device->OnBufferUnlocked(this);
    return GFX_OK;
}

// Declarations and shaders use the managed pool, so they are not counted among the resources that
// block GfxDevice::Reset().
GfxVertexDecl::GfxVertexDecl(GfxDevice* device, std::vector<VertexElement> elements)
    : GfxResource(device, POOL_MANAGED), m_elements(std::move(elements)) {}

GfxShader::GfxShader(GfxDevice* device, bool pixel, std::string source, uint32_t id)
    : GfxResource(device, POOL_MANAGED), m_pixel(pixel), m_source(std::move(source)), m_id(id) {}

}  // namespace plat
