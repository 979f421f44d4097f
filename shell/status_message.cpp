#include "shell/status_message.h"

#include "shell/debug_log.h"

char gMessageBuffer[kMessageBufferBytes];

void ShowStatusMessage(const char* text, int row) { ShowStatusMessageColor(text, row, 0); }

void ShowStatusMessageColor(const char* text, int row, int colour) { DebugLog("%s", text); }
