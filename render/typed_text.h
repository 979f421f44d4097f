// Typed text for text fields: the window procedure turns key-down messages into characters
// while a text-entry mode is on, and the fields take them from a small queue. Also the
// flush that modal screens run on entry so that earlier key presses do not act in them.
#pragma once

#include <cstdint>

constexpr int kTypedQueueBytes = 128;  // holds at most kTypedQueueBytes - 1 characters

// Per virtual key the character without and with Shift (0 types nothing).
extern uint8_t gTypedChars[256][2];
// Keys whose asynchronous state Input_PollKeys queries.
extern uint8_t gPollKeys[256];
extern uint8_t gTypedQueue[kTypedQueueBytes];
extern int32_t gTypedCount;

// Appends the key's character, if it has one (Backspace 8, Enter 13, Escape 27 included).
void Input_QueueTypedChar(int virtualKey);
// Appends a character that arrived as a character message (the platform's text input,
// replayed text) while a text-entry mode is on: printable characters 32..126 and the
// control codes 8, 12, 13 and 27; anything else is dropped. The character message that
// repeats the key-down just queued by Input_QueueTypedChar is dropped once, so a key typed
// on the keyboard is not queued twice.
void Input_QueueCharMessage(int character);
// 1 while a character waits.
int Input_HasTypedChar();
// Removes and returns the oldest character; 0 when none waits.
int Input_PopTypedChar();
// Empties the queue and sets the text-entry mode (1 while a field is open).
void Input_ClearTypedChars(int mode);
// Clears the pressed-since-last-query state of the polled keys and drains the keyboard.
void Input_PollKeys();
