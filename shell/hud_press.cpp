// A left press on a HUD field: the field code's kind chooses the handler.
#include <algorithm>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/loot_messages.h"
#include "net/npc_trade_messages.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "screens/hud_pages.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/talk_window.h"

namespace {

constexpr int kHudSkills = 57;   // skills 0..56
constexpr int kSkillCap = 100;   // the highest level points can raise a skill to
constexpr int kPCStatSkill = 1;  // PCSTAT kinds
constexpr int kPCStatTrait = 2;
// A field's index is not its tab number: index 2 toggles tab 3, and index 5 toggles tab 2.
constexpr int kShopTabs[kHudInventoryTabs] = {0, 1, 3, 4, 5, 2};  // tab of a tab field's index
// On these card sub-tabs PressStepButton puts the scroll back to 0 after each step.
constexpr int kSubTabsWithoutScroll[] = {4, 5};

// Limits only the repairs asked of a merchant; for a repair with a kit, PCInv_RepairItem decides.
bool Repairable(int itemClass) { return itemClass == 1 || itemClass == 4 || itemClass == 5; }

// std::clamp requires low <= high, so an upper bound below the lower one is raised to it: a range
// of 1 to 0 yields 1.
int Step(int value, int step, int low, int high) { return std::clamp(value + step, low, std::max(low, high)); }

// With an item carried the press sells it, otherwise it buys the entry. The whole count goes out
// in one request, without the quantity popup that a drag released over the merchant can open.
void PressMerchant(int row, int entry) {
    if (!HUD_Trading(row) || HUD_BarPick() != -1 || gHud.shopMode != SHOPMODE_NONE) {
        HUD_PlayError();
        return;
    }
    int merchant = HUD_Partner(row);
    int carried = HUD_Carried();
    int kind = carried != -1 ? 1 : 0;
    int index = carried != -1 ? carried : entry;
    // The last argument chooses what index means: 1 for an inventory slot of the PC, 0 for an
    // entry of the merchant.
    int count = UI_ItemCountAt(row, merchant, index, carried != -1 ? 1 : 0);
    if (count <= 0) {
        HUD_PlayError();
        return;
    }
    NetMsg_NPCBUYSELL(row, merchant, kind, index, count);
    HUD_PlayTrade();
    HUD_ClearCarry();
}

void PressInventory(int row, int slot) {
    if (slot < 0 || slot >= kInventorySlots) return;
    PCRecord& pc = gPCData[row];
    const ItemInstance& item = pc.inventory[slot];
    // An empty slot falls through to the carrying code even in a shop mode, so it can still
    // receive a carried item.
    if (gHud.shopMode != SHOPMODE_NONE && item.itemId != 0) {
        const ItemDef& def = Item_Def(item.itemId);
        if (HUD_Trading(row)) {
            int merchant = HUD_Partner(row);
            // The mode stays on after a request, so several items can be handled one after
            // another. An item that needs no repair or is already known is passed over without a
            // sound.
            if (gHud.shopMode == SHOPMODE_REPAIR && Repairable(def.itemClass) && item.condition < def.conditionMax)
                NetMsg_NPCBUYSELL(row, merchant, 3, slot, 0);
            else if (gHud.shopMode == SHOPMODE_IDENTIFY && !(item.flags & INST_KNOWN))
                NetMsg_NPCBUYSELL(row, merchant, 2, slot, 0);
        } else if (gHud.shopMode == SHOPMODE_REPAIR) {
            // Away from a merchant the repair uses the kit noted by the right press. A failure
            // keeps the mode and the kit, so another item can be tried; a success ends the mode.
            if (PCInv_RepairItem(row, slot, gHud.repairKit) == -1) {
                HUD_PlayError();
            } else {
                gHud.shopMode = SHOPMODE_NONE;
                gHud.repairKit = -1;
            }
        } else if (gHud.shopMode == SHOPMODE_IDENTIFY && (item.flags & INST_KNOWN)) {
            HUD_PlayError();
        }
        return;
    }
    // A bar pick is only a reference to an inventory slot, so there is nothing to put down here.
    if (HUD_BarPick() != -1) {
        HUD_PlayError();
    } else if (HUD_Carried() != -1) {
        HUD_DropCarriedItem(row, slot);
        HUD_ClearCarry();
    } else if (item.itemId != 0) {
        // Picking up moves nothing: the item stays in its slot and only the number is noted. The
        // drag origin lets a later release over another field end the drag.
        HUD_Carried() = slot;
        gHud.dragOrigin = slot;
    }
}

void PressBarSlot(int row, int slot) {
    if (slot < 0 || slot >= kHudBarSlots) return;
    if (gHud.shopMode != SHOPMODE_NONE) {
        HUD_PlayError();
        return;
    }
    // Placing comes before using: the entry is used only if there was neither a pick nor a usable
    // carried item to put on the bar.
    if (HUD_AssignBarSlot(row, slot)) return;
    if (gPCData[row].actionBar[slot].kind == 1) {
        // The press only leaves a request in useSlot; nothing is used here.
        gHud.useSlot = slot;
        gHud.usedBarSlot = slot;
        gHud.usedBarTimer = kHudUsedSlotMs;
    }
}

void PressMode(uint32_t code) {
    uint32_t sub = HUD_SubCode(code);
    int index = HUD_Index8(code);
    if (sub == 0x200) {
        if (index == 0 || index == 2) {
            gHud.shopMode = index == 0 ? SHOPMODE_REPAIR : SHOPMODE_IDENTIFY;
            // Clears a kit noted earlier, so that a mode chosen by button does not go on with it.
            gHud.repairKit = -1;
        }
    } else if (sub != 0xA00) {
        // Pressing the sub-tab that is already open keeps its scroll position.
        if (index != gHud.cardSubTab) gHud.cardScroll = 0;
        gHud.cardSubTab = index;
    }
}

void PressCloseButton(int row, uint32_t sub, int index) {
    switch (sub) {
        case 0x100:
            // Here the index is the tab number itself, unlike that of a tab field, which goes
            // through kShopTabs.
            HUD_ToggleInventoryTab(index);
            break;
        case 0x200:
            TalkWindow_LeaveShop(row);
            break;
        case 0x300:
            TalkWindow_End(row);
            break;
        case 0x400:
            gHud.lootRow = -1;
            break;
        case 0x900:
            gHud.questPopup = 0;
            break;
        case 0xB00:
            // Without a selected trait the button does nothing and the choice stays open.
            if (gHud.traitSelected != -1) {
                PC_SetTrait(&gPCData[row], gHud.traitSelected);
                NetMsg_PCSTAT(row, kPCStatTrait, gHud.traitSelected);
                gHud.traitChoiceOpen = 0;
                gHud.traitSelected = -1;
            }
            break;
        case 0x500:
            // Index 0 confirms, any other index cancels, and both close the popup. The check is
            // repeated because the stack or the trade may have changed since the last one, and it
            // may lower qtyValue just before that is sent.
            if (index == 0 && HUD_QuantityPopupHolds(row)) {
                NetMsg_NPCBUYSELL(row, HUD_Partner(row), 1, gHud.qtySlot, gHud.qtyValue);
                HUD_PlayTrade();
            }
            gHud.qtySlot = -1;
            break;
        default:
            // The index is a card type; HUD_OpenCard ignores one out of range.
            HUD_OpenCard(index);
            break;
    }
}

void PressStepButton(int row, uint32_t sub, int index) {
    // Only indices 0 and 1 are steps. The cases test for index < 2 because a further button would
    // otherwise count as a step forward.
    const int step = index == 0 ? -1 : 1;
    switch (sub) {
        case 0x200:
            if (index < 2) gHud.merchantScroll = Step(gHud.merchantScroll, step, 0, gHud.merchantLength);
            break;
        case 0x300:
            if (index < 2 && HUD_Talking(row)) TalkWindow_Scroll(row, HUD_Partner(row), step);
            break;
        case 0x400:
            if (index == 2) {
                // The third loot button sends -1 in place of an item index, and only if the bag
                // still holds something and the PC is not busy.
                if (gPCBusy[row] == 0 && gHud.lootRow != -1 && HUD_LootLength(gHud.lootRow) > 0)
                    NetMsg_REQLOOT(row, gHud.lootRow, -1);
            } else if (index < 2) {
                gHud.lootScroll = Step(gHud.lootScroll, step, 0, gHud.lootLength);
            }
            break;
        case 0x500:
            if (index < 2) gHud.qtyValue = Step(gHud.qtyValue, step, 1, gHud.qtyMax);
            break;
        case 0x600:
            if (index == 0)
                GameMap_ZoomOut();
            else if (index == 1)
                GameMap_ZoomIn();
            else if (index == 2)
                gReqAutomap = 1;
            break;
        case 0x800:
            if (index < 2) gHud.questScroll = Step(gHud.questScroll, step, 0, gHud.questLength);
            break;
        default:
            if (index < 2) {
                // The card moves two units per press, so 6 becomes 8 or 4, within 0 and
                // kHudCardScrollMax.
                gHud.cardScroll = Step(gHud.cardScroll, 2 * step, 0, kHudCardScrollMax);
                for (int subTab : kSubTabsWithoutScroll)
                    if (gHud.cardSubTab == subTab) gHud.cardScroll = 0;
            }
            break;
    }
}

void PressSkill(int row, int skill) {
    PCRecord& pc = gPCData[row];
    // A skill at 99 can still be raised to 100; at 100 the press spends nothing.
    if (skill < 0 || skill >= kHudSkills || pc.skillPoints <= 0 || pc.skills[skill].level >= kSkillCap) return;
    --pc.skillPoints;
    ++pc.skills[skill].level;
    // The point is already spent in the local record, and the message carries the skill's number,
    // not its new level.
    NetMsg_PCSTAT(row, kPCStatSkill, skill);
}

// Points only move between attributePoints and attrPending: from 3 free points, two raises leave 1
// free and 2 pending. The pending steps are applied when HUD_ClosePages closes the character card.
void PressAttribute(int row, uint32_t code) {
    int attr = HUD_Index8(code);
    if (attr < 0 || attr >= kHudAttributes) return;
    PCRecord& pc = gPCData[row];
    if (code & kHudAttrRaise) {
        if (pc.attributePoints > 0) {
            --pc.attributePoints;
            ++gHud.attrPending[attr];
        }
    } else if (code & kHudAttrLower) {
        // Only steps still pending can be taken back, so an attribute cannot be lowered below its
        // applied value here.
        if (gHud.attrPending[attr] > 0) {
            --gHud.attrPending[attr];
            ++pc.attributePoints;
        }
    }
}

}  // namespace

// A row out of range, such as -1 for no open bag, has length 0. The stored count is held to the
// array's size because callers use the result as an index limit.
int HUD_LootLength(int lootRow) {
    if (lootRow < 0 || lootRow >= MAX_MONSTER) return 0;
    return std::clamp(Monster[lootRow].lootLeft, 0, static_cast<int32_t>(std::size(Monster[lootRow].loot)));
}

// Puts the pick or, failing that, a usable carried item on the bar; false means there was nothing
// to place and nothing changed. The slot is not checked here, so callers must pass a valid one.
bool HUD_AssignBarSlot(int row, int slot) {
    PCRecord& pc = gPCData[row];
    int source = HUD_BarPick();
    if (source == -1) {
        int carried = HUD_Carried();
        if (carried < 0 || carried >= kInventorySlots || !Item_IsUsable(pc.inventory[carried].itemId)) return false;
        source = carried;
    }
    const ActionBarEntry& old = pc.actionBar[slot];
    // The old entry is a reference and must be read before ActionBar_Set overwrites it.
    int previous = old.kind == 1 ? old.slot : -1;
    ActionBar_Set(&pc, slot, source);
    // The displaced entry becomes the new pick, so entries can be exchanged: putting inventory
    // slot 30 over an entry for slot 12 leaves 12 as the pick. An empty bar slot leaves -1.
    HUD_BarPick() = previous;
    HUD_ClearCarry();
    return true;
}

void HUD_PressField(int row, uint32_t code) {
    if (row < 0 || row >= kLevelPartyRows) return;
    const int index = HUD_Index16(code);
    const uint32_t sub = HUD_SubCode(code);
    switch (HUD_FieldKind(code)) {
        case HudFieldKind::Passive:
            // The chat field answers only while a network session is running.
            if (sub == 0xD00 && gNetState.running) gHud.chatRequest = 1;
            break;
        case HudFieldKind::Merchant:
            PressMerchant(row, index);
            break;
        case HudFieldKind::Inventory:
            PressInventory(row, index);
            break;
        case HudFieldKind::Loot:
            // The bag may have shrunk since it was drawn, so the index is compared with its
            // present length.
            if (gPCBusy[row] == 0 && gHud.lootRow != -1 && index < HUD_LootLength(gHud.lootRow))
                NetMsg_REQLOOT(row, gHud.lootRow, index);
            break;
        case HudFieldKind::BarSource:
            if (HUD_Carried() == -1 && gHud.shopMode == SHOPMODE_NONE && index < kInventorySlots &&
                gPCData[row].inventory[index].itemId != 0)
                HUD_BarPick() = index;
            break;
        case HudFieldKind::QuestLine:
            gHud.questSelection = index;
            break;
        case HudFieldKind::BarSlot:
            PressBarSlot(row, index);
            break;
        case HudFieldKind::Tab: {
            int tab = static_cast<int>(code & 0xF);
            if (sub == 0x100) {
                if (tab < kHudInventoryTabs) HUD_ToggleInventoryTab(kShopTabs[tab]);
            } else {
                HUD_OpenCard(tab);
            }
            break;
        }
        case HudFieldKind::Mode:
            PressMode(code);
            break;
        case HudFieldKind::Button:
            if (code & kHudButtonClose)
                PressCloseButton(row, sub, HUD_Index8(code));
            else
                PressStepButton(row, sub, HUD_Index8(code));
            break;
        case HudFieldKind::Skill:
            PressSkill(row, index);
            break;
        case HudFieldKind::Attribute:
            PressAttribute(row, code);
            break;
        case HudFieldKind::Trait:
            if (gHud.traitChoiceOpen) gHud.traitSelected = index;
            break;
        case HudFieldKind::TalkChoice:
            // An open choice takes precedence over the keywords of the conversation, as both use
            // the same fields.
            if (gPCTalkChoice[row].active)
                TalkWindow_SelectChoice(row, index);
            else if (HUD_Talking(row))
                TalkWindow_SelectKeyword(row, HUD_Partner(row), index);
            break;
        case HudFieldKind::None:
            break;
    }
}
