// The card brought up once per benchmark program on the offscreen display, at 1280 x 1024.
#pragma once

#include <cstdlib>

#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/screen.h"
#include "shell/entry.h"

namespace benchcard {

// False when no offscreen display can be had (the benchmark then skips).
inline bool OpenOffscreenCard() {
    static bool open = false;
    if (open) return true;
    setenv("VORNAK_VIDEO", "offscreen", 0);
    if (!plat::Sys_Init()) return false;
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    gScreenRefresh = 60;
    gHWnd = plat::Window_Create("Vornak", gScreenWidth, gScreenHeight, nullptr);
    open = gHWnd && Screen_Open(kScreenModeFull, gScreenWidth, gScreenHeight) && Card_Initialize();
    return open;
}

}  // namespace benchcard
