// Level services shared by the start-up, the spoke loader, the stay in the world, the level
// frame, the talk window and the modal screens: the PC display art, the per-row action
// modes, the controlled PC of each banner, the creature-update range, the talk-state resets,
// the stop test of modal frames, the menu command reader and the per-frame combat flag.
#pragma once

#include <cstdint>

#include "shell/follow_view.h"

struct CardView;

constexpr int kLevelPartyRows = 8;  // party rows 0..7
constexpr int kBanners = 8;         // banners 0..7; a record's banner byte is 8 while unassigned

// Action modes of a party row (gPCActionMode).
enum : int32_t {
    ACTMODE_STANCE = 2,    // fighting stance: ordinary play
    ACTMODE_HAND = 3,      // a hand item readied; the subject is an inventory slot
    ACTMODE_OFFHAND = 6,   // an off-hand item in use; the subject is an inventory slot
    ACTMODE_TRADING = 9,   // the subject is the merchant's creature row
    ACTMODE_TALKING = 10,  // the subject is the NPC's creature row
    ACTMODE_LOCKPICK = 11,
    ACTMODE_TRAINING = 12,
};

extern int32_t gPCActionMode[kLevelPartyRows];
extern int32_t gPCActionSubject[kLevelPartyRows];
extern int32_t gPCActionValue[kLevelPartyRows];
extern int32_t gPCReadiedItem[kLevelPartyRows][2];  // (inventory slot, item id), written by mode 3
extern int32_t gPCControlledPC[kLevelPartyRows];    // the controlled PC of the row's banner
extern int32_t gBannerControlledPC[kBanners];
// The creature row's main-hand and off-hand special ids (spell or special id of the item).
extern int32_t gCreatureHandSpecial[kLevelPartyRows][2];

// The talk record of a party row (40 bytes, stored whole).
struct TalkState {
    int32_t npc;  // creature row of the talk partner, -1 when no talk
    int32_t word1;
    int32_t selection;
    int32_t headCount;  // remembered head count of the reply-word list
    int32_t total;      // remembered total of the reply-word list
    int32_t word5;
    int32_t modeSeen;
    int32_t line;
    int32_t savedLine;
    int32_t keyword;  // -1 while no keyword is asked
};
static_assert(sizeof(TalkState) == 40);

// The question a dialogue put to a party row (all 16-bit).
struct TalkChoiceState {
    int16_t active;  // nonzero while a question waits for the answer
    int16_t npc;
    int16_t choiceCount;
    int16_t replyRef;
    int16_t replyKey;
    int16_t choice;
};

constexpr int kTalkTextBytes = 82;  // the talk text that travels with an asked keyword (the message's text)
extern TalkState gPCTalkState[kLevelPartyRows];
extern TalkChoiceState gPCTalkChoice[kLevelPartyRows];
extern char gPCTalkText[kLevelPartyRows][kTalkTextBytes];

// Creature-update range; a joining machine takes both from the host.
extern int32_t gMonsterUpdateRange;
extern float gMonsterUpdateRangeSq;

extern uint8_t gCombatFlag;  // 1 while some non-party creature is engaged; recomputed every frame

// Words of the loader and the stay that the HUD and camera parts will own.
extern int32_t gPlayerTarget;  // the player's target, -1 none
extern int32_t gMouseHoldWord;
extern int32_t gInputWord;
extern int32_t gLastUnderWater;
extern int32_t gPCTalkByte[8];

// Start-up: loads the PC display art (a missing picture is fatal in the loader).
void InitPCDisplay();
void FreePCDisplay();
// True while the PC display art is loaded.
bool PCDisplay_Loaded();

// Sets the row's action mode with its subject and value (rows outside 0..7 are ignored).
void PC_SetHandMode(int row, int mode, int subject, int value);
// Makes the row the controlled PC of its banner; returns the banner.
int Player_SetControlledPC(int row);
// The first party member carrying `banner` becomes its controlled PC; returns that banner,
// or the party count when no member carries it (nothing changes then).
int Player_SelectFirstPC(int banner);
void Monster_SetActivationRange();
// Statuses 0, 2, 3, 12 and 13 of the record's copy of its creature's timed statuses become 0.
void PCRecord_ClearTimedStatuses(int row);
void PC_ResetTalkState(int row, int full, int value);
void PCConv_ScrollBy(int row, int step);
void TalkState_ScrollBy(int row, int step);
// 1 when a modal loop must stop (left the world, the host changes spoke, a spoke change
// is pending), else 0.
int Level_FrameShouldStop();

// Menu command codes of Input_ReadMenuCommand.
enum : int {
    MENUCMD_NONE = 0,
    MENUCMD_UP = 1,
    MENUCMD_DOWN = 2,
    MENUCMD_LEFT = 3,
    MENUCMD_RIGHT = 4,
    MENUCMD_ESCAPE = 5,
    MENUCMD_JUMP = 7,
    MENUCMD_TURNLEFT = 11,
    MENUCMD_TURNRIGHT = 12,
    MENUCMD_LOOKUP = 13,
    MENUCMD_LOOKDOWN = 14,
    MENUCMD_LEFTCLICK = 15,
    MENUCMD_RIGHTCLICK = 16,
};
// Turns one pressed menu key (or mouse press, or Escape) into a command code and consumes
// every pressed bit of the menu keys. Once per pass of a modal screen.
int Input_ReadMenuCommand();
// Recomputes gCombatFlag, then runs the party's regeneration. Once per level frame.
void Level_UpdateCombatFlag();

// Services of the loader and the stay (shell/level_words.cpp, but View_SetPosition).
// The view the follow view places (the loader names gMainView).
extern CardView* gFollowedView;
void View_SetFollowedView(CardView* view);
// The fog distance of the view settings (world units) and their override flag, which a zone
// sets while it overrides the spoke's fog; storing a distance clears the flag.
extern float gViewFogDistance;
extern int32_t gViewFogOverride;
void View_SetFogDistance(float distance);
void View_SetPosition(const float* point);
// The per-level words of the level loop and its HUD: the used-slot, combat-music and camera
// height timers and the camera's yaw lag and zoom step become 0, the selections (soft-lock
// target, slot to use, used bar slot) -1 and the message words (aimed and pointed things,
// the HUD's per-frame request words) 0.
void Level_ResetWords();
// The per-stay counters: the open-card and open-tab counts of the HUD (the pages close).
void Level_ResetStayCounters();
void HUD_ResetStayWords();
// A party slot as a stay in the world begins: no target, order or power-attack charge, the
// entry look angles (looking down on the hero) and talk byte 1.
void PC_ResetLevelSlot(int slot);
