// The NPC talk window: the HUD panel of the controlled character's conversation. It shows
// the NPC's name and either the open question's choices or the reply-word list (topics and
// learnt keywords), answers and asks through the dialogue system, scrolls by two arrows,
// and holds the rules that end a talk or a trade.
#pragma once

constexpr int kTalkLines = 14;  // visible lines 0..13
constexpr int kTalkChoiceLineHeight = 26;
constexpr int kTalkWordLineHeight = 18;
constexpr int kTalkListWidth = 292;
constexpr int kTalkPanelPage = 16;   // GUI page of the panel art
constexpr int kTalkTimerMs = 60000;  // conversation timer while the panel shows
// Mouse-field codes of the panel's own buttons.
constexpr int kTalkArrowField = 0x400300;  // + 0 up, + 1 down
constexpr int kTalkCloseField = 0x408300;

// Draws the panel for party row `row` and the NPC (the question's NPC while a question is
// open, else the talk partner); once per frame. Returns the next mouse field.
int TalkWindow_Draw(int row, int npc, int nextField);
// The panel at the HUD's lower right; -1 when the field table is (or becomes) full.
int TalkWindow_DrawPanel(int row, int npc, int line, int nextField, int question);
// Answers the open question with `choice`.
void TalkWindow_SelectChoice(int row, int choice);
// Asks about entry `index` of the reply-word list (an index outside the list is ignored).
void TalkWindow_SelectKeyword(int row, int npc, int index);
// Moves the selection one line past the visible page (direction -1 or +1).
void TalkWindow_Scroll(int row, int npc, int direction);
// Ends the talk (and a trade): answers an open question, tells the NPC, returns the
// character to its fighting stance and closes the pages.
void TalkWindow_End(int row);
// Ends a trade and returns to talking; nothing outside a trade.
void TalkWindow_LeaveShop(int row);
// Sends the asked keyword with the talk text (nothing for -1 with an empty text).
void Talk_SendKeyword(int row, int npc, int keyword);
// Marks `keyword` as asked in the character's keyword memory for the NPC number and in the
// shown list.
void Talk_MarkKeywordKnown(int row, int npcNumber, int keyword);
