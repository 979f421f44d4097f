// The status message box across the top of the screen.
#pragma once

void ShowStatusMessage(const char* text);
void ShowStatusMessageColor(const char* text, int row, int colour);
