// Reset for a new resolution and the card's shut-down.
#include <cstring>

#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_local.h"
#include "render/cursor.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

using namespace plat;

// Resets the device for a new screen size and, in Card_Destroy_DD_D3D, takes the card layer down.
// The reset stores the size, picks a display mode, resets the device, then refreshes the client
// area and viewport before it clears and presents. It returns 1 on success and 0 when no mode fits
// or the reset fails; the stored size is not rolled back on failure.
int CC_ResetCardForNewResolution(D3DApp* app, int width, int height) {
    DebugLog("CC_ResetCardForNewResolution(%dx%d): BEGIN", width, height);
    gScreenWidth = width;
    gScreenHeight = height;
    CC_PickDisplayMode(app);
    if (app->pickedMode == kCardBogusMode) {
        DebugLog("CC_ResetCardForNewResolution(%dx%d) BOGUS APP EXIT", width, height);
        // Puts the desktop size into the configuration in place of the mode that found no match.
        SaveCONFIG_VideoMode(gDesktopWidth, gDesktopHeight, 60);
        return 0;
    }
    PresentParams pp = Card_PresentParams(app);
    if (Screen_IsFullScreen())
        DebugLog("CC_ResetCardForNewResolution(%dx%d) API->WH(%dx%d) FORMAT:%d", width, height, app->pickedWidth,
                 app->pickedHeight, static_cast<int>(app->displayFormat));
    DebugLog("CC_ResetCardForNewResolution: RESET BEGIN");
    GfxDevice* d = app->card ? app->card->device : nullptr;
    // A missing device counts as a failed reset, so d is not null past the check below.
    Result r = d ? d->Reset(pp) : GFXERR_INVALIDCALL;
    if (r != GFX_OK) {
        char line[128];
        std::snprintf(line, sizeof line, "CC_ResetCardForNewResolution::Reset() error(%s)", Gfx_ResultName(r));
        DebugLog("%s", line);
        return 0;
    }
    DebugLog("CC_ResetCardForNewResolution(): RESET SUCCESS!");
    CC_GetClientArea(app, gHWnd);
    CC_SetViewport(app);
    DebugLog("CC_ResetCardForNewResolution(): CLEAR BUFFERS");
    // Present moves on to the next buffer, so two rounds clear both.
    for (int i = 0; i < 2; ++i) {
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        d->Present(nullptr, nullptr);
    }
    Cursor_Clip(true);
    DebugLog("CC_ResetCardForNewResolution(): DONE");
    return 1;
}

void Card_Destroy_DD_D3D() {
    DebugLog("Card_Destroy_DD_D3D(): Begin");
    Card_KillTimerThread();
    DebugLog("\tCard_KillTimerThread(): Done");
    if (GfxDevice* d = Card_Device()) {
        // The device holds references to bound textures; unbinding drops them before the release.
        d->SetTexture(0, nullptr);
        d->SetTexture(1, nullptr);
    }
    Card_EndScene();
    if (s_DDCanvas) {
        s_DDCanvas->Release();
        s_DDCanvas = nullptr;
    }
    DebugLog("\ts_DDCanvas released...");
    if (gCanvas) gCanvas->pixels = nullptr;
    if (gCanvas2) gCanvas2->pixels = nullptr;
    CC_Release_DirectDraw(&API);
    DebugLog("\tCC_Release_DirectDraw(): Done");
}
