// Renderer services the shell calls whose full forms arrive with the GUI pages and the
// views of the renderer (and the headers of the input parts their callers use).
#pragma once

#include <cstdint>

#include "render/cursor.h"        // pointers and the cursor
#include "render/input_frame.h"   // the frame's input step
#include "render/mouse_fields.h"  // mouse fields, buttons and mouse look
#include "render/typed_text.h"    // typed characters

void VX5150_LoadGUIPage(int page);
void VX5150_ReleaseGUI(int page);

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
void ModalFrame_Begin(int flags);
#include "render/light_grid.h"   // colour lights, frame lights and the light-list grid
extern int32_t gModelLightListRebuild;  // asks the model drawing to rebuild its light lists

// ---- GUI page drawing the HUD uses ----
// Draws area `area` of GUI page `page` at virtual (x, y) with the area's offsets.
void QRTZ_GUI_DrawAreaId(int page, int area, int x, int y);
