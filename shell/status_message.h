// The status message box across the top of the screen.
#pragma once

constexpr int kMessageBufferBytes = 1024;
// A shared buffer where callers format the texts they show.
extern char gMessageBuffer[kMessageBufferBytes];

void ShowStatusMessage(const char* text, int row = 0);
void ShowStatusMessageColor(const char* text, int row, int colour);
