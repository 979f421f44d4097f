#include "shell/input_devices.h"

#include "shell/debug_log.h"

void SetGameMouseParams() {}
void RestoreMouse() {}
void Input_SetLanguageKeys(char language) {}

bool DI_Init() { return true; }

bool DI_InitKeyboard() {
    DebugLog("DI_InitKeyboard::CreateDevice(g_DI) DONE");
    DebugLog("SetCooperativeLevel() DONE");
    DebugLog("DI_DisableStickyKeys() DONE");
    return true;
}

bool DI_InitMouse() { return true; }

void DI_Kill() {}

int DI_KeyPressed(int code) { return 0; }
