// The least forms of what the card layer calls in the program shell, the configuration,
// the multiplayer layer and the terrain renderer. Each is a weak definition: the owning
// module's own definition takes its place when it is linked in.
#include "render/card_frame.h"
#include "render/card_local.h"
#include "render/card_draw.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/idle.h"

__attribute__((weak)) void IdleService() { PumpMessages(); }

// Waits until the device can be reset, resets it and clears both buffers.
__attribute__((weak)) void QRTZ_LostDevice_Reset() {
    if (!Screen_IsFullScreen()) {
        DebugLog("QRTZ_LostDevice_Reset(): GDI MODE EXIT");
        return;
    }
    DebugLog("QRTZ_LostDevice_Reset(): BEGIN");
    plat::GfxDevice* d = Card_Device();
    while (d && d->TestCooperativeLevel() != plat::GFX_OK && d->TestCooperativeLevel() != plat::GFXERR_DEVICENOTRESET)
        PumpMessages();
    Card_ClearOverlays();
    if (!CC_ResetCardForNewResolution(&API, gScreenWidth, gScreenHeight)) {
        DebugLog("QRTZ_LostDevice_Reset(): CC_ResetCardForNewResolution() *FAILURE*");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        if (plat::GfxDevice* dev = Card_Device()) dev->Present(nullptr, nullptr);
    }
    DebugLog("QRTZ_LostDevice_Reset(): DONE");
}

__attribute__((weak)) void SaveCONFIG_VideoMode(int, int, int) {}
__attribute__((weak)) void Multi_CheckForMessages() {}
__attribute__((weak)) void Terrain_SetTextureStages() {}
