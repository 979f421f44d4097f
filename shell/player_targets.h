// The player's mouse and soft-lock targets, picked against the frame's geometry, and the
// actions the level frame asks of the controlled character.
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

void Player_UpdateTargets(CardView* view, int row);
// The action button with nothing picked by the mouse.
void Player_ActionAttack(int row);
// Runs a pending power-attack charge; 1 when the power attack went off.
int Player_UpdatePowerAttack(int row);
void Player_RequestBlock(int row);
void Player_UseItem(int row, int target, int slot);
void Player_UseTarget(int row, int32_t tag);
// The PC's target cycles to the next hostile creature in front.
void Player_CycleTarget(int row);
// The distance within which creature `row` can be talked to.
float NPC_TalkRange(int row);
// The compass panel with the automap buttons and the clock; returns the next field.
int HUD_DrawMiniMapClock(int row, int nextField);
