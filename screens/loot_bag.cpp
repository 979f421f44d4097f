// The loot bag of a dead creature or container: four entries at a time with their icons,
// names and values, the scroll buttons, the take-all button (single player) and the close
// button; and the quantity popup that asks how many of a stack to sell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "screens/hud_pages.h"
#include "screens/item_names.h"
#include "screens/item_pages.h"
#include "shell/hud_state.h"
#include "shell/str_helpers.h"

namespace {

// Page and area numbers of the bag. The scroll and close buttons have a lit picture only, while
// the take-all button has one for each state.
constexpr int kLootPage = 17;
constexpr int kBagArea = 100;
constexpr int kCloseLitArea = 101;
constexpr int kScrollUpArea = 102;  // lit scroll buttons: back, then forward
constexpr int kTakeAllArea = 104, kTakeAllLitArea = 105;
constexpr int kHoverPage = 6, kHoverArea = 27;
constexpr int kCentreX = 640, kCentreY = 512;
constexpr int kTitleFont = 31, kTitleY = 16;  // the baseline of a bag's title: its letters as far inside the frame
// Rows start 40 below the bag's top edge and lie 60 apart: 40, 100, 160 and 220.
constexpr int kRowX = 20, kRowY = 40, kRowStep = 60;
// kTextX counts from the bag's left edge, the two y offsets from the row's own top.
constexpr int kTextX = 78, kNameY = 2, kValueY = 36;
constexpr int kCaptionFont = 31, kCaptionLitFont = 32, kCaptionY = 20;  // the caption line, mid-button
constexpr int kTakeAllCaption = 5266;
constexpr uint32_t kScrollCode = 0x400400;  // + 0 back, 1 forward, 2 take all
constexpr uint32_t kCloseCode = 0x408400;
constexpr int32_t kScrollLit = 0x400000;  // + button
constexpr int32_t kCloseLit = 0x200000;

constexpr int kQtyPage = 18;
constexpr int kQtyArea = 106;
constexpr int kQtyDownArea = 107;  // lit arrows: down, then up
constexpr int kQtyButtonArea = 109, kQtyButtonLitArea = 110;
constexpr int kQtyValueFont = 35, kQtyValueCentre = 137, kQtyValueY = 58;  // level with the arrows
constexpr int kQtyButtonPitch = 124, kQtyButtonY = 84;
constexpr int kQtyCaptions[2] = {5143, 5052};  // OK, cancel
constexpr uint32_t kQtyStepCode = 0x400500;    // + 0 down, 1 up
constexpr uint32_t kQtyAnswerCode = 0x408500;  // + 0 OK, 1 cancel
constexpr int32_t kQtyStepLit = 0x800000;
constexpr int32_t kQtyAnswerLit = 0x1000000;

// Holds the count between 0 and the size of the loot array, so that any entry below it is a valid
// index even when lootLeft is negative or too large.
int LootCount(const MonsterData& m) { return std::clamp<int>(m.lootLeft, 0, static_cast<int>(std::size(m.loot))); }

// A button area of `page` drawn at the page corner (x, y) with its field; returns the next field.
int AreaButton(int page, int area, bool drawn, uint32_t code, int x, int y, int field) {
    // Only the picture depends on `drawn`. The field is placed either way, so a button takes the
    // pointer while its lit picture is not shown.
    if (drawn) QRTZ_GUI_DrawAreaId(page, area, x, y);
    const GUIArea& a = gGUIAreas[area];
    return ItemPage_Field(field, code, x + a.xOffset, y + a.yOffset, a.width, a.height);
}

// Centres the text on the area's width: a text 60 wide in an area 100 wide starts 20 in. A wider
// text gets a negative start and hangs over on both sides.
void CentredCaption(int font, const char* text, int area, int x, int y) {
    const GUIArea& a = gGUIAreas[area];
    GUIText_DrawWhite(font, text, x + a.xOffset + (a.width - GUIText_Width(font, text)) / 2, y + a.yOffset + kCaptionY);
}

// `entry` is an index into the whole bag, not a row of the page, and (x, y) is the corner of its
// icon cell.
int DrawLootEntry(const MonsterData& m, int entry, int x, int y, int field) {
    const int itemId = m.loot[entry];
    // An empty slot uses no field number. Its row stays blank, because the caller places rows by
    // position.
    if (itemId <= 0) return field;
    ItemPage_DrawIcon(itemId, x, y, false);
    if (entry == gHud.hoverLoot) {
        QRTZ_GUI_DrawAreaId(kHoverPage, kHoverArea, x + 1, y + 1);
        gTipLoot = entry;
        gTipAnchor[TIPANCHOR_LOOT] = {x + kItemCellSize, -y};
    }
    // The code carries the bag index, so a click names the same entry whatever page is shown.
    field = ItemPage_Field(field, HUDFIELD_LOOT + static_cast<uint32_t>(entry), x, y, kItemCellSize, kItemCellSize);
    // x already includes kRowX, so that is taken off again: the text starts 58 right of the icon
    // cell's left edge, 78 from the bag's.
    ItemPage_DrawName(itemId, Item_IsKnown(itemId), nullptr, x + kTextX - kRowX, y + kNameY);
    const ItemDef& def = Item_Def(itemId);
    if (def.itemClass != ITEMCLASS_MONEY) ItemPage_DrawPrice(def.value, x + kTextX - kRowX, y + kValueY);
    return field;
}

}  // namespace

// Returns `field` unchanged when there is nothing to draw, else the number that follows the bag's
// last field.
int UI_DrawLootBag(int creatureRow, int field) {
    if (!Monster_RowInTable(creatureRow) || !Monster[creatureRow].inUse) return field;
    const MonsterData& m = Monster[creatureRow];
    const int n = LootCount(m);
    if (n <= 0) return field;
    // The last page, counted from 0: at four rows a page, 4 entries give (4 - 1) / 4 = 0 and 5
    // give 1.
    const int scrollMax = (n - 1) / kLootRowsShown;
    gHud.lootLength = scrollMax;
    // The bag can hold fewer entries than at the last draw; the clamp then falls back to the last
    // page that still has some.
    gHud.lootScroll = std::clamp<int32_t>(gHud.lootScroll, 0, scrollMax);

    const GUIArea& bag = gGUIAreas[kBagArea];
    const int x = kCentreX - bag.width / 2, y = kCentreY - bag.height / 2;
    QRTZ_GUI_DrawAreaId(kLootPage, kBagArea, x, y);
    MouseFields_CutVirtual(field, x, y, bag.width, bag.height);
    char title[kItemNameTextBytes];
    // Copied because Str_TitleCase works on the buffer in place; a longer name is cut. The width
    // is measured after the case change, which can alter it.
    std::snprintf(title, sizeof title, "%s", GetMonsterName(creatureRow));
    Str_TitleCase(title);
    GUIText_DrawWhite(kTitleFont, title, x + (bag.width - GUIText_Width(kTitleFont, title)) / 2, y + kTitleY);

    for (int i = 0; i < kLootRowsShown; ++i) {
        const int entry = kLootRowsShown * gHud.lootScroll + i;
        if (entry >= n) break;
        field = DrawLootEntry(m, entry, x + kRowX, y + kRowY + kRowStep * i, field);
    }
    for (int b = 0; b < 2; ++b)
        field = AreaButton(kLootPage, kScrollUpArea + b, ItemPage_Lit(kScrollLit + b), kScrollCode + b, x, y, field);
    if (!gNetState.running) {
        const bool lit = ItemPage_Lit(kScrollLit + 2);
        field = AreaButton(kLootPage, lit ? kTakeAllLitArea : kTakeAllArea, true, kScrollCode + 2, x, y, field);
        // Centred on the unlit area in both states, so the caption keeps its reference point when
        // the button lights up.
        CentredCaption(lit ? kCaptionLitFont : kCaptionFont, SysString(kTakeAllCaption), kTakeAllArea, x, y);
    }
    field = AreaButton(kLootPage, kCloseLitArea, ItemPage_Lit(kCloseLit), kCloseCode, x, y, field);
    return ItemPage_Plate(field, x, y, bag.width, bag.height);
}

// Draws the popup centred on (cx, cy) with the number, two arrows and two answers; the clicks are
// only given codes here, and `value` is not changed.
int UI_DrawQuantityPopup(int value, int cx, int cy, int field) {
    const GUIArea& box = gGUIAreas[kQtyArea];
    const int x = cx - box.width / 2, y = cy - box.height / 2;
    QRTZ_GUI_DrawAreaId(kQtyPage, kQtyArea, x, y);
    MouseFields_CutVirtual(field, x, y, box.width, box.height);
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    GUIText_DrawWhite(kQtyValueFont, text, x + kQtyValueCentre - GUIText_Width(kQtyValueFont, text) / 2,
                      y + kQtyValueY);
    for (int b = 0; b < 2; ++b)
        field = AreaButton(kQtyPage, kQtyDownArea + b, ItemPage_Lit(kQtyStepLit + b), kQtyStepCode + b, x, y, field);
    const GUIArea& button = gGUIAreas[kQtyButtonArea];
    for (int b = 0; b < 2; ++b) {
        const bool lit = ItemPage_Lit(kQtyAnswerLit + b);
        // The sign term is -1 for OK and +1 for cancel, so the button centres lie 62 left and 62
        // right of cx, before the area's own offset.
        const int bx = cx + (2 * b - 1) * kQtyButtonPitch / 2 - button.width / 2, by = y + kQtyButtonY;
        field = AreaButton(kQtyPage, lit ? kQtyButtonLitArea : kQtyButtonArea, true, kQtyAnswerCode + b, bx, by, field);
        CentredCaption(lit ? kCaptionLitFont : kCaptionFont, SysString(kQtyCaptions[b]), kQtyButtonArea, bx, by);
    }
    return ItemPage_Plate(field, x, y, box.width, box.height);
}
