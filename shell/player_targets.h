// The player's mouse and soft-lock targets, picked against the frame's geometry, and the
// actions the level frame asks of the controlled character. Requests go through the
// network senders: handled at once in single player and on the host, sent to the host by a
// joining machine. A dead creature's loot bag opens through HUD_OpenLootBag. The compass
// panel is drawn by shell/hud_minimap.cpp.
#pragma once

#include <cstdint>

struct CardView;

constexpr int kPlayerRows = 8;

// The PC's target lives in its creature row (targetRow); its lock flag here.
extern int32_t gPCTargetLock[kPlayerRows];
// The power-attack charge of each party row: a flag and a timer (ms).
extern int32_t gPowerAttackCharge[kPlayerRows];
extern int32_t gPowerAttackTimer[kPlayerRows];
// The tagged thing in front of the PC within reach (0 none).
extern int32_t gAimedTag;
// The creature FindMeleeTarget picked this frame (-1 none).
extern int32_t gSoftTarget;
// The aim record of each party row, copied every frame from the level's aim values.
extern int32_t gPCAim[kPlayerRows][3];
extern int32_t gLevelAim[3];

// Once per frame after the terrain or BSP pieces are drawn.
void Player_UpdateTargets(CardView* view, int row);
// The action button with nothing picked by the mouse.
void Player_ActionAttack(int row);
// Smashes a bashable prop that is not smashed yet; 1 when the request was made.
int Player_SmashAimed(int row, int32_t tag);
// Runs a pending power-attack charge; 1 when the power attack went off.
int Player_UpdatePowerAttack(int row);
// Clears the row's power-attack charge flag and timer.
void Player_CancelPowerAttack(int row);
void Player_RequestBlock(int row);
void Player_UseItem(int row, int target, int slot);
// The use action on a tagged creature, world item or prop.
void Player_UseTarget(int row, int32_t tag);
// The PC's target cycles to the next hostile creature in front.
void Player_CycleTarget(int row);
// The distance within which creature `row` can be talked to.
float NPC_TalkRange(int row);
// True for an NPC that talks: it has NPC data and has turned against no PC (talk byte 255).
bool NPC_WillTalk(int row);
// The compass panel with the automap buttons and the clock; after the buttons a plate over the
// panel takes the clicks on it. Returns the extended field chain.
int HUD_DrawMiniMapClock(int row, int fields);
// The clock text of HHMM: "%d:%02d" on a twelve-hour dial (0 shown as 12).
void HUD_ClockText(int32_t hhmm, char* out, int size);
