// What the card files share: the card corner, field registration over areas and
// rectangles, the text placements and the character header line.
#pragma once

#include <cstdint>

#include "render/gui_text.h"      // GUIText_DrawWhite: left-aligned card text
#include "screens/screen_text.h"  // ScreenText_Centred: centred card text

struct PCRecord;

constexpr int kCardX = 16;  // every card's top left corner
constexpr int kCardY = 152;
constexpr uint32_t kCardWhite = 0xFFFFFF;
constexpr int kGreyBrightnessPercent = 75;  // unowned and held icons: grey at three quarters

// The sheet's attribute buttons and the skills card read these (the character's hover word
// is the attribute button's low 16 bits).
constexpr uint32_t kFieldAttrRaise = 0x80100;
constexpr uint32_t kFieldAttrLower = 0x80200;

// Registers `code` over the virtual rectangle; -1 stays -1.
int Cards_AddField(int field, uint32_t code, int x, int y, int w, int h);
// Registers the plate (kHudBoxPlate) over exactly the pixels of the virtual box at (x, y),
// w x h; -1 stays -1.
int Cards_AddPlate(int field, int x, int y, int w, int h);
// Registers `code` over area `area` placed at (x, y) (its offsets added).
int Cards_AddAreaField(int field, uint32_t code, int area, int x, int y);
// Text on the virtual screen, white, right-aligned ending at x.
void Cards_TextRight(int font, const char* text, int x, int y);
// "%s %d - %s %s" of the level word, the level, the race and the class name.
void Cards_HeaderLine(const PCRecord& pc, char* out, int outBytes);
// The name (font 32) and the header line (font 37) of cards 0 to 2.
void Cards_DrawNameAndHeader(const PCRecord& pc, int x, int y);
// The card's close button: the lit area when `lit`, and the field.
int Cards_CloseButton(int page, int area, bool lit, uint32_t code, int field);
// The corner of the popup page's frame (area 136): centred on x 640, y = min(564 - height,
// 512 - height / 2), not above 152.
void Cards_PopupCorner(int* x, int* y);
// The popup frame with its title string in font 31.
void Cards_DrawPopupFrame(int x, int y, int titleString);
// Area `area` drawn at (x, y) over the pages takes every click on it: the fields registered
// before `firstOwn` at the card's layer or below are cut away where it covers them (nothing
// for `firstOwn` -1, a card drawn only).
void Cards_TakeClicks(int firstOwn, int area, int x, int y);
// The popup at (x, y) drawn over the pages takes every click on it: the fields registered
// before `firstOwn` (the pages' under it) are cut away where it covers them, and a plate over
// its ground follows its own fields. Returns the next field (-1 stays -1: draw only).
int Cards_ClaimPopup(int x, int y, int firstOwn, int field);
// An item or spell icon, grey at three quarters through grey slot `greySlot` when `grey`.
void Cards_DrawIcon(int icon, int x, int y, bool grey, int greySlot);
// True when the highlight word of the hovered button is `code`.
bool Cards_Highlit(int32_t code);
