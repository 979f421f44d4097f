// The action bar: GUI page 0 for the bar itself, page 5 for its side pieces, plates and the
// HUD buttons, the icon pages for the slots.
#include "screens/action_bar.h"

#include <algorithm>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/virtual_screen.h"
#include "screens/action_bar_art.h"
#include "shell/bindings.h"
#include "shell/hud_state.h"

namespace {

// Draws the action bar of one party member and registers the mouse fields that make it clickable.
// HUD_DrawActionBar lays down the casting bar and the bar art, then the slots and the buttons, and
// last the plates that catch clicks between them. The next free field number is handed from step
// to step, and -1 after the buttons ends the work early. Slots are checked against the inventory
// on each draw, and entries that no longer match are cleared. Open cards, hover and the last used
// slot come from gHud.
constexpr int kBarPage = 0, kAreaBar = 0;
constexpr int kAreaSideLeft = 202, kAreaSideRight = 203;
constexpr int kAreaSlotPlate = 79, kAreaKeyPlate = 80, kAreaButtonRing = 46;
constexpr int kSlotSide = 52;
constexpr int kCastBarCentreX = 640, kCastBarY = 899, kCastBarHalfWidth = 116;
constexpr int kAreaCastBar = 22;  // the casting bar's frame (page 6): its fill and end mark lie inside it
constexpr int kFontLabel = 20, kFontWarning = 43;
constexpr int kCountMax = 999;
// 52 - 14 = 38 virtual pixels below the slot's top.
constexpr int kSlotPlateDY = kSlotSide - 14;        // the key plate over the slot's lower edge
constexpr int kSlotLabelBaseline = kSlotSide - 1;
constexpr int kCountRight = kSlotSide - 3, kCountBaseline = 14;
constexpr int kKeyPlateDY = kHudButtonSide - 6, kKeyLetterBaseline = kHudButtonSide + 4;
// Base codes of the mouse fields; the slot, card or tab number is added, so the twelfth slot
// answers as 0x10000B.
constexpr uint32_t kFieldBarSlot = 0x100000, kFieldCard = 0x2000000, kFieldTab = 0x2000100;
// The same 0x100 that separates kFieldTab from kFieldCard, so gHud.hoverTab tells cards and tabs
// apart: a tab with id 2 has field 0x2000102 and hover value 0x102.
constexpr int32_t kHoverTabBase = 0x100;
// Indexed by bar slot from 0, so index 0 shows "1" and index 9 shows "0".
constexpr const char* kKeyLabels[kHudBarSlots] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};

// Tests for wider than 4:3 without division: 1920 x 1080 gives 5760 > 4320, while 1024 x 768 gives
// 3072 on both sides and is not wide. The 64-bit products cannot overflow.
bool WideScreen() { return static_cast<long long>(gScreenWidth) * 3 > static_cast<long long>(gScreenHeight) * 4; }

bool CardOpen(int card) {
    // The second bound keeps the read inside the array even if the count is larger than the array.
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i)
        if (gHud.openCards[i] == card) return true;
    return false;
}

bool TabOpen(int tab) {
    for (int i = 0; i < gHud.openTabCount && i < kHudInventoryTabs; ++i)
        if (gHud.openTabs[i] == tab) return true;
    return false;
}

void DrawCentred(int font, const char* text, int centreX, int baseline) {
    GUIText_DrawCentred(font, text, centreX, baseline, 0);
}

// Classes 8 and 9 show how many the stack holds.
void DrawCount(const ItemInstance& inst, int x, int y) {
    const int16_t cls = Item_Def(inst.itemId).itemClass;
    if (cls != ITEMCLASS_POTION && cls != ITEMCLASS_SCROLL) return;
    const int32_t count = inst.count;
    char text[16];
    // 0 to 999 appear as digits and anything else as "***"; negative counts also take the warning
    // font.
    if (count >= 0 && count <= kCountMax)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(count));
    else
        std::snprintf(text, sizeof text, "***");
    const int font = count < 0 ? kFontWarning : kFontLabel;
    // Right-aligned by subtracting the text width: text 20 wide starts at x + 29, ending at
    // kCountRight.
    GUIText_DrawWhite(font, text, x + kCountRight - GUIText_Width(font, text), y + kCountBaseline);
}

// One HUD button: its image lit or unlit, a field with `code`, the ring when open or hovered.
int DrawButton(const HudButtonArt& art, int x, int y, bool lit, bool ring, uint32_t code, int nextField) {
    QRTZ_GUI_DrawArea(kHudButtonPage, x, y, art.srcX + (lit ? 0 : kHudButtonUnlitShift), art.srcY, kHudButtonSide,
                      kHudButtonSide);
    nextField = MouseButton_AddVirtual(nextField, static_cast<int>(code), x, y, kHudButtonSide, kHudButtonSide);
    if (ring) QRTZ_GUI_DrawAreaId(kHudButtonPage, kAreaButtonRing, x, y);
    return nextField;
}

// `row` is used as an index unchecked; HUD_DrawActionBar has tested it. `percent` is the recovery
// shared by all slots, or -1 when none is running.
int DrawSlots(int row, int top, int percent, int nextField) {
    PCRecord& pc = gPCData[row];
    const int y = top + kActionSlotDY;
    for (int i = 0; i < kHudBarSlots; ++i) {
        const int x = kActionSlotX + kActionSlotPitch * i;
        ActionBarEntry& entry = pc.actionBar[i];
        bool unusable = false;
        if (HUD_BarEntryValid(row, i)) {
            const int slot = entry.slot, item = entry.itemId;
            // Must come before the flags are read below, as both the icon state and the label font
            // depend on INST_UNUSABLE.
            PCInv_UpdateUsableFlag(row, slot, item);
            const ItemInstance& inst = pc.inventory[slot];
            unusable = (inst.flags & INST_UNUSABLE) != 0;
            // A fresh copy for each slot: HUD_SlotState may raise it to the item's own cooldown,
            // which must not carry over to the next slot.
            int shown = percent;
            const int flags = HUD_SlotState(row, i, slot, item, &shown);
            QRTZ_GUI_DrawIconState(Item_Def(item).iconId, x, y, flags, shown);
            DrawCount(inst, x, y);
            if (i == gHud.hoverBar) {
                gTipBarSlot = i;
                gTipAnchor[TIPANCHOR_INVENTORY] = {x + kActionSlotPitch, -y};
            }
        } else {
            // Slot -1 fails HUD_BarEntryValid, so the entry stays empty on later draws until a
            // slot is assigned again.
            entry.kind = 0;
            entry.slot = -1;
        }
        // Drawn after the icon so that the plate and the key label lie over its lower edge.
        QRTZ_GUI_DrawAreaId(kHudButtonPage, kAreaSlotPlate, x, y + kSlotPlateDY);
        DrawCentred(unusable ? kFontWarning : kFontLabel, kKeyLabels[i], x + kSlotSide / 2, y + kSlotLabelBaseline);
        // Empty slots get a field as well, so field codes stay tied to slot positions.
        nextField = MouseButton_AddVirtual(nextField, static_cast<int>(kFieldBarSlot + i), x, y, kSlotSide, kSlotSide);
    }
    return nextField;
}

int DrawButtons(int top, int nextField) {
    const int y = top + kHudButtonDY;
    for (int card = 0; card < kHudButtonsPerRow; ++card) {
        const int x = kHudCardButtonX + kHudButtonPitch * card;
        const bool open = CardOpen(card);
        nextField = DrawButton(kHudCardButtonArt[card], x, y, open, open || gHud.hoverTab == card,
                               kFieldCard + static_cast<uint32_t>(card), nextField);
        QRTZ_GUI_DrawAreaId(kHudButtonPage, kAreaKeyPlate, x, y + kKeyPlateDY);
        // A card without a hotkey keeps its plate but shows no letter.
        if (gPageHotkeys[card] != 0) {
            char letter[4];
            std::snprintf(letter, sizeof letter, "%c", static_cast<char>(gPageHotkeys[card]));
            DrawCentred(kFontLabel, letter, x + kHudButtonSide / 2, y + kKeyLetterBaseline);
        }
    }
    for (int tab = 0; tab < kHudButtonsPerRow; ++tab) {
        // The position in the row picks the place, the art and the open test, while `id` goes into
        // the field code and the hover comparison; the two need not be equal.
        const int x = kHudTabButtonX + kHudButtonPitch * tab, id = kHudTabButtonIds[tab];
        const bool open = TabOpen(tab);
        nextField = DrawButton(kHudTabButtonArt[tab], x, y, open, open || gHud.hoverTab == kHoverTabBase + id,
                               kFieldTab + static_cast<uint32_t>(id), nextField);
    }
    return nextField;
}

// A plate over screen pixels x0 to x1, y0 to y1 (edges inclusive) that takes the clicks on
// the bar's art between its own fields; returns the next field.
int Plate(int nextField, int x0, int y0, int x1, int y1) {
    const int next = MouseButton_AddPlateAt(nextField, static_cast<int>(kHudBoxPlate), x0, y0, x1, y1);
    // A plate that could not be added leaves the number as it was, so the caller goes on with a
    // valid one instead of -1.
    return next == -1 ? nextField : next;
}

}  // namespace

// Share of a timer still to run, rounded down: 750 left of 3000 gives 25, and 10 left gives 0. An
// idle timer gives -1, which is below any running value and so loses when two timers are compared.
// A remainder above the total counts as 100.
int HUD_TimerPercent(int32_t total, int32_t remaining) {
    if (total <= 0 || remaining <= 0) return -1;
    if (remaining > total) remaining = total;
    // Widened to 64 bits because the product with 100 can exceed 32 bits.
    return static_cast<int>(static_cast<int64_t>(remaining) * 100 / total);
}

const char* HUD_SlotKeyLabel(int barSlot) { return barSlot >= 0 && barSlot < kHudBarSlots ? kKeyLabels[barSlot] : ""; }

// An entry stores both an inventory slot and an item id, and holds only while that slot still
// contains that id. If the item is moved or used up, the entry fails here and DrawSlots clears it.
bool HUD_BarEntryValid(int row, int barSlot) {
    if (row < 0 || row >= kPartySize || barSlot < 0 || barSlot >= kActionBarEntries) return false;
    const PCRecord& pc = gPCData[row];
    const ActionBarEntry& entry = pc.actionBar[barSlot];
    const int32_t slot = entry.slot, item = entry.itemId;
    // The slot range is tested first, since the last term uses it as an index.
    return slot >= 0 && slot < kInventorySlots && Item_IdInTable(item) && pc.inventory[slot].itemId == item;
}

// `percent` goes in as the shared recovery and comes out as the larger of that and the item's own
// cooldown: 40 against 25 stays 40, against 60 becomes 60. It must not be null.
int HUD_SlotState(int row, int barSlot, int slot, int item, int* percent) {
    (void)item;
    if (row < 0 || row >= kPartySize || slot < 0 || slot >= kInventorySlots) return 0;
    const ItemInstance& inst = gPCData[row].inventory[slot];
    // Unusable outranks the other states and returns before `percent` is touched.
    if (inst.flags & INST_UNUSABLE) return kSlotUnusable;
    const int own = HUD_TimerPercent(inst.cooldownTotal, inst.cooldownLeft);
    if (own > *percent) *percent = own;
    // Needs more than 0, so neither an idle timer (-1) nor one with under 1% left (0) counts as
    // cooling.
    int flags = *percent > 0 ? kSlotCooling : 0;
    // The slot just used shows as selected even while the mouse is over it; the two flags are
    // never set together.
    if (barSlot == gHud.usedBarSlot && gHud.usedBarTimer > 0)
        flags |= kSlotSelected;
    else if (barSlot == gHud.hoverBar)
        flags |= kSlotHovered;
    return flags;
}

int HUD_DrawActionBar(int row, int nextField) {
    if (row < 0 || row >= kPartySize) return nextField;
    // The party row also indexes Monster, which holds the member's spell recovery and casting
    // timers.
    const MonsterData& m = Monster[row];
    const int percent = HUD_TimerPercent(m.spellRecovery, m.spellRecoveryLeft);
    const int32_t castTotal = m.castHold, castLeft = m.castHoldLeft;
    // A positive total is required because it is the divisor of the progress below.
    const bool casting = castLeft > 0 && castTotal > 0;
    const int castX = kCastBarCentreX - kCastBarHalfWidth;
    if (casting) {
        // Counts upwards, unlike the recovery: 50 left of 200 gives 75. The min keeps a remainder
        // above the total at 0 instead of going negative.
        const int done = static_cast<int>(static_cast<int64_t>(castTotal - std::min(castLeft, castTotal)) * 100 / castTotal);
        QRTZ_GUI_DrawBar(m.spellName ? m.spellName : "", castX, kCastBarY, done);
    }
    const int top = kActionBarTop;
    const GUIArea &bar = gGUIAreas[kAreaBar], &left = gGUIAreas[kAreaSideLeft], &right = gGUIAreas[kAreaSideRight];
    QRTZ_GUI_DrawAreaId(kBarPage, kAreaBar, 0, top);
    const bool sides = WideScreen();
    if (sides) {
        // The side pieces lie outside the bar's own width: the left one ends where the bar begins
        // at 0, the right one starts at the bar's width.
        QRTZ_GUI_DrawAreaId(kHudButtonPage, kAreaSideLeft, -left.width, top);
        QRTZ_GUI_DrawAreaId(kHudButtonPage, kAreaSideRight, bar.width, top);
    }
    nextField = DrawSlots(row, top, percent, nextField);
    nextField = DrawButtons(top, nextField);
    // No field number is left to go on with, so the plates are skipped and the caller gets -1.
    if (nextField == -1) return -1;
    // The bar (with its side pieces, as tall as it) takes the clicks between its slots and
    // buttons, and the casting bar the clicks on it: nothing behind them answers.
    const int x0 = sides ? GUI_ScaleX(-left.width) : GUI_ScaleX(0);
    // The -1 makes the edge inclusive, as Plate expects: a bar scaled to 1280 pixels from 0 ends
    // at 1279.
    const int x1 = sides ? GUI_ScaleX(bar.width) + GUI_ScaleW(right.width) - 1 : GUI_ScaleX(0) + GUI_ScaleW(bar.width) - 1;
    nextField = Plate(nextField, x0, GUI_ScaleY(top), x1, GUI_ScaleY(top) + GUI_ScaleY(bar.height) - 1);
    if (casting) {
        const GUIArea& frame = gGUIAreas[kAreaCastBar];
        nextField = Plate(nextField, GUI_ScaleX(castX), GUI_ScaleY(kCastBarY), GUI_ScaleX(castX) + GUI_ScaleW(frame.width) - 1,
                          GUI_ScaleY(kCastBarY) + GUI_ScaleY(frame.height) - 1);
    }
    return nextField;
}
