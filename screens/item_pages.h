// The item pages of the HUD: the inventory tabs, the loot bag, the quantity popup and the
// merchant page (their draw calls are declared in screens/hud_pages.h with the other pages).
// Each page draws at fixed virtual positions, registers a mouse field per cell and button
// with its HUD field code (shell/hud_state.h), lights its buttons from gHud.highlight and
// names the hovered cell as a tooltip source. The frame's input step carries out the clicks.
#pragma once

#include <cstdint>

#include "script/npc_data.h"  // kMaxStoreSlots

struct ItemInstance;

constexpr int kShopPageEntries = 16;  // merchant entries on one page (two columns of eight)
constexpr int kLootRowsShown = 4;     // loot entries visible at one scroll position
constexpr int kItemCellSize = 52;     // an item icon's square
constexpr int kItemNameWidth = 146;   // a cell's name lines are broken within this width
constexpr int kItemIconLast = 670;    // icon numbers above this draw as icon 0

// The merchant view list of this frame: stock indices in display order.
extern int32_t gShopView[kMaxStoreSlots];
extern int32_t gShopViewCount;

// The display rank of an item class (0..23; other classes rank after all of them).
int Shop_ClassRank(int itemClass);
// The display rank of a subtype within classes 1, 3, 4, 17 and 19; 0 for every other class
// and for subtypes outside the class's table.
int Shop_SubtypeRank(int itemClass, int subtype);
// Orders `view` (stock indices of `merchant`) by class rank, then subtype rank, otherwise
// keeping store order.
void Shop_SortView(int merchant, int32_t* view, int count);
// Rebuilds gShopView for party row `row` at `merchant`: the entries the character may see,
// sorted. Returns the view length (0 for a merchant without a store).
int Shop_BuildView(int row, int merchant);

// The name of item `itemId` as a page shows it in a cell: title-cased, broken at the last
// blank within kItemNameWidth pixels of font 32 into at most two lines at (x, y).
void ItemPage_DrawName(int itemId, int known, const ItemInstance* instance, int x, int y);
// The icon of item `itemId` at (x, y); a held item's cell shows it grey at three-quarter
// brightness.
void ItemPage_DrawIcon(int itemId, int x, int y, bool held);
// "%d" of `value` in font 37 followed by the gold word, at (x, y).
void ItemPage_DrawPrice(int value, int x, int y);
// Registers field `code` over the virtual rectangle; returns the next field number (-1 stays
// -1: draw only).
int ItemPage_Field(int field, uint32_t code, int x, int y, int w, int h);
// Registers the plate of a page's box drawn at virtual (x, y), w x h (kHudBoxPlate over
// exactly its pixels) after the page's own fields: a click on the page's ground does nothing,
// and nothing under the page takes it. Returns the next field (-1 stays -1).
int ItemPage_Plate(int field, int x, int y, int w, int h);
// True when the hovered button's highlight word (gHud.highlight) is `value`.
bool ItemPage_Lit(int32_t value);
// The gold word of the pages.
const char* ItemPage_GoldWord();
