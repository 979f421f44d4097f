// Card set-up: the graphics object, adapters, display modes, depth and texture formats,
// the device and its viewport.
#include "render/card_device.h"

#include <cstdlib>
#include <cstring>

#include "render/card_draw.h"
#include "render/card_local.h"
#include "render/card_state.h"
#include "render/cursor.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_timer.h"

using namespace plat;

// Brings up the graphics system and the one device, and keeps what was chosen in API, which the
// other card code reads through Card_Device. Set-up runs in a fixed order, each step using the
// results of the one before: create the system object, enumerate modes for a display format,
// choose a depth format, match the configured mode, create the device, then measure the client
// area and set the viewport. A failing step returns 0 and Card_Init_DD_D3D releases whatever had
// been made. The start-up probe runs the first of these steps on a D3DApp of its own, so API stays
// untouched.
D3DApp API;
int32_t gD3DActive = 1;
int32_t gCardHardware = 0;

namespace {

// Listed in order of preference: CC_PickZBufferFormat takes the first one the adapter accepts.
constexpr Format kDepthFormats[] = {FMT_D24S8, FMT_D24X4S4, FMT_D24FS8, FMT_D24X8, FMT_D32,
                                    FMT_D32F_LOCKABLE, FMT_D15S1, FMT_D16, FMT_D16_LOCKABLE};
// A display with 2 bytes a pixel starts at this index and so skips the six 24-bit and 32-bit depth
// formats before it.
constexpr int kDepthStartFor16Bit = 6;  // D15S1
constexpr Format kDisplayFormats32[] = {FMT_X8R8G8B8, FMT_A8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5};
constexpr Format kDisplayFormats16[] = {FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5};

// CC_PickTextureFormats addresses these rows by number: 0 and 1 are the alpha candidates, 2 the
// mask, 3 to 5 the opaque ones. Moving a row changes which slot it can fill.
constexpr CardTexFormat kTexFormats[] = {
    {FMT_A8R8G8B8, 0, 8, 8, 8, 8, 0, 4}, {FMT_A4R4G4B4, 0, 4, 4, 4, 4, 0, 2}, {FMT_A1R5G5B5, 0, 5, 5, 5, 1, 0, 2},
    {FMT_R5G6B5, 0, 5, 6, 5, 0, 0, 2},   {FMT_X1R5G5B5, 0, 5, 5, 5, 0, 0, 2}, {FMT_R8G8B8, 0, 8, 8, 8, 0, 0, 3},
};

bool s_lowMemoryLogged = false;

bool IsFullScreen() { return Screen_IsFullScreen(); }

// Asks for a plain texture under the current display format, so displayFormat has to be chosen
// before this is called.
bool TexFormatOk(D3DApp* app, Format f) {
    return app->card->d3d->CheckDeviceFormat(app->adapterIndex, app->displayFormat, 0, false, f) == GFX_OK;
}

}  // namespace

GfxDevice* Card_Device() { return API.card ? API.card->device : nullptr; }

PresentParams Card_PresentParams(D3DApp* app) {
    PresentParams pp;
    if (IsFullScreen()) {
        pp.backBufferWidth = app->pickedWidth;
        pp.backBufferHeight = app->pickedHeight;
        pp.backBufferFormat = app->displayFormat;
    } else {
        // Windowed: the size comes from the window, which is sized to the picked mode.
        pp.backBufferWidth = app->pickedWidth;
        pp.backBufferHeight = app->pickedHeight;
        // By the Direct3D 9 convention an unknown back buffer format in a window means the format
        // of the desktop.
        pp.backBufferFormat = FMT_UNKNOWN;
    }
    pp.windowed = !IsFullScreen();
    pp.autoDepthStencil = true;
    pp.autoDepthStencilFormat = app->depthFormat;
    pp.lockableBackBuffer = true;
    pp.deviceWindow = gHWnd;
    return pp;
}

int Card_Init_DD_D3D() {
    DebugLog("Card_Init_DD_D3D(): Begin");
    // The CardDevice outlives the reset of API and is used again. The mode list has to be freed
    // before the reset, which would otherwise drop the only pointer to it.
    CardDevice* keep = API.card;
    delete[] API.modes;  // a card opened again enumerates its modes afresh
    API = D3DApp{};
    API.card = keep;
    if (!CC_Init_DirectDraw(&API)) {
        // Set-up may have stopped at any step; the release copes with a missing card, device or
        // system object.
        CC_Release_DirectDraw(&API);
        DebugLog("CC_Init_DirectDraw() FAILURE");
        return 0;
    }
    DebugLog("CC_Init_DirectDraw(): Done");
    Card_Software_Compliant();
    DebugLog("Card_Software_Compliant(): Done");
    Card_CheckVideoMemory();
    Card_SetDirtyRegion(gScreenWidth, gScreenHeight);
    return 1;
}

int CC_Init_DirectDraw(D3DApp* app) {
    DebugLog("CC_Init_DirectDraw(): Begin");
    if (!CC_Create_Direct3D(app)) return 0;
    app->adapterCount = app->card->d3d->GetAdapterCount();
    // This loop only writes to the log: an adapter that can't be identified ends the listing but
    // not the set-up.
    for (int i = 0; i < app->adapterCount; ++i) {
        AdapterIdentifier id;
        if (app->card->d3d->GetAdapterIdentifier(i, 0, &id) != GFX_OK) {
            DebugLog("GetAdapterIdentifier(.) FAILED");
            break;
        }
        DebugLog("Adapter Information: %s\r\n\t%s\r\n\t%s", id.driver.c_str(), id.description.c_str(),
                 id.deviceName.c_str());
    }
    app->adapterIndex = 0;
    // Enumeration only ever raises this to 4, so the 16-bit value must be in place first.
    app->pixelSize = 2;
    // The order matters: the depth choice needs the display format and pixel size found by the
    // enumeration, and the mode choice searches the list it builds.
    if (!CC_Enum_Direct3DDevices(app) || !CC_PickZBufferFormat(app) || !CC_PickDisplayMode(app)) return 0;
    // CC_PickDisplayMode returns 1 even without a match, so the marker is tested here. The start
    // still fails, but the configuration now holds the desktop size at 60.
    if (app->pickedMode == kCardBogusMode) {
        SaveCONFIG_VideoMode(gDesktopWidth, gDesktopHeight, 60);
        return 0;
    }
    if (!CC_CreateDevice(app)) return 0;
    // The viewport takes its size from the client area, so the measuring comes first.
    CC_GetClientArea(app, gHWnd);
    CC_SetViewport(app);
    Card_SetGamma(1.0f);
    Cursor_Clip(true);
    return 1;
}

int CC_Create_Direct3D(D3DApp* app) {
    // An existing CardDevice is reused, but its d3d pointer is overwritten; an earlier system
    // object must have been released by then.
    if (!app->card) app->card = new CardDevice();
    app->card->d3d = Gfx_Create(32);
    if (!app->card->d3d) {
        DebugLog("CC_Create_Direct3D::Direct3DCreate9(.) FAILURE");
        return 0;
    }
    DebugLog("CC_Create_Direct3D() OK");
    return 1;
}

int CC_Enum_Direct3DDevices(D3DApp* app) {
    GfxSystem* d3d = app->card->d3d;
    int count = 0;
    if (IsFullScreen()) {
        const Format* list = gScreenBits == 32 ? kDisplayFormats32 : kDisplayFormats16;
        int n = gScreenBits == 32 ? static_cast<int>(std::size(kDisplayFormats32)) : static_cast<int>(std::size(kDisplayFormats16));
        // The search goes on while count is 0, so a format the adapter accepts but has no modes
        // for is passed over too.
        for (int i = 0; i < n && count == 0; ++i) {
            if (d3d->CheckDeviceType(app->adapterIndex, list[i], list[i], false) != GFX_OK) continue;
            app->displayFormat = list[i];
            count = d3d->GetAdapterModeCount(app->adapterIndex, list[i]);
        }
    } else {
        // A window shares the desktop, so its format is taken as it is and gScreenBits plays no
        // part.
        DisplayMode desktop;
        d3d->GetAdapterDisplayMode(app->adapterIndex, &desktop);
        app->displayFormat = desktop.format;
        count = d3d->GetAdapterModeCount(app->adapterIndex, desktop.format);
    }
    if (app->displayFormat == FMT_R8G8B8 || app->displayFormat == FMT_A8R8G8B8 || app->displayFormat == FMT_X8R8G8B8)
        app->pixelSize = 4;
    if (count == 0) {
        DebugLog("CC_Enum_Direct3DDevices::EnumDevices() FAILURE");
        return 0;
    }
    delete[] app->modes;
    app->modes = new DisplayMode[static_cast<size_t>(count)]();
    app->modeCount = count;
    for (int i = 0; i < count; ++i) {
        d3d->EnumAdapterModes(app->adapterIndex, app->displayFormat, i, &app->modes[i]);
        DebugLog("Enum DisplayMode[%d] %dx%d Format:%d", i, app->modes[i].width, app->modes[i].height,
                 static_cast<int>(app->modes[i].format));
    }
    Caps& caps = app->card->caps;
    d3d->GetDeviceCaps(app->adapterIndex, &caps);
    DebugLog("CC_Enum_Direct3DDevices() OK");
    DebugLog("API->pixelSize: %d", app->pixelSize);
    if (caps.autoGenMipmap) DebugLog("D3D CAPS: Can autogen MIPMAP.");
    if (caps.drawPrimitives2Ex) DebugLog("D3D CAPS: Can drawPrimitive.");
    // Set but not cleared here, and the start-up probe also comes through this code, so the flag
    // can be 1 before the real set-up begins.
    if (caps.hwRasterization) {
        DebugLog("D3D CAPS: Can do rasterization on video card.");
        gCardHardware = 1;
    }
    if (caps.hwTransformAndLight) DebugLog("D3D CAPS: Can do T&L on video card.");
    if (caps.anisotropic) DebugLog("D3D CAPS: Device supports anisotropic filtering (MAX %d).", caps.maxAnisotropy);
    if (caps.rangeFog) DebugLog("D3D CAPS: Device supports range-based fog.");
    if (caps.wBuffer) DebugLog("D3D CAPS: Device supports depth buffering using w.");
    DebugLog("D3D CAPS: MAX Texture sizes are: %d, %d.", caps.maxTextureWidth, caps.maxTextureHeight);
    if (caps.perspectiveCorrect) DebugLog("D3D CAPS: Can do perspective correction.");
    if (caps.dotProduct3) DebugLog("D3D CAPS: Can do D3DTOP_DOTPRODUCT3 texture-blending.");
    DebugLog("D3D CAPS: MAX stages and textures are: %d, %d.", caps.maxTextureBlendStages, caps.maxSimultaneousTextures);
    // The version word holds the major number in its second byte and the minor in its lowest.
    // Version 3.0 is 0x0300: it is logged as FFFE0300 for vertex shaders and FFFF0300 for pixel
    // shaders, and the shift below yields 3.
    uint32_t vs = 0xFFFE0000u | caps.vertexShaderVersion, ps = 0xFFFF0000u | caps.pixelShaderVersion;
    DebugLog("D3D CAPS: Vertex shader and pixel shader versions: %X, %X.", vs, ps);
    app->vsMajor = static_cast<int32_t>((caps.vertexShaderVersion >> 8) & 0xFF);
    app->psMajor = static_cast<int32_t>((caps.pixelShaderVersion >> 8) & 0xFF);
    // A lower version is only logged; the enumeration still succeeds, and code that needs 3.0 has
    // to look at psMajor.
    if (caps.pixelShaderVersion < 0x0300) DebugLog("PIXEL SHADER 3.0 NOT SUPPORTED");
    return 1;
}

int CC_PickZBufferFormat(D3DApp* app) {
    int start = app->pixelSize == 2 ? kDepthStartFor16Bit : 0;
    for (int i = start; i < static_cast<int>(std::size(kDepthFormats)); ++i) {
        // Stored before the test, so after a failure depthFormat holds the last format tried, not
        // a usable one.
        app->depthFormat = kDepthFormats[i];
        if (app->card->d3d->CheckDeviceFormat(0, app->displayFormat, USAGE_DEPTHSTENCIL, true, kDepthFormats[i]) == GFX_OK) {
            DebugLog("Using Z-Buffer format %d", static_cast<int>(kDepthFormats[i]));
            return 1;
        }
    }
    DebugLog("No valid Z-Buffer format found!");
    return 0;
}

int CC_PickDisplayMode(D3DApp* app) {
    for (int i = 0; i < app->modeCount; ++i) {
        const DisplayMode& m = app->modes[i];
        // Width, height and refresh must all match exactly, in a window as well: 1024x768 at 75
        // doesn't match a listed 1024x768 at 60.
        if (m.width == gScreenWidth && m.height == gScreenHeight && m.refresh == gScreenRefresh) {
            app->pickedMode = i;
            app->pickedWidth = m.width;
            app->pickedHeight = m.height;
            app->pickedRefresh = m.refresh;
            DebugLog("PICK DISPLAY MODE: %dx%d Format:%d Refresh:%d ", m.width, m.height, static_cast<int>(m.format),
                     m.refresh);
            return 1;
        }
    }
    // The picked width, height and refresh are left alone here, so callers must test pickedMode
    // before they use them.
    app->pickedMode = kCardBogusMode;
    DebugLog("PICK DISPLAY MODE: D3DAPP_BOGUS");
    return 1;
}

int CC_FindDisplayMode(D3DApp* app, int width, int height, int refresh) {
    for (int i = 0; i < app->modeCount; ++i)
        if (app->modes[i].width == width && app->modes[i].height == height && app->modes[i].refresh == refresh) return i;
    // 0 is also the index of the first mode, so the result alone doesn't tell a match there from
    // no match.
    return 0;
}

int CC_CreateDevice(D3DApp* app) {
    CardDevice* card = app->card;
    // An earlier device is let go first, since the pointer is about to receive the new one.
    if (card->device) {
        card->device->Release();
        card->device = nullptr;
    }
    PresentParams pp = Card_PresentParams(app);
    if (card->d3d->CreateDevice(app->adapterIndex, gHWnd, pp, &card->device) != GFX_OK) return 0;
    if (!IsFullScreen()) plat::Gfx_SetWindowFrame(gHWnd, 0, 0, app->pickedWidth, app->pickedHeight);
    // Read straight after creation, before this code has loaded any texture, as the starting
    // figure for free texture memory.
    card->textureMemAtCreate = static_cast<int32_t>(card->device->GetAvailableTextureMem());
    if (!CC_PickTextureFormats(app)) {
        card->device->Release();
        card->device = nullptr;
        return 0;
    }
    // Clearing and presenting once makes the first picture shown black instead of whatever the new
    // buffers held.
    CC_ClearTargets(app);
    card->device->Present(nullptr, nullptr);
    return 1;
}

int CC_PickTextureFormats(D3DApp* app) {
    CardTexFormat* slots = app->card->texFormats;
    std::memset(slots, 0, sizeof app->card->texFormats);
    if (TexFormatOk(app, static_cast<Format>(kTexFormats[0].format))) slots[kCardTexAlpha] = kTexFormats[0];
    else if (TexFormatOk(app, static_cast<Format>(kTexFormats[1].format))) slots[kCardTexAlpha] = kTexFormats[1];
    else {
        DebugLog("NO ALPHA TEXTURE FORMAT FOUND!");
        return 0;
    }
    // The mask slot falls back to the alpha format, which is why the alpha slot is filled first. A
    // missing mask format is therefore no failure, while a missing alpha or opaque format is.
    slots[kCardTexMask] = TexFormatOk(app, static_cast<Format>(kTexFormats[2].format)) ? kTexFormats[2] : slots[kCardTexAlpha];
    bool other = false;
    // The first accepted row wins, so 5:6:5 is preferred to 5:5:5, and 24-bit comes last.
    for (int row = 3; row <= 5 && !other; ++row) {
        if (!TexFormatOk(app, static_cast<Format>(kTexFormats[row].format))) continue;
        slots[kCardTexOther] = kTexFormats[row];
        other = true;
    }
    if (!other) {
        DebugLog("NO NORMAL TEXTURE FORMAT FOUND!");
        return 0;
    }
    const char* names[3] = {"Alpha", "Mask", "Other"};
    for (int s = 0; s < 3; ++s)
        DebugLog("%s Tex Format %d:%d:%d:%d bits Found!", names[s], slots[s].alphaBits, slots[s].redBits,
                 slots[s].greenBits, slots[s].blueBits);
    return 1;
}

int CC_ClearTargets(D3DApp* app) {
    GfxDevice* d = app->card ? app->card->device : nullptr;
    if (!d) return 0;
    // Depth is cleared to 1.0, the far end of the viewport's 0 to 1 range, so that anything nearer
    // passes a less-than depth test.
    return d->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 1.0f, 0) == GFX_OK;
}

int CC_SetViewport(D3DApp* app) {
    if (!app->card || !app->card->d3d || !app->card->device) return 0;
    Viewport vp{0, 0, app->clientWidth, app->clientHeight, 0.0f, 1.0f};
    return app->card->device->SetViewport(vp) == GFX_OK;
}

void CC_GetClientArea(D3DApp* app, uint32_t window) {
    int x = 0, y = 0, w = 0, h = 0;
    plat::Gfx_GetClientArea(window, &x, &y, &w, &h);
    // The device's picture is the back buffer's size, whatever the window was given.
    if (GfxDevice* d = app->card ? app->card->device : nullptr) {
        // Only the position is kept from the window once a device exists. A window of 800x600 over
        // a 1024x768 back buffer gives a client size of 1024x768.
        w = d->backBuffer->width();
        h = d->backBuffer->height();
    }
    app->clientX = x;
    app->clientY = y;
    app->clientWidth = w;
    app->clientHeight = h;
}

void CC_Release_DirectDraw(D3DApp* app) {
    if (!app->card) return;
    if (app->card->device) {
        // Release returns the references that remain; more than 0 means some other holder still
        // keeps the device alive.
        if (app->card->device->Release() > 0) DebugLog("\t\t***ERROR*** D3DDevice is still referenced.");
        DebugLog("\t\t D3DDevice Released");
    }
    // The device goes before the system object that created it. The CardDevice itself stays
    // allocated with null pointers, so Card_Device returns null until the card is opened again.
    if (app->card->d3d) app->card->d3d->Release();
    app->card->device = nullptr;
    app->card->d3d = nullptr;
    app->backBuffer = nullptr;
}

int32_t gD3DCapable = 0;

int CC_CheckForD3D() {
    DebugLog("CC_CheckForD3D() BEGIN");
    D3DApp probe;
    // D3DApp doesn't free what it points to, so the probe's card and mode list are deleted by hand
    // below, on success and failure alike.
    probe.card = new CardDevice();
    bool ok = CC_Create_Direct3D(&probe);
    if (ok) {
        probe.adapterIndex = 0;
        probe.pixelSize = 2;
        // The configured mode isn't looked for and no device is created: a wrong resolution in the
        // configuration doesn't make the probe fail.
        ok = CC_Enum_Direct3DDevices(&probe) && CC_PickZBufferFormat(&probe) && probe.modeCount > 0;
    }
    if (probe.card->d3d) probe.card->d3d->Release();
    delete probe.card;
    delete[] probe.modes;
    DebugLog(ok ? "CC_CheckForD3D() OK" : "CC_CheckForD3D() FAILED");
    gD3DCapable = ok ? 1 : 0;
    return ok ? 1 : 0;
}

int Card_Initialize() {
    DebugLog("Card_Initialize(): Begin");
    Card_SetFogColourMirror(0xFF000000u);
    WorldCache_ResetCursors();
    // The timer alone decides the result; the fog colour and cache cursors are already set when it
    // fails.
    if (D3DTimer_Create()) {
        DebugLog("D3DTimer_Create(): Done");
        return 1;
    }
    DebugLog("D3DTimer_Create(): FAIL");
    return 0;
}

void Card_KillTimerThread() {
    DebugLog("Card_KillTimerThread(): Begin");
    D3DTimer_Destroy();
    DebugLog("D3DTimer_Destroy(): Done");
}

int Card_TimerIsActive() { return D3DTimer_GetActive() == 1 ? 1 : 0; }

// Only exactly 1 switches the timer on; a value such as 2 or -1 switches it off.
void Card_SetTimerActive(int value) { D3DTimer_SetActive(value == 1 ? 1 : 0); }

void Card_CheckVideoMemory() {
    GfxDevice* d = Card_Device();
    if (!d) return;
    uint32_t mem = d->GetAvailableTextureMem();
    API.card->textureMemLast = static_cast<int32_t>(mem);
    // Compared as unsigned: 3 GiB free would be -1073741824 as an int32_t and would look like low
    // memory. The flag is not reset when the card is opened again, so the warning appears once in
    // a run.
    if (!s_lowMemoryLogged && mem < static_cast<uint32_t>(kCardLowVideoMemory)) {
        s_lowMemoryLogged = true;
        DebugLog("***WARNING*** FREE VIDEO MEMORY = %d", static_cast<int32_t>(mem));
    }
}

void Card_SetGamma(float) {}
