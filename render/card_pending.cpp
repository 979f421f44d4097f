#include "render/card_pending.h"

#include "platform/input/input.h"
#include "shell/input_devices.h"

void Cursor_Set(int pointer) {}

void VX5150_LoadGUIPage(int page) {}
void VX5150_ReleaseGUI(int page) {}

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
