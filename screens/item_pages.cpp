// What the item pages share: the item icon, the counts a trade may move, the merchant's
// view list with its display order, and the name and price lines of a cell.
#include "screens/item_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/bitmap_font.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "screens/hud_pages.h"
#include "screens/item_names.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_store.h"
#include "shell/hud_state.h"
#include "shell/str_helpers.h"

// Holds indices into the merchant's stock, not items, so a displayed cell can be traced back to
// its stock entry. Only the first gShopViewCount elements are meaningful; older ones are left in
// place on a rebuild.
int32_t gShopView[kMaxStoreSlots];
int32_t gShopViewCount = 0;

namespace {

constexpr int kNameFont = 32;
constexpr int kPriceFont = 37;
constexpr int kNameLineStep = 18;  // the second name line below the first
constexpr int kGoldWord = 5120;
constexpr int kPriceGap = 6;  // between the price and the gold word
constexpr int kHeldGreyPercent = 75;
constexpr int kHeldGreySlot = kGreyIconSlots - 1;  // the grey icon slot of the held item's cell
constexpr int kPartyCountSlots = 140;  // the slots a trade may take from (inventory and equipment)

// Rank of each item class 0..23 in the merchant's list.
constexpr int kClassRank[24] = {0, 1, 2, 3, 4, 5, 17, 10, 7, 8, 13, 15, 11, 20, 21, 16, 19, 6, 23, 22, 18, 12, 14, 9};
constexpr int kClassRankOutside = 24;  // classes outside the table list after all others
// Subtype ranks of the classes that order their subtypes.
constexpr int kWeaponRank[] = {1, 3, 2, 0};
constexpr int kArrowRank[] = {5, 4, 3, 2, 0, 1};
constexpr int kArmourRank[] = {1, 5, 6, 7, 8, 0, 11, 2, 4, 3, 9, 10};
constexpr int kJewelRank[] = {4, 3, 0, 2, 1};
constexpr int kCountedRank[] = {0, 2, 1};

template <size_t N>
int RankIn(const int (&table)[N], int subtype) {
    // A subtype outside the table gets 0 and so ties with the subtype ranked first. For weapons,
    // subtype 3 has rank 0 and leads, while subtype 1 has rank 3 and comes last.
    return subtype >= 0 && subtype < static_cast<int>(N) ? table[subtype] : 0;
}

// The row is checked before Monster is indexed. A non-null result has a stock array with at least
// one entry, which the callers rely on without testing again.
const NPCDialogRec* Store(int merchant) {
    if (!Monster_RowInTable(merchant) || !Monster[merchant].inUse) return nullptr;
    const NPCDialogRec* rec = Monster[merchant].npc;
    return rec && rec->storeItems && rec->storeCount > 0 ? rec : nullptr;
}

// The cap keeps a stock index within kMaxStoreSlots, which is also the size of gShopView, so a
// full store cannot overrun the view.
int StoreLength(const NPCDialogRec& rec) { return std::min<int>(rec.storeCount, kMaxStoreSlots); }

// Classes whose merchant stock counts as one piece in UI_ItemCountAt even when the definition
// stacks.
bool SingleCountClass(int itemClass) {
    return itemClass == ITEMCLASS_SPELL0 || itemClass == ITEMCLASS_CHARGED || itemClass == ITEMCLASS_CRYSTAL ||
           itemClass == ITEMCLASS_SPELL2 || itemClass == ITEMCLASS_SPELL3;
}

// The sort key of a stock entry: class rank, then subtype rank.
struct SortKey {
    int cls, sub;
};
// `entry` is not range-checked here, so a view given to Shop_SortView must hold valid stock
// indices.
SortKey KeyOf(const NPCDialogRec& rec, int entry) {
    const ItemDef& def = Item_Def(rec.storeItems[entry].itemId);
    return {Shop_ClassRank(def.itemClass), Shop_SubtypeRank(def.itemClass, def.subtype)};
}
bool Before(const SortKey& a, const SortKey& b) { return a.cls < b.cls || (a.cls == b.cls && a.sub < b.sub); }

}  // namespace

int Shop_ClassRank(int itemClass) {
    return itemClass >= 0 && itemClass < static_cast<int>(std::size(kClassRank)) ? kClassRank[itemClass]
                                                                                 : kClassRankOutside;
}

int Shop_SubtypeRank(int itemClass, int subtype) {
    switch (itemClass) {
        case ITEMCLASS_WEAPON:
            return RankIn(kWeaponRank, subtype);
        case ITEMCLASS_ARROW:
            return RankIn(kArrowRank, subtype);
        case ITEMCLASS_ARMOUR:
            return RankIn(kArmourRank, subtype);
        case ITEMCLASS_JEWEL:
            return RankIn(kJewelRank, subtype);
        case ITEMCLASS_COUNTED:
            return RankIn(kCountedRank, subtype);
        default:
            return 0;
    }
}

// Sorts in place and leaves the view untouched when the merchant has no store. With class ranks
// A3, B1, C1 the first pass moves B to the front, the second moves C ahead of A, and the result is
// B, C, A.
void Shop_SortView(int merchant, int32_t* view, int count) {
    const NPCDialogRec* rec = Store(merchant);
    if (!rec || !view) return;
    // For each place from the front, every later entry that ranks before the one now at the
    // place moves there (the entries between move down one) and is compared against next.
    for (int i = 0; i < count; ++i) {
        SortKey head = KeyOf(*rec, view[i]);
        for (int j = i + 1; j < count; ++j) {
            const SortKey k = KeyOf(*rec, view[j]);
            // The comparison is strict, so entries with equal keys are not moved past each other
            // and store order survives among them.
            if (!Before(k, head)) continue;
            const int32_t moved = view[j];
            // The source and target ranges overlap, hence memmove. Afterwards place j holds an
            // entry already compared in this pass, so going on with j + 1 skips nothing.
            std::memmove(view + i + 1, view + i, static_cast<size_t>(j - i) * sizeof *view);
            view[i] = moved;
            head = k;
        }
    }
}

int Shop_BuildView(int row, int merchant) {
    // The count is cleared before any test, so a failed build leaves an empty view instead of the
    // previous merchant's.
    gShopViewCount = 0;
    const NPCDialogRec* rec = Store(merchant);
    if (!rec || row < 0 || row >= kNpcDialogPCs) return 0;
    // Reserved stock is shown only to a party row whose kStoreChosenCounter is non-zero in this
    // merchant's dialog record; `row` was bounded above because it indexes that record.
    const bool chosen = rec->cflag[row][kStoreChosenCounter] != 0;
    for (int e = 0; e < StoreLength(*rec); ++e) {
        const ItemInstance& inst = rec->storeItems[e];
        if (inst.itemId <= 0 || (inst.flags & INST_EQUIPPED)) continue;
        if ((inst.flags & kStoreReservedFlag) && !chosen) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        if (def.itemClass == ITEMCLASS_MONEY || (def.flags & ITEM_NOT_LISTED)) continue;
        gShopView[gShopViewCount++] = e;
    }
    Shop_SortView(merchant, gShopView, gShopViewCount);
    return gShopViewCount;
}

const char* ItemPage_GoldWord() { return SysString(kGoldWord); }

void ItemPage_DrawName(int itemId, int known, const ItemInstance* instance, int x, int y) {
    char name[kItemNameTextBytes];
    Item_GetName(itemId, known, instance, name);
    Str_TitleCase(name);
    int first = GUIText_WordBreak(kNameFont, name, kItemNameWidth);
    // When no usable blank is found, the line is cut at the number of characters that fit, so a
    // single long word still draws.
    if (first <= 0) first = GUIText_CharsInWidth(kNameFont, name, kItemNameWidth);
    char line[kItemNameTextBytes];
    std::snprintf(line, sizeof line, "%.*s", first, name);
    GUIText_DrawWhite(kNameFont, line, x, y);
    // Blanks at the break are skipped so the second line starts flush at x; a name used up by the
    // first line ends here.
    const char* rest = name + first;
    while (*rest == ' ') ++rest;
    if (!*rest) return;
    // The second line is cut by width alone, and whatever does not fit is dropped because there is
    // no third line.
    const int second = GUIText_CharsInWidth(kNameFont, rest, kItemNameWidth);
    std::snprintf(line, sizeof line, "%.*s", second, rest);
    GUIText_DrawWhite(kNameFont, line, x, y + kNameLineStep);
}

void ItemPage_DrawPrice(int value, int x, int y) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    GUIText_DrawWhite(kPriceFont, text, x, y);
    // The gold word is placed from the measured width of the number: a price 30 wide at x = 100
    // puts it at 136.
    GUIText_DrawWhite(kPriceFont, ItemPage_GoldWord(), x + GUIText_Width(kPriceFont, text) + kPriceGap, y);
}

int ItemPage_Field(int field, uint32_t code, int x, int y, int w, int h) {
    if (field == -1) return -1;
    const int next = MouseButton_AddVirtual(field, static_cast<int>(code), x, y, w, h);
    // A failed registration returns the same field number, so the caller can go on with it and
    // does not mistake the failure for draw-only mode, which is what -1 means on input.
    return next == -1 ? field : next;
}

int ItemPage_Plate(int field, int x, int y, int w, int h) {
    if (field == -1) return -1;
    const int next = MouseButton_AddPlate(field, static_cast<int>(kHudBoxPlate), x, y, w, h);
    return next == -1 ? field : next;
}

bool ItemPage_Lit(int32_t value) { return gHud.highlight == value; }

void ItemPage_DrawIcon(int itemId, int x, int y, bool held) {
    int icon = Item_Def(itemId).iconId;
    if (icon < 0 || icon > kItemIconLast) icon = 0;
    // The grey drawing goes through one fixed slot, the last of kGreyIconSlots, which this
    // function uses for every held item.
    if (held)
        QRTZ_GUI_DrawGreyScaleVTex(kHeldGreySlot, icon, x, y, kHeldGreyPercent / 100.0f);
    else
        QRTZ_GUI_DrawIcon(icon, x, y);
}

void UI_DrawItemIcon(int row, int slot, int x, int y) {
    // Both indices are checked before gPCData is read, and an out-of-range one draws nothing, just
    // like an empty slot.
    if (row < 0 || row >= kPartySize || slot < 0 || slot >= kInventorySlots) return;
    const int itemId = gPCData[row].inventory[slot].itemId;
    if (itemId != 0) ItemPage_DrawIcon(itemId, x, y, false);
}

// Mode 1 counts in a party member's slots and ignores `merchant`; mode 0 counts in a merchant's
// stock and ignores `row`. Other modes, bad indices and empty entries give 0, meaning nothing can
// be moved.
int UI_ItemCountAt(int row, int merchant, int index, int mode) {
    if (mode == 1) {
        if (row < 0 || row >= kPartySize || index < 0 || index >= kPartyCountSlots) return 0;
        const ItemInstance& inst = gPCData[row].inventory[index];
        if (inst.itemId == 0) return 0;
        const ItemDef& def = Item_Def(inst.itemId);
        // Quest and unlisted items report 0 on the party side, which keeps them out of a trade;
        // the merchant side does not test these flags.
        if (def.flags & (ITEM_QUEST | ITEM_NOT_LISTED)) return 0;
        return (def.flags & ITEM_STACKS) ? inst.count : 1;
    }
    if (mode == 0) {
        const NPCDialogRec* rec = Store(merchant);
        if (!rec || index < 0 || index >= StoreLength(*rec)) return 0;
        const ItemInstance& inst = rec->storeItems[index];
        if (inst.itemId <= 0) return 0;
        const ItemDef& def = Item_Def(inst.itemId);
        // A stock entry reports its count only if the item stacks and its class is not one of the
        // single-count ones.
        if (!(def.flags & ITEM_STACKS) || SingleCountClass(def.itemClass)) return 1;
        return inst.count;
    }
    return 0;
}
