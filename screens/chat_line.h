// The chat line of the world: a line typed at the bottom of the screen goes to the other
// players and into the chat log.
#pragma once

#include "shell/message_log.h"  // kChatFont, the chat line's GUI font

constexpr int kChatMaxChars = 255;  // characters of a chat line
constexpr int kChatMaxWidth = 400;  // virtual pixels of the chat font a line may fill
constexpr int kChatX = 16, kChatY = 927;

// Edits a chat line for party row `row` with text entry on, until Enter or Escape or the
// level loop must stop. Returns 1.
int Chat_Run(int row);
// Draws the typed text with the blinking "<" after it while `cursorShown`.
void Chat_DrawLine(const char* text, int cursorShown);
// One typed character for party row `row`: 8 deletes the last one, 12 clears, 13 sends a
// non-empty line (to the other players and, as "<name>: <text>", to the chat log) and ends,
// 27 ends; another character is added within 255 characters and 400 pixels. 1 while the
// line goes on, 0 when it ends.
int Chat_TypeChar(int row, char* text, int character);
