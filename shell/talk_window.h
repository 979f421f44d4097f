// The NPC talk window: the question choices or the reply-word list of the controlled
// character's conversation, and the rules that end a talk or a trade.
#pragma once

// Draws the panel; returns the next mouse field.
int TalkWindow_Draw(int row, int npc, int nextField);
void TalkWindow_SelectChoice(int row, int choice);
void TalkWindow_SelectKeyword(int row, int npc, int index);
// Moves the selection one line (direction -1 or +1).
void TalkWindow_Scroll(int row, int npc, int direction);
// Ends the talk (and a trade): answers an open question, tells the NPC, returns the
// character to its fighting stance and closes the pages.
void TalkWindow_End(int row);
// Ends a trade and returns to talking; nothing outside a trade.
void TalkWindow_LeaveShop(int row);
