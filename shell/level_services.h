// Level services the loader and the stay call whose full forms come with the level frame,
// the camera, the talk and message windows and the HUD. Least forms until then.
#pragma once

#include <cstdint>

#include "shell/follow_view.h"

struct CardView;

extern int32_t gPlayerTarget;  // the player's target, -1 none
extern int32_t gMouseHoldWord;
extern int32_t gInputWord;
extern int32_t gLastUnderWater;
extern int32_t gPCTalkByte[8];
extern uint8_t gCombatFlag;  // 1 while some non-party creature is engaged

void InitPCDisplay();
void FreePCDisplay();
void PC_SetHandMode(int slot, int mode, int a, int b);
void Player_SelectFirstPC(int player);
void Player_SetControlledPC(int row);
void Monster_SetActivationRange();
void Level_UpdateCombatFlag();
void ClearMouseOverTarget();
void ChatLog_Clear();
void Dialog_Reset();
void DialogQueue_Clear();
void View_SetFollowedView(CardView* view);
void View_SetFogDistance(float distance);
void View_SetPosition(const float* point);
// The per-level words of the level loop and its HUD.
void Level_ResetWords();
// The per-stay counters cleared around frames that must not count.
void Level_ResetStayCounters();
void HUD_ResetStayWords();
// Clears a party slot's target, order, HUD selection, timer and page words; talk byte 1.
void PC_ResetLevelSlot(int slot);
