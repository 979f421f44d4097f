// The in-world HUD pages and shop rules the level frame calls. Least forms until the HUD
// work builds them: each draw registers no field and returns the next field number
// unchanged. The tooltips and the frame box are screens/tooltips.h.
#pragma once

#include <cstdint>

#include "screens/tooltips.h"

struct ItemInstance;

// Page drawing: each registers its mouse fields and returns the next field.
int UI_DrawStatusFrame(int row, int nextField);
int HUD_DrawActionBar(int row, int nextField);
int UI_DrawShopPage(int row, int merchant, int nextField);
int UI_DrawQuantityPopup(int value, int x, int y, int nextField);
int UI_DrawInventoryPage(int row, int nextField);
int UI_DrawLootBag(int creatureRow, int nextField);
void UI_DrawItemIcon(int row, int slot, int x, int y);
// The count shown for an item: mode 0 entry `index` of a creature's container list, mode 1
// the PC's slot `index` as the merchant `creatureRow` would take it.
int UI_ItemCountAt(int row, int creatureRow, int index, int mode);
// What the least form of UI_ItemCountAt answers (0 until set).
void UI_SetItemCountForTest(int count);
// Renders the 3D portrait of a party member into a preview slot.
void UI_UpdatePCView(int row, int slot, int flag);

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
