// Tooltips and info boxes: one shared store of text lines that a builder fills and
// Tooltip_Show measures and draws in a translucent frame box on the virtual 1280 x 1024
// screen. At most one tooltip is drawn a frame, after the pages. A line may begin with a
// colour code byte 1..7 that chooses its font (see Tooltip_LineFont). Everything is
// formatted into the fixed store each frame; nothing is allocated.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "screens/text_format.h"

struct ItemInstance;

constexpr int kTooltipX = -1260;  // right-and-bottom-anchored tooltip position
constexpr int kTooltipY = -944;

constexpr int kTipLines = 32;       // lines of the store
constexpr int kTipLineBytes = 128;  // 127 characters and the terminator

// Colour code bytes at the head of a line.
constexpr int kTipCodeCastable = 1;  // the spell can be cast
constexpr int kTipCodeWarning = 2;   // missing skill, level or reagent, heavy wear
constexpr int kTipCodeTitle = 5;     // the title of a trait or skill tooltip
constexpr int kTipCodeLightWear = 7;

extern char gTipLines[kTipLines][kTipLineBytes];
extern int32_t gTipLineCount;

// Empties the store.
void Tip_Clear();
// Appends a line (cut to 127 characters); nothing when the store is full.
void Tip_Add(const char* text);
// Appends a line formatted by a format written in the code (never a text from a file).
void Tip_AddF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends system string `id` with its conversions filled safely from `args`.
void Tip_AddText(int id, std::initializer_list<TextArg> args = {});
// As Tip_AddText with the colour code `code` (1..7) in front.
void Tip_AddCodedText(int code, int id, std::initializer_list<TextArg> args = {});

// The GUI font of a line with colour code `code` (0: none), as the title or a body line.
int Tooltip_LineFont(int code, bool title);
// The colour code of an item title by magic tier (0: none).
int Tooltip_TierCode(int tier);

// Measures and draws the store: a negative x or y places the box's right or bottom edge at
// its absolute value; the box stays 8 pixels inside the screen. Nothing when no line has a
// width.
void Tooltip_Show(int x, int y);
// Where Tooltip_Show puts the box for lines of these measures (the widest line's width and
// the summed line heights): out x, y, width, height.
void Tooltip_Place(int x, int y, int widest, int textHeight, int* outX, int* outY, int* outW, int* outH);

// A translucent box with the frame ornaments of GUI page 11 (style -1: the small corners
// only and a lighter fill; a style other than 0: also the bottom ornament).
void UI_DrawFrameBox(int x, int y, int width, int height, int style);
// The virtual box the art of that frame box covers, its ornaments included (left and top
// edges inclusive, right and bottom exclusive).
struct FrameBoxReach {
    int x0, y0, x1, y1;
};
FrameBoxReach UI_FrameBoxReach(int x, int y, int width, int height, int style);
// The frame box takes every click on its art: it is cut from the fields registered before
// `firstOwn` (those of its layer or below), and a plate that does nothing (kHudBoxPlate) is
// registered as field `nextField`, after the box's own fields. Returns the next field; -1
// registers nothing.
int UI_FrameBoxPlate(int firstOwn, int nextField, int x, int y, int width, int height, int style);
// Test seam: when set, told of every frame box drawn (null in the game).
using FrameBoxObserver = void (*)(int x, int y, int width, int height, int style);
extern FrameBoxObserver gFrameBoxObserver;

// The builders: each fills the store and shows it at (x, y).
// `price` -1 shows the definition's value (times the magic level above 1); `priceKind` 1
// repair, 3 identify, anything else a plain price.
void Tooltip_ItemInstance(const ItemInstance* instance, int row, int slot, int x, int y, int known, int price,
                          int priceKind);
void Tooltip_ItemDef(int itemId, int row, int known, int x, int y);
void Tooltip_Spell(int itemId, int known, int x, int y);
void Tooltip_Creature(int creatureRow, int x, int y);
void Tooltip_Text(int propRecord, int x, int y);
void Tooltip_TextEntry(int trait, int x, int y);
void Tooltip_Skill(int row, int skill, int x, int y);
// The action-bar entry `slot` of party row `row`.
void ACTIONDETAIL(int row, int slot, int x, int y, int known);
// The creation screen's help: attribute 0..5, class choice 0..4, race and sex choice 0..15.
void CharCreate_TipAttribute(int attribute, int x, int y);
void CharCreate_TipClass(int choice, int x, int y);
void CharCreate_TipRace(int choice, int x, int y);

// The cast time and duration lines of a spell (ms; a duration of 0 or less adds none).
void Tooltip_SpellTimeLines(int castMs, int durationMs);
