#include "render/card_pending.h"

#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/service_calls.h"
#include "shell/input_devices.h"

void UI_ShowTwoLineBox(const char* title, const char* text) { ServiceCall_Note("UI_ShowTwoLineBox(%s)", text); }
int32_t gTwoLineBoxHeight = 160;

void Card_ResetClip2D() {}
void Card_CreateWorldCache(int mode) { ServiceCall_Note("Card_CreateWorldCache(%d)", mode); }
void Card_DestroyWorldCache() { ServiceCall_Note("Card_DestroyWorldCache()"); }
void ModalFrame_Begin(int flags) {}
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
