/*
 * Holds the party rows' action modes, talk records and controlled heroes, and carries out the
 * small operations that change them, ignoring rows outside their tables. A modal screen's loop
 * asks Level_FrameShouldStop whether to go on and takes its input from Input_ReadMenuCommand,
 * which uses up the key presses it reads. Level_UpdateCombatFlag scans the creatures once a frame
 * and leaves its answer in gCombatFlag, which the simulation tick reads to hold off random
 * encounters. The display art is loaded and released as one set by InitPCDisplay and
 * FreePCDisplay.
 */
#include "shell/level_services.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_orders.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "creatures/monster_data.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "script/npc_dialog_rec.h"
#include "script/spoke_script_services.h"
#include "shell/control_pc.h"
#include "shell/follow_view.h"
#include "shell/game_loop.h"
#include "shell/hud_state.h"
#include "shell/input_devices.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/player_targets.h"
#include "shell/spoke.h"
#include "shell/stay.h"

int32_t gPCActionMode[kLevelPartyRows];
int32_t gPCActionSubject[kLevelPartyRows];
int32_t gPCActionValue[kLevelPartyRows];
int32_t gPCReadiedItem[kLevelPartyRows][2];
int32_t gPCControlledPC[kLevelPartyRows];
int32_t gBannerControlledPC[kBanners];
int32_t gCreatureHandSpecial[kLevelPartyRows][2];
TalkState gPCTalkState[kLevelPartyRows];
TalkChoiceState gPCTalkChoice[kLevelPartyRows];
char gPCTalkText[kLevelPartyRows][kTalkTextBytes];
// The second word is the square of the first (1000 * 1000 = 1000000); change them together.
int32_t gMonsterUpdateRange = 1000;
float gMonsterUpdateRangeSq = 1000000.0f;
uint8_t gCombatFlag = 0;

int32_t gPlayerTarget = -1;
int32_t gMouseHoldWord = 0;
int32_t gInputWord = 0;
int32_t gLastUnderWater = 0;
int32_t gPCTalkByte[8];

namespace {

constexpr uint32_t kMaskKey = 0x00FF00;
constexpr int kHBarFrames = 41;
constexpr int kXPBarFrames = 17;
constexpr int kFramePieces = 8;
constexpr int kEscapeKey = 1;
constexpr int kKeyPressedBit = 0x01;
constexpr uint8_t kNoFoe = 0xFF;

// The frame pieces in loading order: corners and bars clockwise from the upper left.
constexpr const char* kFramePieceFiles[kFramePieces] = {
    "INTERFACE/TEXTULCORNER.BMP", "INTERFACE/TEXTTOPBAR.BMP",   "INTERFACE/TEXTURCORNER.BMP",
    "INTERFACE/TEXTRIGHTBAR.BMP", "INTERFACE/TEXTBRCORNER.BMP", "INTERFACE/TEXTLEFTBAR.BMP",
    "INTERFACE/TEXTBLCORNER.BMP", "INTERFACE/TEXTBOTBAR.BMP",
};

// Owns its pictures and textures. A null pointer means nothing is held there, which is what lets
// FreePCDisplay run on a set that is empty or partly loaded.
struct PCDisplayArt {
    Bmp16* statusBarOff = nullptr;
    Bmp16* hBar[kHBarFrames] = {};
    Bmp16* xpBar[kXPBarFrames] = {};
    Bmp16* framePiece[kFramePieces] = {};
    VideoTexture* frameTexture[kFramePieces] = {};
    Bmp16* titleBar = nullptr;
    Bmp16* advCostBar = nullptr;
    Bmp16* poisonDrop = nullptr;
};
PCDisplayArt gPCDisplay;
bool gPCDisplayLoaded = false;

bool PartyRow(int row) { return row >= 0 && row < kLevelPartyRows; }

// Takes the pointer by reference to null it, so a second call on the same picture does nothing.
void FreePicture(Bmp16*& picture) {
    if (picture) Bitmap_Free(picture);
    picture = nullptr;
}

// Body states in which a creature is not fighting: moving, the two NPC poses, dormant,
// skipped, resting and the unset state.
bool PeacefulBody(int state) {
    return state == 1 || state == 8 || state == 9 || state == 13 || state == 17 || state == 18 || state == -1;
}

// Tells whether one creature row keeps the fight going. It must be in use, active and in a body
// state outside the peaceful ones, and must then pass the two exceptions below.
bool RowCountsForCombat(const MonsterData& m) {
    if (!m.inUse || m.lifeState != LIFE_ACTIVE || PeacefulBody(m.bodyState)) return false;
    // A creature in its normal body state counts only while its body or action timer still runs;
    // with both at 0 or less it is idle.
    if (m.bodyState == BODY_NORMAL && m.bodyTimer <= 0 && m.actionTimer <= 0) return false;
    // An NPC that is hostile to nobody does not count. The cast lets a stored -1 match 0xFF (255)
    // even if the field is signed.
    if (m.npcNumber != 0 && m.npc && static_cast<uint8_t>(m.npc->hostileTo) == kNoFoe) return false;
    return true;
}

// Gives 0 for an empty slot, which PC_SetHandMode reads as no item. The row is not checked here,
// so the caller must have done it.
int32_t SlotItemId(int row, int slot) {
    const ItemInstance* item = PC_Slot(gPCData[row], slot);
    return item ? item->itemId : 0;
}

}  // namespace

// Each call overwrites the pointers of the set, so a loaded set has to go through FreePCDisplay
// before it is loaded again.
void InitPCDisplay() {
    PCDisplayArt& a = gPCDisplay;
    char name[64];
    a.statusBarOff = Bmp16_MaskLoad("INTERFACE/PCSTATUSBARV2_02_OFF.BMP", kMaskKey);
    for (int i = 0; i < kHBarFrames; ++i) {
        // Frames are numbered from 0 with four digits: frame 7 is BAR_HANIM0007.BMP. The longest
        // name, in the XP loop, takes 43 bytes with its terminator, so 64 leave room.
        std::snprintf(name, sizeof name, "INTERFACE/BAR_HANIM_V2/BAR_HANIM%04d.BMP", i);
        a.hBar[i] = Bmp16_Load(name);
    }
    for (int i = 0; i < kXPBarFrames; ++i) {
        std::snprintf(name, sizeof name, "INTERFACE/BAR_XPANIM_V2/BAR_XPANIM%04d.BMP", i);
        a.xpBar[i] = Bmp16_Load(name);
    }
    for (int i = 0; i < kFramePieces; ++i) {
        a.framePiece[i] = Bmp16_MaskLoad(kFramePieceFiles[i], kMaskKey);
        // The texture is made from the masked picture, so a piece without a picture gets none.
        a.frameTexture[i] = a.framePiece[i] ? CC_CreateBMP16MaskTexture(a.framePiece[i], 0, 1.0f) : nullptr;
    }
    a.titleBar = Bmp16_MaskLoad("INTERFACE/TITLEBAR.BMP", kMaskKey);
    a.advCostBar = Bmp16_MaskLoad("INTERFACE/ADVCOSTBAR.BMP", kMaskKey);
    a.poisonDrop = Bmp16_MaskLoad("INTERFACE/STATUSICONS/POISONDROP.BMP", kMaskKey);
    gPCDisplayLoaded = true;
}

void FreePCDisplay() {
    PCDisplayArt& a = gPCDisplay;
    FreePicture(a.poisonDrop);
    FreePicture(a.advCostBar);
    FreePicture(a.titleBar);
    for (int i = 0; i < kFramePieces; ++i) {
        // The texture goes before the picture it was made from.
        if (a.frameTexture[i]) CC_FreeVideoTexture(a.frameTexture[i]);
        a.frameTexture[i] = nullptr;
        FreePicture(a.framePiece[i]);
    }
    for (Bmp16*& b : a.xpBar) FreePicture(b);
    for (Bmp16*& b : a.hBar) FreePicture(b);
    FreePicture(a.statusBarOff);
    gPCDisplayLoaded = false;
}

bool PCDisplay_Loaded() { return gPCDisplayLoaded; }

// Closes the pages that would clash with the new mode, stores the three words, then for the two
// item modes looks up what the subject slot holds. The words are stored even when that slot is
// empty.
void PC_SetHandMode(int row, int mode, int subject, int value) {
    if (!PartyRow(row)) return;
    if (mode == ACTMODE_TRADING) {
        gHud.merchantScroll = 0;
        HUD_ClosePages();
    }
    if (mode == ACTMODE_TALKING || mode == ACTMODE_LOCKPICK) {
        HUD_ClosePages();
        // Talking and lock picking also drop the open tabs; trading leaves their count as it is.
        gHud.openTabCount = 0;
    }
    gPCActionMode[row] = mode;
    gPCActionSubject[row] = subject;
    gPCActionValue[row] = value;
    if (mode == ACTMODE_HAND) {
        int32_t id = SlotItemId(row, subject);
        // An empty slot leaves the former special id standing, while the readied pair below is
        // written regardless: slot 5 without an item stores (5, 0).
        if (id != 0) gCreatureHandSpecial[row][0] = Item_Def(id).spellId;
        gPCReadiedItem[row][0] = subject;
        gPCReadiedItem[row][1] = id;
    } else if (mode == ACTMODE_OFFHAND) {
        int32_t id = SlotItemId(row, subject);
        if (id != 0) gCreatureHandSpecial[row][1] = Item_Def(id).spellId;
    }
}

// Every party member under the same banner is pointed at the row, so the controlled hero can be
// found from any of them. With rows 1 and 4 in the party on banner 2, a call for row 4 stores 4 in
// gPCControlledPC[1] and [4] and in gBannerControlledPC[2]. A row out of range gives -1.
int Player_SetControlledPC(int row) {
    if (!PartyRow(row)) return -1;
    int banner = gPCData[row].banner;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int member = gPartyList[i];
        if (PartyRow(member) && gPCData[member].banner == banner) gPCControlledPC[member] = row;
    }
    // An unassigned banner is 8, one past the table, so it gets no entry here.
    if (banner >= 0 && banner < kBanners) gBannerControlledPC[banner] = row;
    return banner;
}

// First means first in gPartyList, not the lowest row number.
int Player_SelectFirstPC(int banner) {
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int member = gPartyList[i];
        if (PartyRow(member) && gPCData[member].banner == banner) return Player_SetControlledPC(member);
    }
    return gPartyCount;
}

void Monster_SetActivationRange() {
    gMonsterUpdateRange = 1000;
    gMonsterUpdateRangeSq = 1000.0f * 1000.0f;
}

void PCRecord_ClearTimedStatuses(int row) {
    if (!PartyRow(row)) return;
    for (int s : {0, 2, 3, 12, 13}) gPCData[row].statuses[s] = 0;
}

// A call with `full` 0 only ends the talk: the text and the partner go, while the selection, the
// remembered list counts and the keyword stay. `value` is used by a full reset alone.
void PC_ResetTalkState(int row, int full, int value) {
    if (!PartyRow(row)) return;
    TalkState& t = gPCTalkState[row];
    if (full) {
        t.selection = t.headCount = t.total = t.line = t.savedLine = 0;
        t.keyword = -1;
        t.modeSeen = value;
        t.word1 = 0;
        t.word5 = -1;
    }
    gPCTalkText[row][0] = '\0';
    t.npc = -1;
}

void PCConv_ScrollBy(int row, int step) {
    if (!PartyRow(row)) return;
    TalkChoiceState& c = gPCTalkChoice[row];
    // Added up and clamped as an int before it is narrowed to 16 bits. With 3 choices, choice 2
    // and step 1 give 3, which is cut back to 2.
    int choice = c.choice + step;
    if (choice < 0)
        choice = 0;
    else if (choice > c.choiceCount - 1)
        choice = c.choiceCount - 1;
    c.choice = static_cast<int16_t>(choice);
}

// Clamps like PCConv_ScrollBy, but against the reply-word list, which is one list for all rows.
// With 10 words, selection 1 and step -5 give -4, which becomes 0.
void TalkState_ScrollBy(int row, int step) {
    if (!PartyRow(row)) return;
    TalkState& t = gPCTalkState[row];
    int selection = t.selection + step;
    if (selection < 0)
        selection = 0;
    else if (selection > gReplyWordList.total - 1)
        selection = gReplyWordList.total - 1;
    t.selection = selection;
}

int Level_FrameShouldStop() {
    // Comes ahead of the state test, so that a change of game state made here would already count
    // in this call.
    Net_CheckHostTimeout();
    if (gGameState != GS_PLAY) return 1;
    // Only a machine that joined a running game looks at its own load mark; the index is checked
    // because the lookup may not find the player.
    if (gNetState.running && !gNetState.isHost) {
        int index = Multi_GetPlayerIndex(gNetState.localPlayerId);
        if (index >= 0 && index < kMaxNetPlayers && gNetPlayerTable.segmentLoad[index] == 1) return 1;
    }
    // The two returns above leave this word alone. It is dropped on every pass that gets here,
    // even if a pending spoke change then stops the loop.
    gNpcRequestWord = 0;
    return Spoke_ChangePending() ? 1 : 0;
}

// Yields one command a call, by priority: the menu keys in table order, then left click, right
// click and Escape. Jump and forward pressed together give MENUCMD_JUMP, and the forward press is
// lost.
int Input_ReadMenuCommand() {
    struct Test {
        int slot;
        int code;
    };
    static constexpr Test kKeyTests[] = {
        {MOVE_JUMP, MENUCMD_JUMP},           {MOVE_FORWARD, MENUCMD_UP},    {MOVE_BACK, MENUCMD_DOWN},
        {MOVE_LEFT, MENUCMD_LEFT},           {MOVE_RIGHT, MENUCMD_RIGHT},   {MOVE_TURNLEFT, MENUCMD_TURNLEFT},
        {MOVE_TURNRIGHT, MENUCMD_TURNRIGHT}, {MOVE_LOOKUP, MENUCMD_LOOKUP}, {MOVE_LOOKDOWN, MENUCMD_LOOKDOWN},
    };
    int code = MENUCMD_NONE;
    for (const Test& t : kKeyTests)
        if (gMenuKeys[t.slot] & 1) {
            code = t.code;
            break;
        }
    if (code == MENUCMD_NONE) {
        if (gMouseFlags & 1) {
            // Only the click that is reported is taken out of the flags. With both buttons
            // pressed, the right click waits for a later call, as do both clicks when a key came
            // first.
            gMouseFlags &= ~1;
            code = MENUCMD_LEFTCLICK;
        } else if (gMouseFlags & 2) {
            gMouseFlags &= ~2;
            code = MENUCMD_RIGHTCLICK;
        } else if (DI_KeyPressed(kEscapeKey) & kKeyPressedBit) {
            code = MENUCMD_ESCAPE;
        }
    }
    // Done on every call, whatever was found; a pressed bit left standing would be read as a new
    // command on the next pass.
    Move_ResetKeys();
    Move_ClearKeyStates(0);
    return code;
}

void Level_UpdateCombatFlag() {
    gCombatFlag = 0;
    // The scan starts past the party's own rows, stays within the table and ends at the first
    // creature that counts.
    int used = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
    for (int row = kPartyRows; row < used; ++row)
        if (RowCountsForCombat(Monster[row])) {
            gCombatFlag = 1;
            break;
        }
    Party_RegenTick();
}

// Copies the whole position array, so `point` must hold at least as many floats.
void View_SetPosition(const float* point) { std::memcpy(gMainView.position, point, sizeof gMainView.position); }
void PC_ResetLevelSlot(int slot) {
    if (slot < 0 || slot >= kPartyRows) return;
    // No target and no lock on one; no order under way (the spoke's load then clears every
    // order and tells the peers); no power attack charging.
    Monster[slot].targetRow = -1;
    gPCTargetLock[slot] = 0;
    gPCOrders[slot].kind = PCORDER_NONE;
    gPCOrders[slot].waiting = 0;
    Player_CancelPowerAttack(slot);
    // Every machine's camera starts looking down on its hero; the placement turns it to the
    // entry's heading where this machine places the hero.
    PC_SetLookAngles(slot, kEntryLookPitch, 0.0f, 0.0f);
    // The same pitch goes into the stored view angles, so that they agree with the look angles
    // just set.
    PCViewAngles[slot] = {kEntryLookPitch, 0.0f, 0};
    gPCTalkByte[slot] = 1;
}
