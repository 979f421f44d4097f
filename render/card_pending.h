// Renderer services the shell calls whose full forms arrive with the text, GUI and
// mouse-field parts of the renderer: pointers, GUI pages and the frame's mouse fields.
#pragma once

#include <cstdint>

constexpr int MPNTR_WAIT = 0;  // the wait pointer ("MP_WAIT.PTR")
constexpr int MPNTR_PNTR = 1;  // the normal pointer ("MP_POINT.PTR")
// Makes pointer `pointer` the cursor.
void Cursor_Set(int pointer);

void VX5150_LoadGUIPage(int page);
void VX5150_ReleaseGUI(int page);

// Mouse fields and input of the frame: > 0 the id of a clicked field, < 0 -(index + 1) of
// the field under the pointer, 0 nothing.
int Mouse_Update(int context);
void Input_UpdateFrame(int context);
void Mouse_ClearFields();
// Registers a mouse field for this frame (virtual 1280 x 1024 coordinates).
void Mouse_AddField(int id, int x, int y, int width, int height);
// Registers a field of screen pixels (x1, y1 exclusive); returns its 0-based number.
int MouseField_Add(int x0, int y0, int x1, int y1);

// Typed characters: per virtual key the character without and with Shift (0 types nothing).
extern uint8_t gTypedChars[256][2];
// Clears the pressed-since-last-query state of the keys and drains the keyboard.
void Input_PollKeys();
// Discards pending mouse presses.
void Mouse_ResetButtons();
// The mouse-look states: the right-button look and the left-hold look (0 or 1).
extern int32_t gMouseLookRight;
extern int32_t gMouseLookLeftHold;

// ---- GUI pages and views of the start-up and the loading screen ----
#include "render/image_load.h"
struct CardView;
// The GUI page table: each page's picture and its video texture.
constexpr int kGUIPages = 39;
struct GUIPageEntry {
    Bmp16* bitmap = nullptr;
    void* texture = nullptr;
};
extern GUIPageEntry gGUIPages[kGUIPages];
// Loads page `page` from the picture `file` of the GUI folder.
void VX5150_LoadGUI(int page, const char* file);
void GUIPage_FreeTexture(int page);
void GreyIcons_Create();
void GreyIcons_Free();
// Draws the page's area stretched over the whole screen.
void QRTZ_GUI_DrawBackdrop(int page, int area);
// The message box of character creation: a title and a text line.
void UI_ShowTwoLineBox(const char* title, const char* text);
extern int32_t gTwoLineBoxHeight;  // the box's height word

// The view on the whole-screen canvas with the viewport w x h at (x, y).
void Card_ResetClip2D();
void Card_CreateWorldCache(int mode);
void Card_DestroyWorldCache();
void ModalFrame_Begin(int flags);
void Mouse_ResetLook();
// Loads a water surface picture; nonzero on success.
int Water_LoadSurfaceTexture(const char* file);
void ClearColorLights();
void FreeColorLights();
void ClearTempLights();
void LightGrid_Clear();
extern int32_t gModelLightListRebuild;  // asks the model drawing to rebuild its light lists
void FreeFrameLights();
