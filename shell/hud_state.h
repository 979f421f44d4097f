// The HUD interaction state of the level frame: what hangs at the pointer, the open pages,
// shop and loot states, the scroll and hover words, and the field codes through which the
// pages report clicks. Lives for the stay in the world.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"
#include "render/mouse_fields.h"  // gHudDragState: the carried slot and the bar pick

constexpr int kHudCardTypes = 6;  // 0 character, 1 spellbook, 2 class skills, 3 quest log, 4 automap, 5 game menu
constexpr int kHudInventoryTabs = 6;
constexpr int kHudAttributes = 6;
constexpr int kHudBarSlots = 12;  // the action-bar row the HUD shows
constexpr int kHudCardScrollMax = 8;
constexpr int32_t kHudUsedSlotMs = 100;

enum : int32_t {
    HUDCARD_CHARACTER = 0,
    HUDCARD_SPELLBOOK = 1,
    HUDCARD_SKILLS = 2,
    HUDCARD_QUESTLOG = 3,
    HUDCARD_AUTOMAP = 4,
    HUDCARD_GAMEMENU = 5,
};
enum : int32_t { SHOPMODE_NONE = -1, SHOPMODE_REPAIR = 1, SHOPMODE_IDENTIFY = 3 };

// Field-code kind bits, in the order they are tested; the sub code is bits 8..14.
enum : uint32_t {
    HUDFIELD_PASSIVE = 0x8000000,
    HUDFIELD_MERCHANT = 0x20000,
    HUDFIELD_INVENTORY = 0x10000,
    HUDFIELD_LOOT = 0x10000000,
    HUDFIELD_BARSOURCE = 0x200000,
    HUDFIELD_QUESTLINE = 0x80000000u,
    HUDFIELD_BARSLOT = 0x100000,
    HUDFIELD_TAB = 0x2000000,
    HUDFIELD_MODE = 0x40000,
    HUDFIELD_BUTTON = 0x400000,
    HUDFIELD_SKILL = 0x800000,
    HUDFIELD_ATTRIBUTE = 0x80000,
    HUDFIELD_TRAIT = 0x1000000,
    HUDFIELD_TALKCHOICE = 0x40000000,
};
// The plate of a piece of the HUD's art (a page, a box drawn over other pages, a status frame,
// the action bar, the compass panel, the chat panel, the speech box): registered after the
// art's own fields, it takes a click on its ground, which does nothing, so that no field hidden
// under it and nothing in the world behind it takes the click.
constexpr uint32_t kHudBoxPlate = HUDFIELD_PASSIVE;
constexpr uint32_t kHudSubCodeMask = 0x7F00;
constexpr uint32_t kHudButtonClose = 0x8000;  // page button: close or confirm (else step)
constexpr uint32_t kHudAttrRaise = 0x100;
constexpr uint32_t kHudAttrLower = 0x200;

// The handler a field code goes to: the first kind bit of the table that is set.
enum class HudFieldKind {
    None,
    Passive,
    Merchant,
    Inventory,
    Loot,
    BarSource,
    QuestLine,
    BarSlot,
    Tab,
    Mode,
    Button,
    Skill,
    Attribute,
    Trait,
    TalkChoice,
};
HudFieldKind HUD_FieldKind(uint32_t code);
inline uint32_t HUD_SubCode(uint32_t code) { return code & kHudSubCodeMask; }
inline int HUD_Index16(uint32_t code) { return static_cast<int>(code & 0xFFFF); }
inline int HUD_Index8(uint32_t code) { return static_cast<int>(code & 0xFF); }

struct HudState {
    int32_t dragOrigin;  // slot a drag started from; -1 whenever the left button is up
    int32_t shopMode;    // SHOPMODE_*
    int32_t repairKit;   // the repair-kit slot used instead of a merchant, -1 none
    int32_t lootRow;     // the creature whose loot bag is open, -1 none
    int32_t lootScroll;
    int32_t lootLength;  // the last loot scroll position, set by the loot bag as it draws
    int32_t qtySlot;     // the slot being sold through the quantity popup, -1 while closed
    int32_t qtyValue;
    int32_t qtyMax;
    // What the popup was opened on: the party row, its trade partner and the item then in
    // the slot. The popup holds only while all three are still so (HUD_CheckQuantityPopup).
    int32_t qtyRow;
    int32_t qtyPartner;
    ItemInstance qtyItem;
    int32_t openTabCount;
    int32_t openTabs[kHudInventoryTabs];
    int32_t merchantScroll;
    int32_t merchantLength;  // the last merchant page, set by the merchant page as it draws
    int32_t cardScroll;
    int32_t cardSubTab;
    int32_t questScroll;
    int32_t questLength;
    int32_t questSelection;
    // Hover words: set by the hover dispatch, read by the tooltips and the pages next frame.
    int32_t hoverInventory, hoverMerchant, hoverBar, hoverLoot;
    int32_t hoverTab, hoverTrait, hoverSkill, hoverAttribute, hoverQuest;
    int32_t highlight;
    int32_t useSlot;  // the action-bar slot to use this frame, -1 none
    int32_t usedBarSlot;
    int32_t usedBarTimer;  // ms
    int32_t traitChoiceOpen;
    int32_t traitSelected;
    int32_t questPopup;  // the quest id of a pending popup, 0 none
    int32_t charSelection;
    int32_t charHasPoints;
    int32_t attrPending[kHudAttributes];
    int32_t pointerForced;     // 1 while the open pages force the free pointer
    int32_t objectActionMade;  // an object action was made this frame
    int32_t chatRequest;
    int32_t frameRequest;  // the third per-frame request word
    int32_t automapRequest;
    int32_t openCards[kHudCardTypes];
};
extern HudState gHud;

// Tooltip sources of one frame: reset before the pages draw, set by the page that draws the
// hovered cell (-1 none), each with the anchor of its box: a positive value is the box's
// left or top edge, a negative one places its right or bottom edge at the absolute value.
enum : int32_t { TIPANCHOR_INVENTORY = 0, TIPANCHOR_MERCHANT = 1, TIPANCHOR_LOOT = 2 };
struct HudTipAnchor {
    int32_t x, y;
};
extern int32_t gTipInvSlot;  // inventory or equipment slot (anchor TIPANCHOR_INVENTORY)
extern int32_t gTipBarSlot;  // action-bar slot (anchor TIPANCHOR_INVENTORY)
extern int32_t gTipStock;    // merchant stock entry, or a reagent's item number (TIPANCHOR_MERCHANT)
extern int32_t gTipLoot;     // loot-bag entry (TIPANCHOR_LOOT)
extern HudTipAnchor gTipAnchor[3];
// Sets every tooltip source to -1.
void HUD_ResetTipSources();

extern int32_t gHudOpenCardCount;     // open cards (at most one)
extern int32_t gBlockTarget;          // -1 when blocking is off
extern int32_t gHudCombatModeChoice;  // the user's own combat mode, kept while pages force the pointer

// The carried inventory slot and the action-bar pick (-1 while nothing hangs at the pointer).
inline int32_t& HUD_Carried() { return gHudDragState[0]; }
inline int32_t& HUD_BarPick() { return gHudDragState[1]; }
// True while anything is carried: an item, a bar pick or a shop mode.
bool HUD_Carrying();
// Clears the carried item and its drag origin.
void HUD_ClearCarry();

// Opens card `type` (toggles it when it is the open one). Opening the game menu asks the
// stay for the save/load screen.
void HUD_OpenCard(int type);
// Closes every open card.
void HUD_ClosePages();
// Opens the loot bag of creature row `creature` at its first entries.
void HUD_OpenLootBag(int creature);
// Removes the tab from the open tabs when present, else appends it.
void HUD_ToggleInventoryTab(int tab);
// Drops the carried item of party row `row` on inventory slot `target`.
void HUD_DropCarriedItem(int row, int target);
// Clears the pointer words of the HUD when the view-look mode is chosen.
void HUD_ResetPointerWords();
// Places the pointer where the free pointer appears (right of and below the screen's centre)
// and makes the arrow pointer current.
void HUD_CentrePointer();
// True when any card, inventory tab, loot bag, trade, talk or talk choice is open.
bool HUD_AnyPageOpen(int row);
// True while the quantity popup is open and still asks about what it was opened on: party
// row `row` trades with the same partner and the item in the popup's slot is the same item
// (its stack may have shrunk: the popup's maximum shrinks with it).
bool HUD_QuantityPopupHolds(int row);
// Ends the quantity popup when it no longer holds for party row `row` (its trade ended or
// changed partner, or its item left the slot).
void HUD_CheckQuantityPopup(int row);
