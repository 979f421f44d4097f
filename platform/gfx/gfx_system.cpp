// The adapter-level object (modes, format checks, device creation), the recording twin
// and the PNG writer.
#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <stb_image_write.h>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_local.h"
#include "platform/sys/sys.h"

namespace plat {
namespace {

// Sizes every adapter offers at 60 Hz, whatever the display reports.
constexpr int kCommonModes[][2] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440},
};

// Log lines and the vertex bytes of the latest draw that supplied any, shared by all recording
// devices. Gfx_ClearRecordedCalls empties the lines but leaves the vertices.
std::vector<std::string> s_recorded;
std::vector<uint8_t> s_recordedVertices;

// Indexed directly by RenderState, so the order must follow the enumerators. A name left out at
// the end would compile and leave a null pointer.
const char* const kRenderStateNames[RS_COUNT] = {
    "ZENABLE", "FILLMODE", "SHADEMODE", "ZWRITEENABLE", "ALPHATESTENABLE", "SRCBLEND", "DESTBLEND",
    "CULLMODE", "ZFUNC", "ALPHAREF", "ALPHAFUNC", "DITHERENABLE", "ALPHABLENDENABLE", "FOGENABLE",
    "SPECULARENABLE", "FOGCOLOR", "FOGTABLEMODE", "FOGSTART", "FOGEND", "FOGDENSITY", "RANGEFOGENABLE",
    "STENCILENABLE", "STENCILFAIL", "STENCILZFAIL", "STENCILPASS", "STENCILFUNC", "STENCILREF",
    "STENCILMASK", "STENCILWRITEMASK", "TEXTUREFACTOR", "CLIPPING", "LIGHTING", "AMBIENT",
    "FOGVERTEXMODE", "COLORVERTEX", "NORMALIZENORMALS", "DIFFUSEMATERIALSOURCE", "POINTSIZE",
    "POINTSIZE_MIN", "POINTSPRITEENABLE", "POINTSCALEENABLE", "MULTISAMPLEANTIALIAS",
    "COLORWRITEENABLE", "TWOSIDEDSTENCILMODE", "CCW_STENCILFAIL", "CCW_STENCILZFAIL", "CCW_STENCILPASS",
    "CCW_STENCILFUNC", "BLENDOP",
};

// The recording twin: keeps every state, checks every call like the GL device and logs
// draws, clears and presents. It has no picture.
class RecordingDevice final : public GfxDevice {
public:
    RecordingDevice(const Caps& c, const PresentParams& p) : GfxDevice(c, p) { recording = true; }

    Result Present(const Rect*, const Rect*) override {
        // A device already lost returns before asking for an injected loss, so it neither uses up
        // a pending one nor adds to the log.
        if (lost) return GFXERR_DEVICELOST;
        if (Gfx_TakeInjectedLoss()) {
            lost = true;
            Gfx_Record("Present DEVICELOST");
            return GFXERR_DEVICELOST;
        }
        ++m_stats.presents;
        Gfx_Record("Present");
        return GFX_OK;
    }

    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
        // A rejected clear leaves no log line. An accepted one logs the number of rectangles but
        // not their coordinates.
        if (count && !rects) return GFXERR_INVALIDCALL;
        char line[128];
        // Flags 3, opaque black, depth 1 and stencil 0 with no rectangles log as "Clear 0 3
        // FF000000 1 0".
        std::snprintf(line, sizeof line, "Clear %u %u %08X %g %u", count, flags, color, static_cast<double>(z), stencil);
        Gfx_Record(line);
        return GFX_OK;
    }

protected:
    void DoDraw(PrimitiveType type, uint32_t count, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                const void* indices, Format, GfxBuffer* vb, GfxBuffer*, int32_t, uint32_t, uint32_t) override {
        // The bytes are copied, so they outlast the caller's memory. A draw without a vertex
        // pointer keeps the previous copy. The cast widens the product before it can overflow 32
        // bits.
        if (vertices) s_recordedVertices.assign(vertices, vertices + static_cast<size_t>(stride) * vertexCount);
        // A null vb means the vertices came from the caller's memory, which selects the names
        // ending in UP.
        const char* name = vb ? (indices || indexBuffer ? "DrawIndexedPrimitive" : "DrawPrimitive")
                              : (indices ? "DrawIndexedPrimitiveUP" : "DrawPrimitiveUP");
        Gfx_Record(std::string(name) + " " + std::to_string(type) + " " + std::to_string(count));
        ++m_stats.backendDraws;
    }
};

}  // namespace

const char* Gfx_RenderStateName(RenderState state) {
    // The range check keeps a value cast from an arbitrary integer from reading outside the table.
    return state >= 0 && state < RS_COUNT ? kRenderStateNames[state] : "?";
}

void Gfx_Record(const std::string& line) { s_recorded.push_back(line); }
// This and Gfx_RecordedVertices return references to the live containers, so a later call or draw
// changes what the caller sees and can invalidate its iterators. Copy them to compare two moments.
const std::vector<std::string>& Gfx_RecordedCalls() { return s_recorded; }
void Gfx_ClearRecordedCalls() { s_recorded.clear(); }
const std::vector<uint8_t>& Gfx_RecordedVertices() { return s_recordedVertices; }

GfxDevice* Gfx_CreateRecordingDevice(const Caps& caps, const PresentParams& params) {
    return new RecordingDevice(caps, params);
}

bool Gfx_WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
    // Extra pixels are ignored, but too few fail here, before the loop could read past the end.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
        // Writes red, green, blue and drops alpha: 0xFF102030 becomes 10 20 30. Rows are packed
        // without padding, hence the w * 3 stride passed to the writer.
        rgb[i * 3 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

// ---------------------------------------------------------------- the system object

GfxSystem::GfxSystem(Backend backend) : m_backend(backend) {
    // Modes are gathered with repeats, sorted, then copied without repeats, so m_modes ends up
    // ordered by width, height and refresh rate. A 1920x1080 desktop is added twice at 60 Hz and
    // kept once.
    std::vector<DisplayMode> modes;
    auto add = [&](int w, int h, int hz) {
        // Drops unusable entries, such as a desktop size left at 0x0 or a refresh rate of 0, which
        // SDL uses for unspecified.
        if (w > 0 && h > 0 && hz > 0) modes.push_back(DisplayMode{w, h, hz, FMT_X8R8G8B8});
    };
    for (auto& m : kCommonModes) add(m[0], m[1], 60);
    int dw = 0, dh = 0;
    GetDesktopSize(&dw, &dh);
    add(dw, dh, 60);
    // Only an on-screen OpenGL system asks SDL for modes. If SDL reports an error, n is negative
    // and the loop does not run.
    if (backend == OpenGL && !Sys_IsOffscreen()) {
        int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) == 0) add(m.w, m.h, m.refresh_rate);
        }
    }
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width) return a.width < b.width;
        if (a.height != b.height) return a.height < b.height;
        return a.refresh < b.refresh;
    });
    // Comparing with the last kept mode alone is enough because sorting has put equal modes side
    // by side.
    for (const DisplayMode& m : modes)
        if (m_modes.empty() || m_modes.back().width != m.width || m_modes.back().height != m.height ||
            m_modes.back().refresh != m.refresh)
            m_modes.push_back(m);
}

GfxSystem::~GfxSystem() = default;

uint32_t GfxSystem::Release() {
    if (m_refs == 0) return 0;
    // The count is copied because m_refs no longer exists after the delete. The object must
    // therefore come from new, and callers must drop their pointer once 0 is returned.
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

Result GfxSystem::GetAdapterIdentifier(int adapter, uint32_t, AdapterIdentifier* out) const {
    if (adapter != 0 || !out) return GFXERR_INVALIDCALL;
    // SDL returns null when it has no driver or display name, and building a string from null is
    // undefined, so both names have fallbacks.
    const char* video = m_backend == OpenGL ? SDL_GetCurrentVideoDriver() : "recording";
    out->driver = "OpenGL 3.3 core";
    out->description = std::string("SDL video: ") + (video ? video : "none");
    const char* display = m_backend == OpenGL ? SDL_GetDisplayName(0) : nullptr;
    out->deviceName = display ? display : "DISPLAY1";
    return GFX_OK;
}

Result GfxSystem::CheckDeviceType(int adapter, Format display, Format backBuffer, bool) const {
    if (adapter != 0) return GFXERR_INVALIDCALL;
    if (display != FMT_X8R8G8B8) return GFXERR_NOTAVAILABLE;
    // FMT_UNKNOWN is accepted as a back buffer format beside the two 32-bit ones.
    if (backBuffer != FMT_X8R8G8B8 && backBuffer != FMT_A8R8G8B8 && backBuffer != FMT_UNKNOWN) return GFXERR_NOTAVAILABLE;
    return GFX_OK;
}

int GfxSystem::GetAdapterModeCount(int adapter, Format format) const {
    // Other formats report no modes, matching EnumAdapterModes, which refuses every index for
    // them.
    if (adapter != 0 || format != FMT_X8R8G8B8) return 0;
    return static_cast<int>(m_modes.size());
}

Result GfxSystem::EnumAdapterModes(int adapter, Format format, int index, DisplayMode* out) const {
    if (adapter != 0 || format != FMT_X8R8G8B8 || index < 0 || index >= static_cast<int>(m_modes.size()) || !out)
        return GFXERR_INVALIDCALL;
    *out = m_modes[static_cast<size_t>(index)];
    return GFX_OK;
}

Result GfxSystem::GetAdapterDisplayMode(int adapter, DisplayMode* out) const {
    if (adapter != 0 || !out) return GFXERR_INVALIDCALL;
    int w = 0, h = 0;
    GetDesktopSize(&w, &h);
    *out = DisplayMode{w, h, 60, FMT_X8R8G8B8};
    return GFX_OK;
}

Result GfxSystem::CheckDeviceFormat(int adapter, Format display, uint32_t usage, bool surfaceResource, Format check) const {
    if (adapter != 0 || display != FMT_X8R8G8B8) return GFXERR_INVALIDCALL;
    // Depth is tested first, so a usage with both flags is judged as depth. Depth formats are
    // offered for surfaces only, not for textures.
    if (usage & USAGE_DEPTHSTENCIL)
        return surfaceResource && (check == FMT_D24S8 || check == FMT_D24X8) ? GFX_OK : GFXERR_NOTAVAILABLE;
    if (usage & USAGE_RENDERTARGET)
        return check == FMT_X8R8G8B8 || check == FMT_A8R8G8B8 ? GFX_OK : GFXERR_NOTAVAILABLE;
    // For other usages, a format is supported if it has a known byte size.
    return Gfx_FormatBytes(check) > 0 ? GFX_OK : GFXERR_NOTAVAILABLE;
}

Result GfxSystem::GetDeviceCaps(int adapter, Caps* out) const {
    if (adapter != 0 || !out) return GFXERR_INVALIDCALL;
    *out = Gfx_EffectiveCaps();
    return GFX_OK;
}

Result GfxSystem::CreateDevice(int adapter, uint32_t window, const PresentParams& params, GfxDevice** out) {
    if (adapter != 0 || !out) return GFXERR_INVALIDCALL;
    // Works on a copy, so the caller's parameters do not receive the size filled in below.
    PresentParams p = params;
    // One missing side replaces both: 800x0 takes the whole window size and does not keep the 800.
    // The desktop size is used when there is no native window or its size is empty.
    if (p.backBufferWidth <= 0 || p.backBufferHeight <= 0) {
        int w = 0, h = 0;
        if (auto* sdl = static_cast<SDL_Window*>(Window_Native(window))) SDL_GetWindowSize(sdl, &w, &h);
        if (w <= 0 || h <= 0) GetDesktopSize(&w, &h);
        p.backBufferWidth = w;
        p.backBufferHeight = h;
    }
    p.deviceWindow = window;
    Result r = GFX_OK;
    GfxDevice* device = m_backend == OpenGL ? Gfx_CreateGlDevice(window, Gfx_EffectiveCaps(), p, &r)
                                            : Gfx_CreateRecordingDevice(Gfx_EffectiveCaps(), p);
    // Only the OpenGL path can set r. A null device with a success code still has to be reported
    // as a failure, hence the fallback.
    if (!device) return Gfx_Failed(r) ? r : GFXERR_NOTAVAILABLE;
    // Reached only with a working device, so a failed creation leaves both the current device and
    // *out as they were.
    Gfx_SetCurrentDevice(device);
    *out = device;
    return GFX_OK;
}

void Gfx_SetWindowFrame(uint32_t window, int x, int y, int w, int h) {
    auto* sdl = static_cast<SDL_Window*>(Window_Native(window));
    if (!sdl) return;
    SDL_SetWindowPosition(sdl, x, y);
    SDL_SetWindowSize(sdl, w, h);
}

void Gfx_GetClientArea(uint32_t window, int* x, int* y, int* w, int* h) {
    *x = *y = *w = *h = 0;
    auto* sdl = static_cast<SDL_Window*>(Window_Native(window));
    if (!sdl) return;
    SDL_GetWindowPosition(sdl, x, y);
    SDL_GetWindowSize(sdl, w, h);
}

GfxSystem* Gfx_Create(int sdkVersion) {
    if (sdkVersion != 32) return nullptr;
    // Recording is chosen before Sys_Init, so that path does not depend on system start-up
    // succeeding.
    if (Setting("VORNAK_GFX") == "record") return new GfxSystem(GfxSystem::Recording);
    if (!Sys_Init()) return nullptr;
    return new GfxSystem(GfxSystem::OpenGL);
}

}  // namespace plat
