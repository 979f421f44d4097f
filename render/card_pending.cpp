#include "render/card_pending.h"

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "shell/service_calls.h"
#include "render/screen.h"
#include "shell/input_devices.h"

void Cursor_Set(int pointer) {}


int Mouse_Update(int context) { return 0; }
void Input_UpdateFrame(int context) {}
void Mouse_ClearFields() {}
void Mouse_AddField(int id, int x, int y, int width, int height) {}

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

int32_t GUI_ScaleX(int32_t x) {
    // Wider than 4:3 the layout keeps 4:3 of the height.
    int32_t width = gScreenWidth * 3 > gScreenHeight * 4 ? gScreenHeight * 4 / 3 : gScreenWidth;
    return x * width / 1280;
}

namespace {
// Stands for a loaded picture until the image loaders exist: a picture is "loaded" when its
// file can be found.
Bmp16* LoadedMark(const char* file) {
    static char mark;
    return plat::FileExists(file) ? reinterpret_cast<Bmp16*>(&mark) : nullptr;
}
char s_pageMark;
}  // namespace

Bmp16* Bmp16_Load(const char* file) { return LoadedMark(file); }
Bmp16* Bmp16_MaskLoad(const char* file, uint32_t key) { return LoadedMark(file); }
int Bitmap_Free(Bmp16* image) { return 0; }

void LoadFONTS() {}
void FreeFONTS() {}
void LoadSTRINGS() {}
void IName_Load() {}
void MName_Load() {}
void PName_Load() {}
void PName_Free() {}
void MName_Free() {}
void SysString_Free() {}
const char* SysString_Text(int id) { return id == 4000 ? "Unable to start the sound system (error %d)." : ""; }

GUIPageEntry gGUIPages[kGUIPages];
void VX5150_LoadGUIPage(int page) {
    if (page < 0 || page >= kGUIPages) return;
    gGUIPages[page].bitmap = reinterpret_cast<Bmp16*>(&s_pageMark);
    gGUIPages[page].texture = &s_pageMark;
}
void VX5150_ReleaseGUI(int page) {
    if (page < 0 || page >= kGUIPages) return;
    gGUIPages[page] = GUIPageEntry{};
}
void VX5150_LoadGUI(int page, const char* file) {
    ServiceCall_Note("VX5150_LoadGUI(%d, %s)", page, file);
    VX5150_LoadGUIPage(page);
}
void GUIPage_FreeTexture(int page) {
    if (page >= 0 && page < kGUIPages) gGUIPages[page].texture = nullptr;
}
void GreyIcons_Create() {}
void GreyIcons_Free() {}
void QRTZ_GUI_DrawBackdrop(int page, int area) {}
void GUIText_DrawCentred(int font, const char* text, int x, int y, float scale, uint32_t colour) {}
void UI_ShowTwoLineBox(const char* title, const char* text) { ServiceCall_Note("UI_ShowTwoLineBox(%s)", text); }
int32_t gTwoLineBoxHeight = 160;

void Card_InitView(CardView* view, int w, int h, int x, int y) {}
void Card_FreeViewDepthBuffer(CardView* view) {}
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
void MsgReq_Show(const char* text) { ServiceCall_Note("MsgReq_Show(%s)", text); }
