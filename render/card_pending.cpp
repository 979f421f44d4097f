#include "render/card_pending.h"

#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/service_calls.h"
#include "shell/input_devices.h"

void Cursor_Set(int pointer) {}


int Mouse_Update(int context) { return 0; }
void Input_UpdateFrame(int context) {}
static int s_fieldCount = 0;

void Mouse_ClearFields() { s_fieldCount = 0; }
void Mouse_AddField(int id, int x, int y, int width, int height) {}
int MouseField_Add(int x0, int y0, int x1, int y1) { return s_fieldCount++; }

uint8_t gTypedChars[256][2] = {};
int32_t gMouseLookRight = 0;
int32_t gMouseLookLeftHold = 0;

void Input_PollKeys() {
    for (int vk = 1; vk < 256; ++vk) plat::GetAsyncKeyState(vk);
    DI_FlushKeyboard();
}

void Mouse_ResetButtons() {
    for (int n = 0; n < kMouseButtonCount; ++n) DI_MouseButton(n);
}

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
void Card_CreateWorldCache(int mode) { ServiceCall_Note("Card_CreateWorldCache(%d)", mode); }
void Card_DestroyWorldCache() { ServiceCall_Note("Card_DestroyWorldCache()"); }
void ModalFrame_Begin(int flags) {}
void Mouse_ResetLook() { gMouseLookRight = gMouseLookLeftHold = 0; }
int Water_LoadSurfaceTexture(const char* file) {
    ServiceCall_Note("Water_LoadSurfaceTexture(%s)", file);
    return plat::FileExists(file) ? 1 : 0;
}
void ClearColorLights() {}
void FreeColorLights() {}
void ClearTempLights() {}
void LightGrid_Clear() {}
int32_t gModelLightListRebuild = 0;
void FreeFrameLights() {}
