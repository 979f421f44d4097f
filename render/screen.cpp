#include "render/screen.h"

#include "shell/frame_timer.h"

int32_t gScreenWidth = 1280;
int32_t gScreenHeight = 1024;
int32_t gScreenDisplayUp = 0;

bool Screen_Open(int mode, int width, int height) {
    gScreenWidth = width;
    gScreenHeight = height;
    gScreenDisplayUp = 0;  // no display surface yet: the card layer is not built
    return true;
}

void Screen_Close() {
    D3DTimer_Destroy();
    gScreenDisplayUp = 0;
}

void Screen_MarkAllDirty() {}
