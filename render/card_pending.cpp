#include "render/card_pending.h"

#include "platform/input/input.h"
#include "render/screen.h"
#include "shell/input_devices.h"

void Cursor_Set(int pointer) {}

void VX5150_LoadGUIPage(int page) {}
void VX5150_ReleaseGUI(int page) {}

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
