// The inventory tabs of the controlled character: a 5 x 4 grid of slots per open tab, the
// tabs stacked from the action bar upward in the right column and on into columns to the
// left; the first tab carries the gold strip. Three tabs fill a column, so six fit in the two
// right-hand columns, clear of the cards and the merchant page at the left.
#include <algorithm>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/hud_pages.h"
#include "screens/item_pages.h"
#include "screens/status_frame.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/message_log.h"

namespace {

constexpr int kPage = 4;
constexpr int kTabArea = 6;
constexpr int kGoldStripArea = 7;
constexpr int kCloseLitArea = 8;
constexpr int kHoverPage = 6;
constexpr int kHoverArea = 27;
constexpr int kTabWidth = 319;
constexpr int kTabHeight = 268;
constexpr int kGoldStripHeight = 23;
constexpr int kTabGap = 10;
constexpr int kRightEdge = 1270;
constexpr int kBottomLine = 1014 - 70;  // above the action bar
constexpr int kTopLimit = 10;
constexpr int kSideColumns = 2;  // the columns right of the cards and the merchant page
// The compass panel in the top right corner (its right edge at 1276, 4 from the top): a column
// under it ends below the panel, so that no tab covers the map, while the tabs have room.
constexpr int kCompassPanelArea = 115;
constexpr int kCompassRight = 1276, kCompassTop = 4;
constexpr int kColumns = 5, kRows = 4;
constexpr int kSlotsPerTab = kColumns * kRows;
constexpr int kGridX = 23, kGridY = 33, kPitch = 55;
constexpr int kNameFont = 31;
constexpr int kNameCentre = 152;
constexpr int kNameY = 16;  // the name's letters stand inside the title band, level with the close button
constexpr int kGoldFont = 34;
constexpr int kGoldWordX = 20, kGoldRight = 300, kGoldTextY = 17;  // the letters stand on the strip
constexpr int kCountFont = 20, kNegativeCountFont = 43;
constexpr int kCountRight = 48, kCountBaseline = 12;  // in the cell's upper part
constexpr int kCountShownMax = 999;
constexpr int kTabNames = 5195;
constexpr uint32_t kCloseCode = 0x408100;
constexpr int32_t kCloseLit = 0x8000;

// The highest a tab's top may come in the column whose left edge is x: below the compass
// panel, and below the target's status frame (which comes and goes with the target), where
// the column passes under them and that piece is to be kept clear.
int TopLimit(int x, bool clearCompass, bool clearTarget) {
    const GUIArea& compass = gGUIAreas[kCompassPanelArea];
    int limit = kTopLimit;
    if (clearCompass && x + kTabWidth > kCompassRight - compass.width) limit = kCompassTop + compass.height + kTabGap;
    const StatusFrameBox target = StatusFrame_TargetReach();
    if (clearTarget && x < target.x1 && x + kTabWidth > target.x0 && target.y1 + kTabGap > limit)
        limit = target.y1 + kTabGap;
    return limit;
}

// The lowest a tab's bottom may come in the column whose left edge is x: above the action
// bar, and above the chat panel of a network game where the column passes over it.
int BottomLine(int x) {
    const ChatPanelBox chat = ChatLog_PanelReach();
    if (!chat.empty() && x < chat.x1 && x + kTabWidth > chat.x0) return std::min(kBottomLine, chat.y0 - kTabGap);
    return kBottomLine;
}

struct TabPlace {
    int tab, x, y;
};

// Places the open tabs from the bottom of the right column upward and on into columns to the
// left; returns the number of columns used.
int LayOutTabs(TabPlace* places, int* count, bool clearCompass, bool clearTarget) {
    int x = kRightEdge - kTabWidth;
    int bottom = BottomLine(x);  // the next tab's bottom edge
    int columns = 1;
    *count = 0;
    for (int i = 0; i < gHud.openTabCount && i < kHudInventoryTabs; ++i) {
        const int tab = gHud.openTabs[i];
        if (tab < 0 || tab >= kHudInventoryTabs) continue;
        const int height = kTabHeight + (*count == 0 ? kGoldStripHeight : 0);
        int top = bottom - height;
        if (top < TopLimit(x, clearCompass, clearTarget)) {
            x -= kTabWidth + kTabGap;
            top = BottomLine(x) - kTabHeight - kGoldStripHeight;
            ++columns;
        }
        places[(*count)++] = TabPlace{tab, x, top};
        bottom = top - kTabGap;
    }
    return columns;
}

// A card or the merchant page stands at the left, where a third column of tabs would lie.
bool LeftPageOpen(int row) {
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i)
        if (gHud.openCards[i] != HUDCARD_GAMEMENU) return true;
    return gPCActionMode[row] == ACTMODE_TRADING;
}

bool ShowsCount(int itemClass) { return itemClass == ITEMCLASS_POTION || itemClass == ITEMCLASS_SCROLL; }

void DrawCount(int count, int x, int y) {
    char text[16];
    if (count >= 0 && count <= kCountShownMax)
        std::snprintf(text, sizeof text, "%d", count);
    else
        std::snprintf(text, sizeof text, "***");
    const int font = count < 0 ? kNegativeCountFont : kCountFont;
    GUIText_DrawWhite(font, text, x + kCountRight - GUIText_Width(font, text), y + kCountBaseline);
}

void DrawGoldStrip(const PCRecord& pc, int x, int y) {
    QRTZ_GUI_DrawAreaId(kPage, kGoldStripArea, x, y);
    GUIText_DrawWhite(kGoldFont, ItemPage_GoldWord(), x + kGoldWordX, y + kGoldTextY);
    char gold[16];
    std::snprintf(gold, sizeof gold, "%d", pc.gold);
    GUIText_DrawWhite(kGoldFont, gold, x + kGoldRight - GUIText_Width(kGoldFont, gold), y + kGoldTextY);
}

// One tab with its grid; returns the next field.
int DrawTab(int row, int tab, int x, int y, bool withGold, int field) {
    const PCRecord& pc = gPCData[row];
    QRTZ_GUI_DrawAreaId(kPage, kTabArea, x, y);
    const char* name = SysString(kTabNames + tab);
    GUIText_DrawWhite(kNameFont, name, x + kNameCentre - GUIText_Width(kNameFont, name) / 2, y + kNameY);
    if (withGold) DrawGoldStrip(pc, x, y + kTabHeight);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int slot = kSlotsPerTab * tab + kColumns * r + c;
            const int cx = x + kGridX + kPitch * c, cy = y + kGridY + kPitch * r;
            const ItemInstance& item = pc.inventory[slot];
            if (item.itemId != 0) {
                ItemPage_DrawIcon(item.itemId, cx, cy, slot == HUD_Carried());
                if (ShowsCount(Item_Def(item.itemId).itemClass)) DrawCount(item.count, cx, cy);
            }
            if (slot == gHud.hoverInventory) {
                QRTZ_GUI_DrawAreaId(kHoverPage, kHoverArea, cx + 1, cy + 1);
                if (item.itemId != 0) {
                    gTipInvSlot = slot;
                    gTipAnchor[TIPANCHOR_INVENTORY] = {-(cx - 10), -cy};
                }
            }
            field = ItemPage_Field(field, HUDFIELD_INVENTORY + static_cast<uint32_t>(slot), cx, cy, kItemCellSize,
                                   kItemCellSize);
        }
    }
    const GUIArea& close = gGUIAreas[kCloseLitArea];
    if (ItemPage_Lit(kCloseLit + tab)) QRTZ_GUI_DrawAreaId(kPage, kCloseLitArea, x, y);
    return ItemPage_Field(field, kCloseCode + static_cast<uint32_t>(tab), x + close.xOffset, y + close.yOffset,
                          close.width, close.height);
}

// The places of the open tabs of party row `row`; returns how many. The tabs keep clear of
// the compass panel and the target's frame while they have room; beside a card or the
// merchant page they stay in the two right-hand columns, giving up first the target's frame
// and then the compass.
int PlaceTabs(int row, TabPlace* places) {
    int count = 0;
    if (LayOutTabs(places, &count, true, true) > kSideColumns && LeftPageOpen(row) &&
        LayOutTabs(places, &count, true, false) > kSideColumns)
        LayOutTabs(places, &count, false, false);
    return count;
}

}  // namespace

int UI_DrawInventoryPage(int row, int field) {
    if (row < 0 || row >= kPartySize) return field;
    TabPlace places[kHudInventoryTabs];
    const int count = PlaceTabs(row, places);
    const int firstOwn = field;
    for (int i = 0; i < count; ++i) {
        // The tab with its title band, its margins and (the first) its gold strip takes every
        // click on it: its cells and button first, then its plate, which does nothing.
        const int height = kTabHeight + (i == 0 ? kGoldStripHeight : 0);
        field = DrawTab(row, places[i].tab, places[i].x, places[i].y, i == 0, field);
        MouseFields_CutVirtual(firstOwn, places[i].x, places[i].y, kTabWidth, height);
        field = ItemPage_Plate(field, places[i].x, places[i].y, kTabWidth, height);
    }
    return field;
}
