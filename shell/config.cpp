#include "shell/config.h"

#include <cstdio>

#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

int32_t gDesktopWidth = 0;
int32_t gDesktopHeight = 0;

int ConfigGamma_Load() {
    if (!plat::FileExists("config.dat")) {
        gScreenWidth = gDesktopWidth;
        gScreenHeight = gDesktopHeight;
        DebugLog("VX5150: CONFIG.DAT NOT FOUND - USING DESKTOP RESOLUTION: %dx%d", gDesktopWidth, gDesktopHeight);
    }
    if (gWindowedMode) {
        gScreenWidth = gWindowedWidth;
        gScreenHeight = gWindowedHeight;
    }
    return 1;
}
