/*
 * Holds the words the HUD's handlers share, gHud and a few globals beside it, with the operations
 * that change several of them together. A field code is sorted by HUD_FieldKind, and the hover and
 * press handlers then call in here to open cards, toggle tabs or put an item down. A carried item
 * is only a slot number until HUD_DropCarriedItem moves it, and the caller clears the carry
 * afterwards. In the slot, row and selection words -1 means none, so HUD_ResetStayWords must set
 * them before use: a plain zero would name the first entry.
 */
#include "shell/hud_state.h"

#include <cmath>
#include <cstring>

#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "net/net_state.h"
#include "render/cursor.h"
#include "render/screen.h"
#include "render/virtual_screen.h"
#include "screens/hud_cards.h"
#include "screens/hud_pages.h"
#include "shell/control_pc.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/stay.h"
#include "shell/talk_window.h"

HudState gHud;
int32_t gHudOpenCardCount = 0;
int32_t gTipInvSlot = -1;
int32_t gTipBarSlot = -1;
int32_t gTipStock = -1;
int32_t gTipLoot = -1;
HudTipAnchor gTipAnchor[3] = {};

void HUD_ResetTipSources() { gTipInvSlot = gTipBarSlot = gTipStock = gTipLoot = -1; }
int32_t gBlockTarget = 0;
int32_t gHudCombatModeChoice = 0;

namespace {
constexpr int kScreenSaveLoad = 19;
constexpr int kPointerVirtualX = 150;  // the free pointer's offset from the centre, virtual units
constexpr int kPointerVirtualY = 200;

bool EquipSlot(int slot) { return slot >= kFirstEquipSlot && slot <= kLastEquipSlot; }
}  // namespace

HudFieldKind HUD_FieldKind(uint32_t code) {
    struct Row {
        uint32_t bit;
        HudFieldKind kind;
    };
    static constexpr Row kTable[] = {
        {HUDFIELD_PASSIVE, HudFieldKind::Passive},     {HUDFIELD_MERCHANT, HudFieldKind::Merchant},
        {HUDFIELD_INVENTORY, HudFieldKind::Inventory}, {HUDFIELD_LOOT, HudFieldKind::Loot},
        {HUDFIELD_BARSOURCE, HudFieldKind::BarSource}, {HUDFIELD_QUESTLINE, HudFieldKind::QuestLine},
        {HUDFIELD_BARSLOT, HudFieldKind::BarSlot},     {HUDFIELD_TAB, HudFieldKind::Tab},
        {HUDFIELD_MODE, HudFieldKind::Mode},           {HUDFIELD_BUTTON, HudFieldKind::Button},
        {HUDFIELD_SKILL, HudFieldKind::Skill},         {HUDFIELD_ATTRIBUTE, HudFieldKind::Attribute},
        {HUDFIELD_TRAIT, HudFieldKind::Trait},         {HUDFIELD_TALKCHOICE, HudFieldKind::TalkChoice},
    };
    // The first matching bit in table order decides, so the order of the rows matters for a code
    // that has more than one of these bits.
    for (const Row& r : kTable)
        if (code & r.bit) return r.kind;
    return HudFieldKind::None;
}

// Repair and identify modes count as carrying too, although no item is held.
bool HUD_Carrying() { return HUD_Carried() != -1 || HUD_BarPick() != -1 || gHud.shopMode != SHOPMODE_NONE; }

// The bar pick is left alone; HUD_ResetPointerWords clears that as well.
void HUD_ClearCarry() {
    HUD_Carried() = -1;
    gHud.dragOrigin = -1;
}

void HUD_ClosePages() {
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i) {
        // Closing the character card is what applies its pending attribute steps, so the open
        // cards must be gone through before the count is set to 0.
        if (gHud.openCards[i] == HUDCARD_CHARACTER)
            PC_ApplyAttributePoints(gControlPC);
        else if (gHud.openCards[i] == HUDCARD_QUESTLOG)
            QuestLog_Clear();
    }
    gHudOpenCardCount = 0;
}

void HUD_OpenCard(int type) {
    if (type < 0 || type >= kHudCardTypes) return;
    bool wasOpen = false;
    // This must be noted before HUD_ClosePages empties the list; it makes a second press on the
    // same card close it.
    for (int i = 0; i < gHudOpenCardCount && i < kHudCardTypes; ++i) wasOpen |= gHud.openCards[i] == type;
    HUD_ClosePages();
    if (wasOpen) return;
    const int row = gControlPC;
    const bool partyRow = row >= 0 && row < kLevelPartyRows;
    // During a talk or a trade the press only ends it: the card opens at the next press.
    if (partyRow && (gPCActionMode[row] == ACTMODE_TRADING || gPCActionMode[row] == ACTMODE_TALKING)) {
        TalkWindow_End(row);
        return;
    }
    gHudOpenCardCount = 1;
    gHud.openCards[0] = type;
    // This card also asks for a screen of its own by leaving the number in gStayPendingScreen.
    if (type == HUDCARD_GAMEMENU) gStayPendingScreen = kScreenSaveLoad;
    if (type == HUDCARD_QUESTLOG) QuestLog_Rebuild(row);
    if (type == HUDCARD_CHARACTER) {
        gHud.charSelection = -1;
        gHud.hoverAttribute = -1;
        // Steps left from an earlier showing would otherwise be applied when the card closes.
        for (int32_t& step : gHud.attrPending) step = 0;
        gHud.charHasPoints = partyRow && gPCData[row].attributePoints > 0 ? 1 : 0;
    }
}

void HUD_OpenLootBag(int creature) {
    gHud.lootRow = creature;
    gHud.lootScroll = 0;
}

void HUD_ToggleInventoryTab(int tab) {
    if (tab < 0 || tab >= kHudInventoryTabs) return;
    int n = gHud.openTabCount;
    for (int i = 0; i < n; ++i)
        if (gHud.openTabs[i] == tab) {
            // Later tabs move up and keep their order: taking 3 out of 0, 3, 5 leaves 0, 5.
            for (int j = i; j + 1 < n; ++j) gHud.openTabs[j] = gHud.openTabs[j + 1];
            gHud.openTabCount = n - 1;
            return;
        }
    if (n < kHudInventoryTabs) gHud.openTabs[gHud.openTabCount++] = tab;
}

// The move depends on which end is an equipment slot: onto one, the carried item is equipped; from
// one, the item in the target slot must fit; between two others, the contents are exchanged.
void HUD_DropCarriedItem(int row, int target) {
    int carried = HUD_Carried();
    if (row < 0 || row >= kPartySize || carried < 0 || carried >= kInventorySlots || target < 0 ||
        target >= kInventorySlots)
        return;
    PCRecord& pc = gPCData[row];
    bool error = false;
    int moved = -1;  // a third slot the equipping rules moved an item into
    if (EquipSlot(target)) {
        // The equipping rules may answer with another slot than the one pointed at. If they name
        // the carried slot itself, nothing has to move.
        int e = PCInv_EquipTarget(pc, carried, target);
        if (e == carried) {
        } else if (EquipSlot(e)) {
            PCInv_EquipItem(row, e, carried);
            moved = e;
        } else {
            error = true;
        }
    } else if (EquipSlot(carried)) {
        // The carried item is worn, so the item in the target slot is tested as its replacement.
        // Any answer other than these two slots refuses the move.
        int e = PCInv_EquipTarget(pc, target, -1);
        if (e == carried)
            PCInv_EquipItem(row, e, target);
        else if (e == target)
            PCInv_EquipItem(row, carried, target);
        else
            error = true;
    } else {
        ItemInstance held = pc.inventory[carried];
        pc.inventory[carried] = pc.inventory[target];
        pc.inventory[target] = held;
        int32_t owner = pc.owner;
        // Both slots have changed, so each is sent with its new contents.
        NetMsg_PCITEM(owner, row, carried, pc.inventory[carried]);
        NetMsg_PCITEM(owner, row, target, pc.inventory[target]);
    }
    if (error) {
        HUD_PlayError();
        // A refused move returns early, so the action bar keeps its entries.
        HUD_ClearCarry();
        return;
    }
    // The action bar forgets the entries whose item left its slot.
    for (int slot : {carried, target, moved}) ActionBar_DropSlot(row, slot);
}

void HUD_ResetPointerWords() {
    HUD_ClearCarry();
    HUD_BarPick() = -1;
    gHud.shopMode = SHOPMODE_NONE;
    gHud.repairKit = -1;
}

void HUD_CentrePointer() {
    int x = GUI_ScaleX(kPointerVirtualX) + gScreenWidth / 2;
    // The offset is scaled from a height of 1024 and rounded to the nearest pixel: at a height of
    // 768, 200 units become 150, which gives y = 534.
    int y = static_cast<int>(std::floor(gScreenHeight * kPointerVirtualY / 1024.0 + 0.5)) + gScreenHeight / 2;
    Cursor_SetPosition(x, y, true);
    Cursor_Set(MPNTR_PNTR);
}

bool HUD_AnyPageOpen(int row) {
    // Cards, tabs and the loot bag do not depend on the row, so they count even when the row is
    // out of range.
    if (gHudOpenCardCount > 0 || gHud.openTabCount > 0 || gHud.lootRow != -1) return true;
    if (row < 0 || row >= kLevelPartyRows) return false;
    return gPCActionMode[row] == ACTMODE_TRADING || gPCActionMode[row] == ACTMODE_TALKING ||
           gPCTalkChoice[row].active != 0;
}

void HUD_ResetStayWords() {
    // Zeroing the whole struct requires gHud to stay plain data. Since 0 is a valid index, the
    // words that mean none must be set to -1 after it.
    std::memset(&gHud, 0, sizeof gHud);
    gHud.dragOrigin = -1;
    gHud.shopMode = SHOPMODE_NONE;
    gHud.repairKit = -1;
    gHud.lootRow = -1;
    gHud.qtySlot = -1;
    gHud.hoverInventory = gHud.hoverMerchant = gHud.hoverBar = gHud.hoverLoot = -1;
    gHud.hoverTab = gHud.hoverTrait = gHud.hoverSkill = gHud.hoverAttribute = gHud.hoverQuest = -1;
    gHud.highlight = -1;
    gHud.useSlot = -1;
    gHud.usedBarSlot = -1;
    gHud.traitSelected = -1;
    gHud.charSelection = -1;
    gHud.questSelection = -1;
    gHudOpenCardCount = 0;
    HUD_Carried() = -1;
    HUD_BarPick() = -1;
}
