// Card-layer services the shell calls whose full forms arrive with the card layer:
// display globals, the frame bracket, device reset, overlays, pointers, screen effects,
// shadows and the model runtime's start and stop.
#pragma once

#include <cstdint>

extern int32_t gScreenRefresh;
extern int32_t gScreenshotRequest;  // set by F4; the frame end writes the screenshot

bool Card_D3DCapable();
void Card_SetDisplayGlobals(int32_t width, int32_t height, int32_t refresh);
void Card_SetGamma(float gamma);
void Card_SetTimerActive(int value);
void Card_BeginFrame();
void Card_EndFrame(int flags);
// The device's cooperative-level test: 0 ok, 1 device lost, 2 device can be reset.
int Card_TestCooperativeLevel();
int CC_ResetCardForNewResolution(int32_t width, int32_t height);
int32_t Card_DisplayFormat();
void Card_ClearOverlays();
void Card_Clear(uint32_t colour);
void Card_Present();
void Card_ViewSetZoom(float zoom);
float Card_ViewZoom();

void Cursor_Show(int show);
void Cursor_Set(int pointer);
constexpr int MPNTR_WAIT = 0;  // the wait pointer ("MP_WAIT.PTR")
constexpr int MPNTR_PNTR = 1;  // the normal pointer ("MP_POINT.PTR")
void FreePointers();
void LoadPointers();

void Bloom_CreateEffect();
void Bloom_ReleaseEffect();
void Bloom_CreateRenderTargets();
void Bloom_ReleaseRenderTargets();
void Toon_CreateEffect();
void Toon_ReleaseEffect();

int32_t Shadow_IndexCapacity();
int32_t Shadow_VertexCapacity();
void Shadow_ReleaseBuffers();
void Shadow_ReserveIndices(int32_t count);
void Shadow_ReserveVertices(int32_t count);

// Releases the model drawing's shared dynamic vertex buffer; returns its remaining
// reference count (0 when there was none).
int32_t Model_ReleaseTempVertexBuffer();
void ZEMGranny_Init();
void ZEMGranny_Shutdown();
void SuspendZEMModelAnimations();
void ResumeZEMModelAnimations();

void VX5150_LoadGUIPage(int page);
void VX5150_ReleaseGUI(int page);

// Test hooks of the stand-in device.
void CardPending_SetCooperativeResults(const int* results, int count);
void CardPending_SetResetFails(bool fails);

// Mouse fields and input of the frame: > 0 the id of a clicked field, < 0 -(index + 1) of
// the field under the pointer, 0 nothing.
int Mouse_Update(int context);
void Input_UpdateFrame(int context);
void Mouse_ClearFields();
// Registers a mouse field for this frame (virtual 1280 x 1024 coordinates).
void Mouse_AddField(int id, int x, int y, int width, int height);

// Typed characters: per virtual key the character without and with Shift (0 types nothing).
extern uint8_t gTypedChars[256][2];
// Clears the pressed-since-last-query state of the keys and drains the keyboard.
void Input_PollKeys();
// Discards pending mouse presses.
void Mouse_ResetButtons();
// The mouse-look states: the right-button look and the left-hold look (0 or 1).
extern int32_t gMouseLookRight;
extern int32_t gMouseLookLeftHold;
// A virtual-screen x (1280 wide) in screen pixels.
int32_t GUI_ScaleX(int32_t x);
