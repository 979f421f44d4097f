// The order of one in-world frame, the request words and hot keys it consumes, the slot it
// uses and the portraits it refreshes.
#include "shell/level_frame.h"

#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_targets.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "net/npc_messages.h"
#include "objects/gobj.h"
#include "render/card_pending.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/view.h"
#include "render/virtual_screen.h"
#include "screens/hud_cards.h"
#include "screens/hud_pages.h"
#include "screens/moonbridge_screen.h"
#include "screens/pc_rest.h"
#include "script/npc_store.h"
#include "shell/audio.h"
#include "shell/bindings.h"
#include "shell/control_pc.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/idle.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "shell/speech_box.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "shell/stay.h"
#include "shell/talk_window.h"
#include "shell/view_projection.h"
#include "shell/world_to_screen.h"
#include "world/terrain_services.h"

namespace {

constexpr int kOutdoorSpokes = 4;  // spokes below this number are terrain spokes
constexpr float kCellUnits = 1024.0f;
constexpr float kFogStartPerCell = 100.0f;
constexpr int kScreenChat = 11;
constexpr int kScreenEndMovie = 16;
constexpr int kQuantityPopupX = 640;
constexpr int kQuantityPopupY = 512;
constexpr int kShopPointerPage = 15;
constexpr int kRepairPointerArea = 162;
constexpr int kIdentifyPointerArea = 163;
constexpr int kClassSpellItem = 23;
constexpr int kSpellNeedsFoe = 142;    // used only on a creature outside the party
constexpr int kSpellCombatOnly = 145;  // an unusable instance of it works only in combat
constexpr int kFloatNeedsFoe = 2;      // system strings of the refusals
constexpr int kFloatCombatOnly = 1;
constexpr float kCentreViewPitch = 60.0f;
constexpr float kLootReach = 4096.0f;
constexpr float kTalkReachExtra = 1024.0f;
constexpr int kMouseMenuTabs[kHudInventoryTabs] = {0, 1, 3, 4, 5, 2};

float gAppliedZoom = -1.0f;
float gAppliedViewCells = -1.0f;
int32_t gPortraitMark[kLevelPartyRows];  // 0 current, 1 stale, -1 missing, -2 missing and redrawn

bool PartyRow(int row) { return row >= 0 && row < kLevelPartyRows; }
bool CreatureRow(int row) { return row >= 0 && row < MAX_MONSTER; }

float Distance(const float* a, const float* b) {
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ApplyViewSettings() {
    if (gViewZoom != gAppliedZoom) {
        Card_ViewSetZoom(&gMainView, gViewZoom);
        if (gSpokeNumber < kOutdoorSpokes) TerrainView_SetZoom(gViewZoom);
        gAppliedZoom = gViewZoom;
    }
    if (gViewDistanceCells != gAppliedViewCells) {
        float far = gViewDistanceCells * kCellUnits;
        View_SetFarDistance(&gMainView, far);
        gAppliedViewCells = gViewDistanceCells;
        if (!gCameraUnderWater)
            Env_SetFog(gEnvFog.softStart, gViewDistanceCells * kFogStartPerCell, gEnvFog.deviceStart, far, 1.0f);
    }
}

// The layers of the HUD's pages from the bottom of the screen up: where the player sees a
// page over another, that page's fields take the clicks (each box cuts the fields of the
// layers under it). The talk panel, the loot bag and the quantity popup are drawn once more
// over the tabs and the cards, in this order.
enum HudLayer : int {
    kLayerStanding,  // the status frames, the action bar, the compass panel
    kLayerShop,      // the merchant page, and the frame of a talk's or a trade's partner
    kLayerTabs,
    kLayerCards,
    kLayerTalk,
    kLayerLoot,
    kLayerQuantity,
    kLayerPopups,  // the trait choice or the quest popup, then the message windows
};

// One step of the HUD: its fields lie in `layer`; returns the next field.
template <typename Draw>
int HudStep(const char* name, int layer, Draw draw) {
    MouseFields_SetLayer(layer);
    if (gHudStepObserver) gHudStepObserver(name);
    return draw();
}

}  // namespace

HudStepObserver gHudStepObserver = nullptr;

void HUD_DrawPages(int row) {
    HUD_CheckQuantityPopup(row);  // the quantity popup ends with its trade or its item, however they ended
    int field = gMouseFieldCount;
    HUD_ResetTipSources();
    field = HudStep("the hero's frame", kLayerStanding, [&] { return UI_DrawStatusFrame(row, field); });
    if (PartyRow(row) && Monster[row].targetRow >= 0)
        field = HudStep("the target's frame", kLayerStanding,
                        [&] { return UI_DrawStatusFrame(Monster[row].targetRow, field); });
    field = HudStep("the action bar", kLayerStanding, [&] { return HUD_DrawActionBar(row, field); });
    field = HudStep("the compass panel", kLayerStanding, [&] { return HUD_DrawMiniMapClock(row, field); });
    if (PartyRow(row)) {
        const int talker = gPCTalkChoice[row].active ? gPCTalkChoice[row].npc : HUD_Talking(row) ? HUD_Partner(row) : -1;
        if (gPCTalkChoice[row].active || HUD_Talking(row)) {
            // The partner's frame over the target's, under the pages drawn later (as the
            // merchant page's is); the talk panel is drawn again over them all.
            field = HudStep("the partner's frame", kLayerShop, [&] { return UI_DrawStatusFrame(talker, field); });
            field = HudStep("the talk window", kLayerTalk, [&] { return TalkWindow_Draw(row, talker, field); });
        } else if (HUD_Trading(row)) {
            field = HudStep("the merchant page", kLayerShop, [&] { return UI_DrawShopPage(row, HUD_Partner(row), field); });
            if (gHud.qtySlot != -1)
                field = HudStep("the quantity popup", kLayerQuantity, [&] {
                    return UI_DrawQuantityPopup(gHud.qtyValue, kQuantityPopupX, kQuantityPopupY, field);
                });
        }
    }
    field = HudStep("the inventory tabs", kLayerTabs, [&] { return UI_DrawInventoryPage(row, field); });
    if (gHud.lootRow != -1) {
        if (CreatureRow(gHud.lootRow) && Monster[gHud.lootRow].inUse && HUD_LootLength(gHud.lootRow) > 0)
            field = HudStep("the loot bag", kLayerLoot, [&] { return UI_DrawLootBag(gHud.lootRow, field); });
        else
            gHud.lootRow = -1;
    }
    field = HudStep("the cards", kLayerCards, [&] { return UI_DrawCards(row, field); });
    HudStep("the boxes drawn again on top", kLayerPopups, [&] {
        HUD_DrawBoxesOnTop(row);
        return field;
    });
    if (gHud.traitChoiceOpen >= 1)
        field = HudStep("the trait choice", kLayerPopups, [&] { return UI_DrawTraitChoice(row, field); });
    else if (gHud.questPopup > 0)
        field = HudStep("the quest popup", kLayerPopups, [&] { return UI_DrawQuestPopup(0, gHud.questPopup, field); });
    HudStep("the message windows", kLayerPopups, [&] {
        field = DialogWindows_Update(field);
        // What lies behind a page under the pointer is not pointed at: it shows no label, and
        // no click or hot key of this frame reaches it through the page.
        if (MouseField_Find(gMouse.x, gMouse.y) != 0) ClearMouseOverTarget();
        MouseOverLabel_Draw(row);
        return field;
    });
}

void HUD_DrawBoxesOnTop(int row) {
    if (!PartyRow(row)) return;
    const TalkState& talk = gPCTalkState[row];
    if (gPCTalkChoice[row].active)
        TalkWindow_DrawPanel(row, gPCTalkChoice[row].npc, talk.line, -1, talk.modeSeen);
    else if (HUD_Talking(row))
        TalkWindow_DrawPanel(row, HUD_Partner(row), talk.line, -1, talk.modeSeen);
    // The popup comes with the store and before the loot bag: it stays over the bag too.
    if (gHud.lootRow != -1) UI_DrawLootBag(gHud.lootRow, -1);
    if (!gPCTalkChoice[row].active && HUD_Trading(row) && gHud.qtySlot != -1)
        UI_DrawQuantityPopup(gHud.qtyValue, kQuantityPopupX, kQuantityPopupY, -1);
}

namespace {

void ResetHoverWords() {
    gHud.hoverInventory = gHud.hoverMerchant = gHud.hoverBar = gHud.hoverLoot = -1;
    gHud.hoverTab = gHud.hoverTrait = gHud.hoverSkill = gHud.hoverAttribute = gHud.hoverQuest = -1;
    gHud.highlight = -1;
}

bool RightPressOrHold() { return (gMouseFlags & 0x2) || (gMouseFlags & 0x8); }
bool RightHeld() { return (gMouseFlags & 0x8) != 0; }

// A click on the world with the free pointer on a tagged thing; true when it was handled
// (no attack follows).
bool ClickPointedThing(int row) {
    int32_t tag = gMouseOverTag;
    if (gCombatMode != 1 || tag == 0) return false;
    int creature = ObjTag_ToRow(tag);
    if (creature < 0) {
        Player_UseTarget(row, tag);
        return true;
    }
    MonsterData& pc = Monster[row];
    const MonsterData& m = Monster[creature];
    if (m.lifeState >= LIFE_DEAD) {
        int target = pc.targetRow;
        if (target < 0 || !CreatureRow(target) || !Monster[target].inUse || Monster[target].lifeState >= LIFE_DEAD) {
            pc.targetRow = -1;
            gPCTargetLock[row] = 0;
        }
        if (pc.targetRow == -1 && m.lootLeft > 0 && Distance(pc.position, m.position) <= kLootReach &&
            m.corpseTimer[0] <= 0) {
            HUD_OpenLootBag(creature);
        }
        return true;
    }
    pc.targetRow = creature;
    gPCTargetLock[row] = 1;
    if (HUD_Trading(row) || HUD_Talking(row)) TalkWindow_End(row);
    if (NPC_WillTalk(creature) && Distance(pc.position, m.position) <= NPC_TalkRange(creature))
        NetMsg_NPCINITTALK(creature, row);
    return true;
}

// Step 13: the action button or a block request with no field under the pointer.
void WorldClick(int row) {
    if (!PartyRow(row)) return;
    Player_UpdatePowerAttack(row);
    if (gActionButton & 1) {
        gActionButton &= ~1;
        if (HUD_Carrying()) return;
        if (ClickPointedThing(row)) return;
        if (!gHud.objectActionMade) Player_ActionAttack(row);
        return;
    }
    bool ask = ((gCombatMode == 0 || gBlockingOn) && RightPressOrHold()) || (gCombatMode == 1 && BlockKeyHeld());
    if (ask && !HUD_Carrying()) Player_RequestBlock(row);
    gMouseFlags &= ~0x2;
}

void UpdatePageState(int row) {
    if (HUD_AnyPageOpen(row)) {
        if (!gHud.pointerForced) {
            gHud.pointerForced = 1;
            HUD_CentrePointer();
        }
        gCombatMode = 1;
    } else {
        gHud.pointerForced = 0;
        gCombatMode = gHudCombatModeChoice;
    }
}

void CheckTalkDistance(int row) {
    if (!HUD_Trading(row) && !HUD_Talking(row)) return;
    int npc = HUD_Partner(row);
    if (!CreatureRow(npc) || !Monster[npc].inUse ||
        Distance(Monster[row].position, Monster[npc].position) > NPC_TalkRange(npc) + kTalkReachExtra)
        TalkWindow_End(row);
}

void TakeScreenRequests() {
    if (gHud.chatRequest || gReqChatLine) {
        gHud.chatRequest = 0;
        gReqChatLine = 0;
        gStayPendingScreen = kScreenChat;
    }
    if (gEndMovieRequest) {
        gEndMovieRequest = 0;
        gStayPendingScreen = kScreenEndMovie;
    }
}

}  // namespace

void HUD_PlayError() { Sound_Play(kSoundError, 0); }
void HUD_PlayTrade() { Sound_Play(kSoundTrade, 0); }
int HUD_Partner(int row) {
    return PartyRow(row) && (HUD_Trading(row) || HUD_Talking(row)) ? gPCActionSubject[row] : -1;
}
bool HUD_Trading(int row) { return PartyRow(row) && gPCActionMode[row] == ACTMODE_TRADING; }
bool HUD_Talking(int row) { return PartyRow(row) && gPCActionMode[row] == ACTMODE_TALKING; }

void Level_RefreshPortraits() {
    for (int i = 0; i < gPartyCount && i < kLevelPartyRows; ++i) {
        int row = gPartyList[i];
        if (!PartyRow(row)) continue;
        if ((gPortraitMark[row] == 0 || gPortraitMark[row] == -2) && !UI_PortraitWanted(row)) continue;
        UI_UpdatePCView(row, row, 1);
        gPortraitMark[row] = gPortraitMark[row] == -1 ? -2 : 0;
    }
    int row = gControlPC;
    if (!PartyRow(row)) return;
    int target = Monster[row].targetRow;
    if (target >= 0 && !(CreatureRow(target) && Monster[target].inUse)) {
        Monster[row].targetRow = -1;
        gPCTargetLock[row] = 0;
    }
    // The second frame's portrait: the frame of an open talk or trade (the merchant page's)
    // covers the target's, so its partner is the one shown.
    int shown = Monster[row].targetRow;
    if (gPCTalkChoice[row].active)
        shown = gPCTalkChoice[row].npc;
    else if (HUD_Partner(row) >= 0)
        shown = HUD_Partner(row);
    // The slot knows whose picture it holds: one that could not be drawn yet (a frame played
    // without drawing, a body not made yet) is tried again on every frame until it is.
    if (!CreatureRow(shown) || !Monster[shown].inUse || !Monster[shown].obj) return;
    if (!UI_PortraitShows(kPortraitTargetSlot, shown) || UI_PortraitWanted(kPortraitTargetSlot))
        UI_UpdatePCView(shown, kPortraitTargetSlot, 1);
}

// The merchant's price for the PC's slot and its kind (1 repair, 3 identify, -1 an offer):
// repair and identification are paid by the character (price mode 0), an offer for the
// item is paid to it (mode 1).
static void TradeTooltipPrice(int row, int slot, int* price, int* kind) {
    const int merchant = HUD_Partner(row);
    const NPCDialogRec* rec = CreatureRow(merchant) ? Monster[merchant].npc : nullptr;
    if (gHud.shopMode == SHOPMODE_REPAIR) {
        *price = Shop_AdjustPrice(row, NPC_RepairPrice(rec, row, slot), 0);
        *kind = 1;
    } else if (gHud.shopMode == SHOPMODE_IDENTIFY) {
        *price = Shop_AdjustPrice(row, NPC_IdentifyPrice(rec, row, slot), 0);
        *kind = 3;
    } else {
        *price = Shop_AdjustPrice(row, NPC_SellPrice(rec, row, slot, gPCData[row].inventory[slot].count), 1);
        *kind = -1;
    }
}

// The one tooltip of the frame, from the sources the pages named as they drew: an inventory
// slot, a merchant entry (or a reagent's item number outside a trade), an action-bar slot, a
// loot entry, then the trait and skill the pointer rests on. Each shows at its page's anchor.
void HUD_ShowTooltip(int row) {
    if (!PartyRow(row)) return;
    const PCRecord& pc = gPCData[row];
    const HudTipAnchor& inv = gTipAnchor[TIPANCHOR_INVENTORY];
    const HudTipAnchor& shop = gTipAnchor[TIPANCHOR_MERCHANT];
    const HudTipAnchor& loot = gTipAnchor[TIPANCHOR_LOOT];
    if (gTipInvSlot >= 0 && gTipInvSlot < kInventorySlots) {
        const ItemInstance& item = pc.inventory[gTipInvSlot];
        int known = (item.flags & INST_KNOWN) || Item_IsKnown(item.itemId) ? 1 : 0;
        int price = -1, priceKind = -1;
        if (HUD_Trading(row)) TradeTooltipPrice(row, gTipInvSlot, &price, &priceKind);
        Tooltip_ItemInstance(&item, row, gTipInvSlot, inv.x, inv.y, known, price, priceKind);
    } else if (gTipStock >= 0) {
        int merchant = HUD_Partner(row);
        if (HUD_Trading(row)) {
            const ItemInstance* stock = Shop_StockItem(merchant, gTipStock);
            if (stock) {
                int price = Shop_AdjustPrice(row, Shop_StockPrice(merchant, gTipStock), 0);
                Tooltip_ItemInstance(stock, row, -1, shop.x, shop.y, 1, price, -1);
            }
        } else {
            Tooltip_Spell(gTipStock, 1, shop.x, shop.y);
        }
    } else if (gTipBarSlot >= 0 && gTipBarSlot < kHudBarSlots) {
        if (pc.actionBar[gTipBarSlot].kind == 1) ACTIONDETAIL(row, gTipBarSlot, inv.x, inv.y, 1);
    } else if (gTipLoot >= 0) {
        if (CreatureRow(gHud.lootRow) && gTipLoot < HUD_LootLength(gHud.lootRow)) {
            const int item = Monster[gHud.lootRow].loot[gTipLoot];
            if (item > 0) Tooltip_ItemDef(item, row, Item_IsKnown(item), loot.x, loot.y);
        }
    } else if (gHud.hoverTrait >= 0) {
        Tooltip_TextEntry(gHud.hoverTrait, kTooltipX, kTooltipY);
    } else if (gHud.hoverSkill >= 0) {
        Tooltip_Skill(row, gHud.hoverSkill, kTooltipX, kTooltipY);
    }
}

void HUD_DrawDragImage(int row) {
    if (gMouseLookRight || gMouseLookLeftHold) return;
    // The pages draw on the virtual 1280 x 1024 screen: the pointer is mapped there.
    const int vx = GUI_UnscaleX(gMouse.x);
    const int vy = gScreenHeight > 0 ? gMouse.y * kVirtualHeight / gScreenHeight : gMouse.y;
    if (HUD_Carried() != -1) {
        UI_DrawItemIcon(row, HUD_Carried(), vx, vy);
    } else if (HUD_BarPick() != -1) {
        UI_DrawItemIcon(row, HUD_BarPick(), vx, vy);
    } else if (gHud.shopMode == SHOPMODE_REPAIR || gHud.shopMode == SHOPMODE_IDENTIFY) {
        int area = gHud.shopMode == SHOPMODE_REPAIR ? kRepairPointerArea : kIdentifyPointerArea;
        QRTZ_GUI_DrawAreaId(kShopPointerPage, area, vx, vy);
    }
}

void HUD_TakeHotKey(int row, int character) {
    if (character == 0 || !PartyRow(row)) return;
    int slot = HUD_KeyToSlot(character);
    if (slot < 0 || slot >= kHudBarSlots) return;
    PCRecord& pc = gPCData[row];
    ActionBarEntry& entry = pc.actionBar[slot];
    if (entry.kind != 1 || entry.slot < 0 || entry.slot >= kInventorySlots) return;
    if (pc.inventory[entry.slot].itemId == entry.itemId) {
        gHud.useSlot = slot;
    } else {
        entry.kind = 0;
        entry.slot = -1;
    }
}

void HUD_UseChosenSlot(int row) {
    int slot = gHud.useSlot;
    gHud.useSlot = -1;
    if (!PartyRow(row) || slot < 0 || slot >= kHudBarSlots) return;
    const ActionBarEntry& entry = gPCData[row].actionBar[slot];
    if (entry.kind != 1 || entry.slot < 0 || entry.slot >= kInventorySlots) return;
    const ItemInstance& item = gPCData[row].inventory[entry.slot];
    if (item.itemId == 0) return;
    int target = Monster[row].targetRow;
    if (target < 0) target = ObjTag_ToRow(gMouseOverTag);
    const ItemDef& def = Item_Def(item.itemId);
    bool spellItem = def.itemClass == kClassSpellItem;
    if (spellItem && def.spellId == kSpellNeedsFoe && target < kPartyRows) {
        FloatText_Add(row, SysString(kFloatNeedsFoe), -1);
        return;
    }
    if (item.flags & INST_UNUSABLE) {
        bool combatSpell = spellItem && def.spellId == kSpellCombatOnly;
        if (!combatSpell) return;
        if (!(Monster[row].flags & 0x80000000u)) {
            FloatText_Add(row, SysString(kFloatCombatOnly), -1);
            return;
        }
    }
    Player_UseItem(row, target, entry.slot);
}

void HUD_TakeRequests(int row) {
    if (gReqSwapWeapon) {
        gReqSwapWeapon = 0;
        Player_CycleTarget(row);
    }
    struct CardRequest {
        int32_t* word;
        int card;
    };
    const CardRequest cards[] = {{&gReqEquipPage, HUDCARD_CHARACTER},
                                 {&gReqMagicDisplay, HUDCARD_SPELLBOOK},
                                 {&gReqStatsPage, HUDCARD_SKILLS},
                                 {&gReqQuestLog, HUDCARD_QUESTLOG},
                                 {&gReqAutomap, HUDCARD_AUTOMAP}};
    for (const CardRequest& r : cards)
        if (*r.word) {
            *r.word = 0;
            HUD_OpenCard(r.card);
        }
    if (gReqMouseMenu) {
        gReqMouseMenu = 0;
        if (gHud.openTabCount > 0) {
            gHud.openTabCount = 0;
        } else {
            for (int tab : kMouseMenuTabs) HUD_ToggleInventoryTab(tab);
        }
    }
    if (gReqGameMenu) {
        gReqGameMenu = 0;
        if (gHud.lootRow != -1)
            gHud.lootRow = -1;
        else if (HUD_Trading(row))
            TalkWindow_LeaveShop(row);
        else if (HUD_Talking(row))
            TalkWindow_End(row);
        else if (gHudOpenCardCount > 0 || gHud.openTabCount > 0) {
            HUD_ClosePages();
            gHud.openTabCount = 0;
        } else if (PartyRow(row) && Monster[row].targetRow != -1) {
            Monster[row].targetRow = -1;
            gPCTargetLock[row] = 0;
        } else {
            HUD_OpenCard(HUDCARD_GAMEMENU);
        }
    }
}

void Level_Frame() {
    const int row = gControlPC;
    // 1. Per-frame requests, the idle service, portraits.
    gStayTextBoxRequest = 0;
    gStayScreen17Request = 0;
    gHud.frameRequest = 0;
    IdleService();
    Level_RefreshPortraits();
    // 2. Zoom and view distance.
    ApplyViewSettings();
    // 3. Movement and the world.
    gStayPendingScreen = 0;
    Moonbridge_Update(row);
    Level_UpdateCombatFlag();
    Player_Move(row);
    Level_UpdateAndRender(row);
    // 4. HUD and pages.
    Mouse_ClearFields();
    HUD_DrawPages(row);
    PCRest_Update(row);
    // 5. Tooltip of last frame's hover; 6. the drag image.
    HUD_ShowTooltip(row);
    HUD_DrawDragImage(row);
    // 7. Input.
    int r = Mouse_Update(0);
    gSlotKeyCapture = 1;
    Input_UpdateFrame(0);
    gSlotKeyCapture = 0;
    gHud.usedBarTimer -= gFrameMs;
    if (gHud.usedBarTimer < 0) gHud.usedBarTimer = 0;
    ResetHoverWords();
    gHud.objectActionMade = 0;
    // 8. Blocking ends when its button is let go.
    if (gMoveFrozen && (gBlockTarget == -1 || !(RightHeld() || BlockKeyHeld()))) {
        StopMonsterBlocking(row);
        gBlockTarget = 0;
    }
    // 9. Centre view.
    if (gReqCenterView) {
        gReqCenterView = 0;
        if (PartyRow(row)) {
            gPCLookAngles[row][0] = static_cast<int32_t>(kCentreViewPitch);
            gPCLookAngles[row][2] = 0;
        }
    }
    // 10. Hot key.
    HUD_TakeHotKey(row, gSlotKeyChar);
    // 11. A right press with the free pointer cancels the carry.
    if (gCombatMode == 1 && HUD_Carrying() && (gMouseFlags & 0x2)) {
        if (HUD_Carried() != -1) PCInv_DropItem(HUD_Carried(), row);
        HUD_ResetPointerWords();
        gMouseFlags &= ~0x2;
    }
    // 12. Object action.
    if (gReqObjectAction) {
        gReqObjectAction = 0;
        Player_UseTarget(row, gAimedTag);
        gHud.objectActionMade = 1;
    }
    // 13./14. The world, or a field.
    if (r == 0) {
        WorldClick(row);
    } else if (r > 0) {
        Player_CancelPowerAttack(row);
        if (gCombatMode == 1) HUD_PressField(row, static_cast<uint32_t>(MouseButton_Id(r)));
    } else if (gCombatMode == 1) {
        HUD_HoverField(row, static_cast<uint32_t>(MouseButton_Id(-r)));
    }
    // 15. Open pages force the free pointer.
    UpdatePageState(row);
    // 16. The drag origin lives while the left button is down.
    if (!(gMouseFlags & 0x4)) gHud.dragOrigin = -1;
    // 17.-20. Slot use, requests, talk distance, screen requests.
    HUD_UseChosenSlot(row);
    HUD_TakeRequests(row);
    if (PartyRow(row)) CheckTalkDistance(row);
    TakeScreenRequests();
    // 21.
    Frame_End();
}
