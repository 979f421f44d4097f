// The merchant page while a character trades with an NPC: the merchant's frame, name and
// level, its stock sixteen entries a page in display order with their prices, the repair
// button, the character's gold, the page buttons and the button that leaves the trade.
#include <algorithm>
#include <cstdio>

#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "screens/hud_pages.h"
#include "screens/item_pages.h"
#include "script/npc_dialog_rec.h"
#include "shell/hud_state.h"

namespace {

constexpr int kPage = 15;
constexpr int kPageArea = 81;
constexpr int kCloseLitArea = 82, kCloseArea = 83;
// Both states come in pairs, 84 and 85 unlit, 86 and 87 lit, so the button number is added after
// the state is chosen.
constexpr int kBackArea = 84, kBackLitArea = 86;  // + 0 back, 1 forward
constexpr int kRepairArea = 88, kRepairLitArea = 158;
constexpr int kHoverPage = 6, kHoverArea = 27;
constexpr int kLeft = 16, kTop = 152;
constexpr int kSheetWidth = 500;  // the character sheet beside it
constexpr int kNameFont = 38, kNameX = 34, kNameY = 170;
constexpr int kLevelFont = 37, kLevelY = 196;
constexpr int kCounterFont = 38, kCounterRight = 465;
constexpr int kColumnX = 34, kColumnPitch = 221, kRowTop = 233, kRowStep = 60;
constexpr int kTextX = 56, kItemNameY = 2, kPriceY = 36;
constexpr int kGoldFont = 47, kGoldY = 762, kGoldWordX = 34, kGoldRight = 465;
constexpr int kTextLevel = 5207, kKindWords = 1600, kPageWord = 5216;
constexpr uint32_t kStockCode = HUDFIELD_MERCHANT;
constexpr uint32_t kRepairCode = 0x40200;
constexpr uint32_t kPageCode = 0x400200;  // + 0 back, 1 forward
constexpr uint32_t kLeaveCode = 0x408200;
constexpr int32_t kRepairLit = 0x40000, kPageLit = 0x20000, kLeaveLit = 0x10000;

// Tells whether the character sheet is among the open cards, which decides how far right the
// merchant page stands.
bool SheetOpen() {
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i)
        if (gHud.openCards[i] == HUDCARD_CHARACTER) return true;
    return false;
}

// Draws an area and places its field, returning the next field number. The buttons here have a lit
// and an unlit picture, so the caller picks the area and one is drawn in either state.
int Area(int area, uint32_t code, int x, int y, int field) {
    QRTZ_GUI_DrawAreaId(kPage, area, x, y);
    const GUIArea& a = gGUIAreas[area];
    return ItemPage_Field(field, code, x + a.xOffset, y + a.yOffset, a.width, a.height);
}

void DrawMerchantTitle(int merchant, int x0) {
    const MonsterData& m = Monster[merchant];
    // Without a record the merchant counts as level 1 of kind 1, whose word is text 1600 + 1 =
    // 1601. A recorded level below 1 is shown as 1 too.
    int level = m.rec ? m.rec->data.level : 1, kind = m.rec ? m.rec->data.creatureType : 1;
    if (level < 1) level = 1;
    GUIText_DrawWhite(kNameFont, GetMonsterName(merchant), x0 + kNameX, kNameY);
    char line[128];
    std::snprintf(line, sizeof line, "%s %d %s", SysString(kTextLevel), level, SysString(kKindWords + kind));
    GUIText_DrawWhite(kLevelFont, line, x0 + kNameX, kLevelY);
}

// `entry` is the index in the merchant's stock, not the place on the page. The field code, the tip
// and the price go by it, so display order and paging do not change what a click names.
int DrawStockEntry(int row, int merchant, NPCDialogRec& rec, int entry, int x, int y, int field) {
    ItemInstance& inst = rec.storeItems[entry];
    ItemPage_DrawIcon(inst.itemId, x, y, false);
    if (entry == gHud.hoverMerchant) {
        QRTZ_GUI_DrawAreaId(kHoverPage, kHoverArea, x + 1, y + 1);
        gTipStock = entry;
        gTipAnchor[TIPANCHOR_MERCHANT] = {x + kItemCellSize, -y};
    }
    field = ItemPage_Field(field, kStockCode + static_cast<uint32_t>(entry), x, y, kItemCellSize, kItemCellSize);
    inst.flags |= INST_KNOWN;  // what the merchant shows, the character knows
    ItemPage_DrawName(inst.itemId, 1, &inst, x + kTextX, y + kItemNameY);
    // The stock price for this merchant and entry comes first and is then adjusted for the
    // character in `row`.
    ItemPage_DrawPrice(Shop_AdjustPrice(row, Shop_StockPrice(merchant, entry), 0), x + kTextX, y + kPriceY);
    return field;
}

}  // namespace

int UI_DrawShopPage(int row, int merchant, int field) {
    // The table check has to pass before Monster[merchant] is read. A failed check, here or on the
    // stock below, draws nothing and returns the field number unchanged.
    if (row < 0 || row >= kPartySize || !Monster_RowInTable(merchant) || !Monster[merchant].inUse) return field;
    NPCDialogRec* rec = Monster[merchant].npc;
    if (!rec || !rec->storeItems || rec->storeCount <= 0) return field;
    // With the sheet open the page moves to the right of it: 16 + 500 + 16 = 532 in place of 16.
    const int x0 = SheetOpen() ? kLeft + kSheetWidth + kLeft : kLeft;
    const int firstOwn = field;
    QRTZ_GUI_DrawAreaId(kPage, kPageArea, x0, kTop);
    const GUIArea& page = gGUIAreas[kPageArea];
    MouseFields_CutVirtual(firstOwn, x0, kTop, page.width, page.height);
    field = UI_DrawStatusFrame(merchant, field);  // over the target's frame
    DrawMerchantTitle(merchant, x0);

    // Has to run before gShopView is read below. Its count is the number of view entries, and
    // gShopView[v] turns a display position into a stock index.
    const int count = Shop_BuildView(row, merchant);
    const int pageMax = count / kShopPageEntries;
    gHud.merchantLength = pageMax;
    // The scroll is kept between draws, so it is brought into range before it picks entries or is
    // shown in the counter, where it counts from 1.
    gHud.merchantScroll = std::clamp<int32_t>(gHud.merchantScroll, 0, pageMax);
    char counter[64];
    std::snprintf(counter, sizeof counter, "%s %d%c%d", SysString(kPageWord), gHud.merchantScroll + 1, '/',
                  pageMax + 1);
    // Right aligned: taking off the width makes the text end at x0 + 465 however many digits it
    // has.
    GUIText_DrawWhite(kCounterFont, counter, x0 + kCounterRight - GUIText_Width(kCounterFont, counter), kNameY);

    for (int k = 0; k < kShopPageEntries; ++k) {
        const int v = gHud.merchantScroll * kShopPageEntries + k;
        if (v >= count) break;
        // Fills two columns across, then down: k = 5 is column 1 of row 2, at x0 + 34 + 221 = x0 +
        // 255 and y = 233 + 120 = 353.
        const int x = x0 + kColumnX + kColumnPitch * (k % 2), y = kRowTop + kRowStep * (k / 2);
        field = DrawStockEntry(row, merchant, *rec, gShopView[v], x, y, field);
    }

    field = Area(ItemPage_Lit(kRepairLit) ? kRepairLitArea : kRepairArea, kRepairCode, x0, kTop, field);
    GUIText_DrawWhite(kGoldFont, ItemPage_GoldWord(), x0 + kGoldWordX, kGoldY);
    char gold[16];
    std::snprintf(gold, sizeof gold, "%d", gPCData[row].gold);
    GUIText_DrawWhite(kGoldFont, gold, x0 + kGoldRight - GUIText_Width(kGoldFont, gold), kGoldY);
    for (int b = 0; b < 2; ++b)
        field = Area((ItemPage_Lit(kPageLit + b) ? kBackLitArea : kBackArea) + b, kPageCode + b, x0, kTop, field);
    field = Area(ItemPage_Lit(kLeaveLit) ? kCloseLitArea : kCloseArea, kLeaveCode, x0, kTop, field);
    // The page's ground takes every click on it and does nothing: nothing behind it answers.
    return ItemPage_Plate(field, x0, kTop, page.width, page.height);
}
