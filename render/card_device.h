// The card device: the graphics system object and the one device of the game window,
// display modes, depth and texture formats, reset, shut-down and the start-up probe.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

// One texture-format descriptor (eight words as the card layer keeps them).
struct CardTexFormat {
    int32_t format;  // plat::Format
    int32_t zero0;
    int32_t redBits, greenBits, blueBits, alphaBits;
    int32_t zero1;
    int32_t bytesPerPixel;
};

constexpr int kCardTexAlpha = 0;  // slot of the alpha texture format
constexpr int kCardTexMask = 1;   // slot of the one-bit mask format
constexpr int kCardTexOther = 2;  // slot of the opaque format

struct CardDevice {
    plat::GfxSystem* d3d = nullptr;
    plat::GfxDevice* device = nullptr;
    plat::Caps caps;
    CardTexFormat texFormats[3] = {};
    int32_t textureMemAtCreate = 0;
    int32_t textureMemLast = 0;
};

struct D3DApp {
    int32_t adapterCount = 0;
    int32_t adapterIndex = 0;
    int32_t pixelSize = 0;                // bytes per display pixel: 2, or 4 for 24/32-bit formats
    plat::Format displayFormat = plat::FMT_UNKNOWN;
    plat::Format depthFormat = plat::FMT_UNKNOWN;
    int32_t modeCount = 0;
    plat::DisplayMode* modes = nullptr;   // owned; replaced on every enumeration
    int32_t pickedMode = 0;               // index into modes, or kCardBogusMode
    int32_t pickedWidth = 0, pickedHeight = 0, pickedRefresh = 0;
    CardDevice* card = nullptr;           // owned for the whole run
    int32_t vsMajor = 0, psMajor = 0;     // shader major versions
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t clientX = 0, clientY = 0;
    plat::GfxSurface* backBuffer = nullptr;  // set only while the back buffer is locked
};

constexpr int32_t kCardBogusMode = -100;         // picked index when the configured mode is missing
constexpr int32_t kCardLowVideoMemory = 4194304;  // warn once below this many free bytes

extern D3DApp API;
extern int32_t gD3DActive;     // 1 when the 3D renderer is in use (always, in this system)
extern int32_t gCardHardware;  // set when the device rasterizes in hardware
extern int32_t gD3DCapable;    // set by the start-up probe when a usable device exists

int Card_Init_DD_D3D();
int CC_Init_DirectDraw(D3DApp* app);
int CC_Create_Direct3D(D3DApp* app);
int CC_Enum_Direct3DDevices(D3DApp* app);
int CC_PickZBufferFormat(D3DApp* app);
int CC_PickDisplayMode(D3DApp* app);
// Index of the first mode with exactly these values, 0 when none matches.
int CC_FindDisplayMode(D3DApp* app, int width, int height, int refresh);
int CC_CreateDevice(D3DApp* app);
int CC_PickTextureFormats(D3DApp* app);
int CC_ClearTargets(D3DApp* app);
int CC_SetViewport(D3DApp* app);
void CC_GetClientArea(D3DApp* app, uint32_t window);
// Resets the device for a new resolution; the caller has released every default-pool
// resource first. 1 on success.
int CC_ResetCardForNewResolution(D3DApp* app, int width, int height);
void Card_Destroy_DD_D3D();
void CC_Release_DirectDraw(D3DApp* app);
// Start-up probe: 1 when a device with at least one display mode can be had.
int CC_CheckForD3D();
// Late set-up: fog colour, cache cursors, the frame timer. 1 on success.
int Card_Initialize();
void Card_KillTimerThread();
int Card_TimerIsActive();
void Card_SetTimerActive(int value);
void Card_CheckVideoMemory();
void Card_SetGamma(float gamma);

// The device, or null while the card is down.
plat::GfxDevice* Card_Device();
