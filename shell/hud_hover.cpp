// The pointer resting on a HUD field: drags that end there, right presses, the hover words
// and the highlight code of the buttons the pages draw lit.
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "net/npc_trade_messages.h"
#include "render/mouse_fields.h"
#include "screens/hud_pages.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/status_lines.h"

namespace {

// A free slot outside this range makes MoveSpellItem give up, so a spell item never lands among
// the other inventory slots by this path.
constexpr int kFirstSpellSlot = 140;  // spell items move into 140..339
constexpr int kLastSpellSlot = 339;
constexpr int kClassRepairKit = 20;
constexpr int kSubtypeRepairKit = 1;

bool LeftUp() { return !(gMouseFlags & 0x4); }
// A handler that acts on the press clears this bit afterwards, so that later code reading the
// flags does not act on the same press again.
bool RightPress() { return (gMouseFlags & 0x2) != 0; }
// A carried inventory item whose drag ends over the field this frame.
bool CarriedDragEnds() { return HUD_Carried() != -1 && LeftUp() && gHud.dragOrigin != -1; }

// A right press on an item of these classes moves it to the spell slots, unless a trade is
// running.
bool SpellItemClass(int itemClass) { return itemClass == 7 || itemClass == 12 || itemClass == 21 || itemClass == 22; }

// Sells at once, or opens the quantity popup for a stack the merchant takes more than one of.
void SellOrAsk(int row, int slot, int count) {
    // The popup stores the row, the partner and a copy of the item, not just the slot:
    // HUD_QuantityPopupHolds compares them later to tell whether the sale is still the one that
    // was asked about.
    if (count > 1) {
        gHud.qtySlot = slot;
        gHud.qtyValue = 1;
        gHud.qtyMax = count;
        gHud.qtyRow = row;
        gHud.qtyPartner = HUD_Partner(row);
        gHud.qtyItem = gPCData[row].inventory[slot];
    } else {
        NetMsg_NPCBUYSELL(row, HUD_Partner(row), 1, slot, 1);
        HUD_PlayTrade();
    }
}

// Letting go of a dragged item over any merchant field sells it; the entry under the pointer
// matters only for the hover word.
void HoverMerchant(int row, int entry) {
    if (CarriedDragEnds() && HUD_Trading(row)) {
        int carried = HUD_Carried();
        int count = UI_ItemCountAt(row, HUD_Partner(row), carried, 1);
        if (count > 0)
            SellOrAsk(row, carried, count);
        else
            HUD_PlayError();
        // The carry ends whether the sale was accepted or refused; otherwise the same release
        // would be handled again on the next frame.
        HUD_ClearCarry();
    }
    gHud.hoverMerchant = entry;
}

void MoveSpellItem(int row, int slot) {
    PCRecord& pc = gPCData[row];
    const ItemInstance& item = pc.inventory[slot];
    int free = PCInv_FindFreeSlot(pc, item.itemId);
    if (free < kFirstSpellSlot || free > kLastSpellSlot) return;
    // The name is looked up before the swap because item is a reference into the slot, whose
    // contents the swap changes.
    const char* name = Item_Def(item.itemId).name;
    PCInv_SwapSlots(row, slot, free);
    // Bar entries refer to inventory slot numbers, not to items, so entries for both swapped slots
    // would now point at the wrong contents.
    ActionBar_DropSlot(row, slot);
    ActionBar_DropSlot(row, free);
    StatusText_AddLong(name);
}

void HoverInventory(int row, int slot) {
    if (slot < 0 || slot >= kInventorySlots) return;
    // In repair and identify mode neither drags nor right presses are handled, but the hovered
    // slot is still recorded below.
    if (gHud.shopMode == SHOPMODE_NONE) {
        const ItemInstance& item = gPCData[row].inventory[slot];
        // Releasing over the item's own slot is no drop: a press on slot 12 followed by a release
        // there leaves the item carried until the next press, while a release over slot 30 drops
        // it there.
        if (CarriedDragEnds() && slot != HUD_Carried()) {
            HUD_DropCarriedItem(row, slot);
            HUD_ClearCarry();
        } else if (HUD_Carried() == -1 && RightPress() && item.itemId != 0) {
            gMouseFlags &= ~0x2;
            const ItemDef& def = Item_Def(item.itemId);
            // The trade is tested first, so a spell item or a repair kit is offered for sale
            // during a trade instead of being moved or used.
            if (HUD_Trading(row))
                HUD_OfferForSale(row, slot);
            else if (SpellItemClass(def.itemClass))
                MoveSpellItem(row, slot);
            else if (def.itemClass == kClassRepairKit && def.subtype == kSubtypeRepairKit) {
                // The kit is not used yet: the next press on an item makes PressInventory repair
                // it with the kit in this slot.
                gHud.shopMode = SHOPMODE_REPAIR;
                gHud.repairKit = slot;
            } else {
                HUD_PlayError();
            }
        }
    }
    gHud.hoverInventory = slot;
}

void HoverBarSlot(int row, int slot) {
    if (slot < 0 || slot >= kHudBarSlots) return;
    PCRecord& pc = gPCData[row];
    // The test for -1 must come first, since the carried slot is used as an index right after it.
    bool usableCarried = HUD_Carried() != -1 && Item_IsUsable(pc.inventory[HUD_Carried()].itemId);
    if (LeftUp() && (HUD_BarPick() != -1 || (usableCarried && gHud.dragOrigin != -1))) {
        HUD_AssignBarSlot(row, slot);
    } else if (HUD_Carried() == -1 && HUD_BarPick() == -1 && gHud.shopMode == SHOPMODE_NONE && RightPress() &&
               pc.actionBar[slot].kind == 1) {
        gMouseFlags &= ~0x2;
        // The lifted entry lives on as the pick, which holds its inventory slot number; the bar
        // slot itself is emptied.
        HUD_BarPick() = pc.actionBar[slot].slot;
        pc.actionBar[slot].kind = 0;
        pc.actionBar[slot].slot = -1;
    }
    // This is tested after the right press, so an entry lifted in this frame is not reported as
    // hovered.
    if (pc.actionBar[slot].kind == 1) gHud.hoverBar = slot;
}

}  // namespace

// The caller makes sure that a trade is running, as HoverInventory does; the partner is read here
// without another check.
void HUD_OfferForSale(int row, int slot) { SellOrAsk(row, slot, UI_ItemCountAt(row, HUD_Partner(row), slot, 1)); }

namespace {

// One item and the same: what a stack keeps while it is moved, used or identified. Its count,
// its flags (equipped, known) and its recharge and cooldown timers change with it; two stacks
// alike in every other field sell alike.
bool SameItem(const ItemInstance& a, const ItemInstance& b) {
    return a.itemId == b.itemId && a.condition == b.condition && a.magicTier == b.magicTier &&
           a.magicLevel == b.magicLevel && std::memcmp(a.propertyCode, b.propertyCode, sizeof a.propertyCode) == 0 &&
           std::memcmp(a.propertyValue, b.propertyValue, sizeof a.propertyValue) == 0;
}

}  // namespace

// Tells whether the open popup still describes a possible sale, and lowers its limits on the way.
// It runs as a regular check and again just before the sale is sent.
bool HUD_QuantityPopupHolds(int row) {
    const int slot = gHud.qtySlot;
    // A closed popup has slot -1 and fails here.
    if (slot < 0 || slot >= kInventorySlots || row != gHud.qtyRow || !HUD_Trading(row)) return false;
    if (HUD_Partner(row) != gHud.qtyPartner) return false;
    if (!SameItem(gPCData[row].inventory[slot], gHud.qtyItem)) return false;
    // The count is asked for afresh, since the stack may have shrunk while the popup was open.
    // With a limit of 5 and 4 chosen, a count of 3 lowers both to 3; a larger count leaves the
    // limit alone.
    const int count = UI_ItemCountAt(row, gHud.qtyPartner, slot, 1);
    if (count < 1) return false;
    if (gHud.qtyMax > count) gHud.qtyMax = count;
    if (gHud.qtyValue > gHud.qtyMax) gHud.qtyValue = gHud.qtyMax;
    return true;
}

void HUD_CheckQuantityPopup(int row) {
    if (gHud.qtySlot != -1 && !HUD_QuantityPopupHolds(row)) gHud.qtySlot = -1;
}

// Turns a button's field code into the number that the drawing code compares with gHud.highlight.
// Sub-code 0x600 with index 1, for example, gives 0x2000001, which lights the zoom in button of
// the compass panel.
int32_t HUD_ButtonHighlight(uint32_t code) {
    const uint32_t sub = HUD_SubCode(code);
    const int index = HUD_Index8(code);
    // The close flag must be tested first, because the same sub-code names different buttons with
    // and without it: 0x500 gives 0x1000000 + index here and 0x800000 + index below.
    if (code & kHudButtonClose) {
        switch (sub) {
            case 0x100:
                return 0x8000 + index;
            case 0x200:
                return 0x10000;
            case 0x300:
                return 0x80000;
            case 0x400:
                return 0x200000;
            case 0x900:
            case 0xB00:
                return 0x10000000;
            case 0xA00:
                return 0x20000000;
            case 0x500:
                return 0x1000000 + index;
            default: {
                static constexpr int32_t kCardButtons[] = {0x100, 0x400, 0x800, 0x1000, 0x2000, 0x4000};
                return index < 6 ? kCardButtons[index] : -1;
            }
        }
    }
    switch (sub) {
        case 0x200:
            return 0x20000 + index;
        case 0x300:
            return 0x100000 + index;
        case 0x400:
            return 0x400000 + index;
        case 0xA00:
            return 0x40000000 + index;
        case 0x500:
            return 0x800000 + index;
        case 0x600:
            return 0x2000000 + index;
        case 0x800:
            return 0x4000000 + index;
        default:
            return 0x200 + index;
    }
}

void HUD_HoverField(int row, uint32_t code) {
    // The handlers below index gPCData with the row unchecked, so this test guards them all.
    if (row < 0 || row >= kLevelPartyRows) return;
    const int index = HUD_Index16(code);
    const uint32_t sub = HUD_SubCode(code);
    switch (HUD_FieldKind(code)) {
        case HudFieldKind::Merchant:
            HoverMerchant(row, index);
            break;
        case HudFieldKind::Inventory:
            HoverInventory(row, index);
            break;
        case HudFieldKind::Loot:
            gHud.hoverLoot = index;
            break;
        case HudFieldKind::QuestLine:
            gHud.hoverQuest = index;
            break;
        case HudFieldKind::Trait:
            gHud.hoverTrait = index;
            break;
        case HudFieldKind::Skill:
            gHud.hoverSkill = index;
            break;
        case HudFieldKind::Attribute:
            gHud.hoverAttribute = HUD_Index16(code);
            break;
        case HudFieldKind::BarSlot:
            HoverBarSlot(row, index);
            break;
        case HudFieldKind::Tab:
            // Adding 0x100 keeps the two tab groups apart: index 3 is stored as 3 for a card tab
            // and as 0x103 for an inventory tab.
            gHud.hoverTab = static_cast<int32_t>(code & 0xF) + (sub == 0x100 ? 0x100 : 0);
            break;
        case HudFieldKind::Mode:
            if (sub == 0x200) gHud.highlight = 0x40000 + HUD_Index8(code);
            break;
        case HudFieldKind::Button: {
            int32_t h = HUD_ButtonHighlight(code);
            // A code without a highlight gives -1 and leaves the current highlight as it is.
            if (h != -1) gHud.highlight = h;
            break;
        }
        default:
            break;
    }
}
