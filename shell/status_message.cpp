#include "shell/status_message.h"

#include "shell/debug_log.h"

void ShowStatusMessage(const char* text) { ShowStatusMessageColor(text, 0, 0); }

void ShowStatusMessageColor(const char* text, int row, int colour) { DebugLog("%s", text); }
