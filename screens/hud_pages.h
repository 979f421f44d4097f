// The in-world HUD's item pages and shop rules the level frame calls. The action bar, the
// status frames and the character views are screens/action_bar.h, status_frame.h and
// pc_views.h; the cards screens/hud_cards.h; the tooltips and the frame box screens/tooltips.h.
#pragma once

#include <cstdint>

#include "screens/action_bar.h"
#include "screens/pc_views.h"
#include "screens/status_frame.h"
#include "screens/tooltips.h"

struct ItemInstance;

// Page drawing: each registers its mouse fields and returns the next field. The inventory
// tabs, the quantity popup and the loot bag take every click on them from the fields
// registered before them at their layer or below (render/mouse_fields.h): where the player
// sees them over the action bar, the compass panel, the merchant page or the tabs, they
// answer.
int UI_DrawShopPage(int row, int merchant, int nextField);
int UI_DrawQuantityPopup(int value, int x, int y, int nextField);
int UI_DrawInventoryPage(int row, int nextField);
int UI_DrawLootBag(int creatureRow, int nextField);
// The icon of the item in the character's slot at virtual (x, y) (the item held at the pointer).
void UI_DrawItemIcon(int row, int slot, int x, int y);
// The count a trade moves (screens/item_pages.cpp): mode 1 the character's slot `index`
// (0..139; 0 for an empty slot or a quest or unlisted item, the count of a stacking item,
// else 1); mode 0 stock entry `index` of `merchant` (0 empty, 1 for single items and spell
// classes, else the count); other modes 0.
int UI_ItemCountAt(int row, int merchant, int index, int mode);

int Shop_AdjustPrice(int row, int price, int mode);
// The merchant's stock entry and its selling price (null / 0 outside the stock).
const ItemInstance* Shop_StockItem(int merchant, int entry);
int Shop_StockPrice(int merchant, int entry);
// The number of entries of the merchant's stock.
int Shop_StockCount(int merchant);

// The action-bar slot of a hot-key character: '1'..'9' give 0..8, '0' 9, '-' 10, '=' 11;
// other characters give their code less the code of '1'.
int HUD_KeyToSlot(int character);
// Automap zoom: x1.25 up to 4, x0.8 down to 0.5.
void GameMap_ZoomIn();
void GameMap_ZoomOut();
extern float gGameMapZoom;
