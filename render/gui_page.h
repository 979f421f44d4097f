// GUI pages: the interface art, kept in large 32-bit pictures under "interface_VX5150/",
// each loaded into a texture. Screens draw whole pages, areas cut out of a page (by the
// shared area table of gui_page_tables.h), item and spell icons, grey icons, the cooldown
// dial, labelled bars and menu buttons. Every position and size is on the virtual
// 1280 x 1024 screen (x through GUI_ScaleX / GUI_ScaleW, y and heights through GUI_ScaleY).
//
// Drawing from a page that is not loaded posts a status message that waits for Enter and
// draws nothing (not fatal). A missing page picture is fatal when the page loads.
#pragma once

#include <cstdint>

#include "render/gui_page_tables.h"

struct Bmp8888;
struct VideoTexture;

// One page slot: the loaded picture (kept while the page is loaded, icon copies read it)
// and its texture. Both null while the page is not loaded. A page marked `onFirstUse` is
// resident but not read yet: the first draw or read of it through GUIPage_Texture,
// GUIPage_Bitmap or the draws below loads it (and a missing picture is fatal then).
struct GUIPageEntry {
    Bmp8888* bitmap = nullptr;
    VideoTexture* texture = nullptr;
    bool onFirstUse = false;
};
extern GUIPageEntry gGUIPages[kGUIPageSlots];

constexpr int kGreyIconSlots = 32;  // grey icon textures of 52 x 52
// Per grey slot its texture and the icon id it holds (-1 empty).
extern VideoTexture* gGreyIconTextures[kGreyIconSlots];
extern int32_t gGreyIconIds[kGreyIconSlots];

// Loads page `page` from "interface_VX5150/<file>" unless its picture is already there.
void VX5150_LoadGUI(int page, const char* file);
// VX5150_LoadGUI with the page table's file name.
void VX5150_LoadGUIPage(int page);
// Frees the page's picture and texture; both slots end empty.
void VX5150_ReleaseGUI(int page);
// Frees only the page's texture (the release sweep of the card assets).
void GUIPage_FreeTexture(int page);
// Marks a page to be loaded when it is first used (see GUIPageEntry).
void GUIPage_LoadOnFirstUse(int page);
// Loads every page still waiting for its first use.
void GUIPage_LoadWaiting();
// The page's texture and picture, loading a page that waits for its first use; null when
// the page is not loaded (or out of the table).
VideoTexture* GUIPage_Texture(int page);
const Bmp8888* GUIPage_Bitmap(int page);

// The whole page at virtual (x, y) in its virtual size.
void QRTZ_GUI_Draw(int page, int x, int y);
// The area's source rectangle stretched over the whole screen.
void QRTZ_GUI_DrawBackdrop(int page, int area);
void QRTZ_GUI_DrawArea(int page, int x, int y, int srcX, int srcY, int w, int h);
// As QRTZ_GUI_DrawArea with the position already in screen pixels (only the size is mapped).
void QRTZ_GUI_DrawAreaAt(int page, int screenX, int screenY, int srcX, int srcY, int w, int h);
// Through the coloured area draw: colour 0xRRGGBB, alpha 0..255, quarter turns clockwise.
void QRTZ_GUI_DrawAreaEx(int page, int x, int y, int srcX, int srcY, int w, int h, uint32_t colour, int alpha,
                         int quarterTurns);
// Area row `area` at (x + its x offset, y + its y offset).
void QRTZ_GUI_DrawAreaId(int page, int area, int x, int y);

// Icon ids outside 0..755 are drawn as icon 0.
void QRTZ_GUI_DrawIcon(int icon, int x, int y);
// The icon in grey through grey slot `slot` (refilled when it holds another icon).
void QRTZ_GUI_DrawGreyScaleVTex(int slot, int icon, int x, int y, float grey);
void GreyIcons_Create();
void GreyIcons_Free();
void GreyIcons_Fill(int icon, int slot, float grey);

// The cooldown dial at percent (nothing at 0 or below, capped at 100).
void QRTZ_GUI_DrawCooldown(int x, int y, int percent);
// The icon with its state: flag 1 the full dial only; else 4 hover overlay, 8 the dial at
// percent, 2 the selection overlay, in that order.
void QRTZ_GUI_DrawIconState(int icon, int x, int y, int flags, int percent);
// A labelled bar filled to percent.
void QRTZ_GUI_DrawBar(const char* caption, int x, int y, int percent);
// A menu button with its caption; registers mouse button `button` with `id` and returns
// button + 1, or -1 when `button` is -1. Flag 1 or 2 draws it lit (2 with the lit art).
int QRTZ_GUI_DrawButton(int id, int flags, int x, int y, const char* caption, int button);

// Where icon `icon` lies: its page and the source corner of its 52 x 52 square.
void GUI_IconSource(int icon, int* page, int* srcX, int* srcY);
// The dial frame shown at percent (0..171), -1 when nothing is drawn.
int GUI_CooldownFrame(int percent);
// The bar fill at percent: 0..214.
int GUI_BarFill(int percent);
