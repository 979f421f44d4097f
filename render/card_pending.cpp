#include "render/card_pending.h"

#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/service_calls.h"
#include "shell/input_devices.h"





// Until the GUI pages are built, a page holds only its picture (when the file exists).
GUIPageEntry gGUIPages[kGUIPages];
void VX5150_LoadGUIPage(int page) {}
void VX5150_ReleaseGUI(int page) {
    if (page < 0 || page >= kGUIPages) return;
    Bitmap_Free(gGUIPages[page].bitmap);
    gGUIPages[page] = GUIPageEntry{};
}
void VX5150_LoadGUI(int page, const char* file) {
    ServiceCall_Note("VX5150_LoadGUI(%d, %s)", page, file);
    if (page < 0 || page >= kGUIPages) return;
    VX5150_ReleaseGUI(page);
    char path[260];
    std::snprintf(path, sizeof path, "interface_VX5150/%s", file);
    if (plat::FileExists(path)) gGUIPages[page].bitmap = Bmp16_Load(path);
}
void GUIPage_FreeTexture(int page) {
    if (page >= 0 && page < kGUIPages) gGUIPages[page].texture = nullptr;
}
void GreyIcons_Create() {}
void GreyIcons_Free() {}
void QRTZ_GUI_DrawBackdrop(int page, int area) {}
void UI_ShowTwoLineBox(const char* title, const char* text) { ServiceCall_Note("UI_ShowTwoLineBox(%s)", text); }
int32_t gTwoLineBoxHeight = 160;

void Card_ResetClip2D() {}
void ModalFrame_Begin(int flags) {}
int32_t gModelLightListRebuild = 0;
void QRTZ_GUI_DrawAreaId(int page, int area, int x, int y) {
    ServiceCall_Note("QRTZ_GUI_DrawAreaId(%d, %d)", page, area);
}
