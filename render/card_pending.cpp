#include "render/card_pending.h"

#include "render/card_device.h"
#include "render/screen.h"
#include "shell/frame_timer.h"
#include "shell/input_devices.h"
#include "platform/input/input.h"

int32_t gScreenRefresh = 60;
int32_t gScreenshotRequest = 0;

namespace {
int s_coopResults[16];
int s_coopCount = 0;
int s_coopNext = 0;
bool s_resetFails = false;
float s_zoom = 1.0f;
int32_t s_shadowIndices = 0;
int32_t s_shadowVertices = 0;
}  // namespace

bool Card_D3DCapable() { return true; }
void Card_SetDisplayGlobals(int32_t width, int32_t height, int32_t refresh) {
    gScreenWidth = width;
    gScreenHeight = height;
    gScreenRefresh = refresh;
}
void Card_SetGamma(float gamma) {}
void Card_SetTimerActive(int value) { D3DTimer_SetActive(value == 1 ? 1 : 0); }
void Card_BeginFrame() {}
void Card_EndFrame(int flags) {}
int Card_TestCooperativeLevel() {
    if (s_coopNext < s_coopCount) return s_coopResults[s_coopNext++];
    return 0;
}
int CC_ResetCardForNewResolution(int32_t width, int32_t height) { return s_resetFails ? 0 : 1; }
int32_t Card_DisplayFormat() { return 22; }
void Card_ClearOverlays() {}
void Card_Clear(uint32_t colour) {}
void Card_Present() {}
void Card_ViewSetZoom(float zoom) { s_zoom = zoom; }
float Card_ViewZoom() { return s_zoom; }

void Cursor_Show(int show) {}
void Cursor_Set(int pointer) {}
void FreePointers() {}
void LoadPointers() {}

void Bloom_CreateEffect() {}
void Bloom_ReleaseEffect() {}
void Bloom_CreateRenderTargets() {}
void Bloom_ReleaseRenderTargets() {}
void Toon_CreateEffect() {}
void Toon_ReleaseEffect() {}

int32_t Shadow_IndexCapacity() { return s_shadowIndices; }
int32_t Shadow_VertexCapacity() { return s_shadowVertices; }
void Shadow_ReleaseBuffers() { s_shadowIndices = s_shadowVertices = 0; }
void Shadow_ReserveIndices(int32_t count) { s_shadowIndices = count; }
void Shadow_ReserveVertices(int32_t count) { s_shadowVertices = count; }

int32_t Model_ReleaseTempVertexBuffer() { return 0; }
void ZEMGranny_Init() {}
void ZEMGranny_Shutdown() {}
void SuspendZEMModelAnimations() {}
void ResumeZEMModelAnimations() {}

void VX5150_LoadGUIPage(int page) {}
void VX5150_ReleaseGUI(int page) {}

void CardPending_SetCooperativeResults(const int* results, int count) {
    s_coopCount = count > 16 ? 16 : count;
    for (int i = 0; i < s_coopCount; ++i) s_coopResults[i] = results[i];
    s_coopNext = 0;
}
void CardPending_SetResetFails(bool fails) { s_resetFails = fails; }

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
