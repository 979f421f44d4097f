// The status message: a one-to-three-row box across the top of the screen for warnings
// (and the fatal-error routine's last words), drawn into the canvas with bitmap font 1.
#pragma once

#include <cstdint>

constexpr int kMessageBufferBytes = 1024;
// A shared buffer where callers format the texts they show.
extern char gMessageBuffer[kMessageBufferBytes];

constexpr int kStatusFrameColour = 75;  // the box frame of ShowStatusMessage
constexpr int kStatusFillColour = 191;
constexpr int kStatusTextColour = 15;
constexpr int kStatusFont = 1;
constexpr int kStatusBoxHeight = 28;

// Logs the text as one line and shows the box; with `wait` set, blocks until Enter has
// been pressed and released.
void ShowStatusMessage(const char* text, int wait = 0);
void ShowStatusMessageColor(const char* text, int wait, int colour);
// The rows the box shows: up to three, each at most `rowWidth` pixels of font 1.
// Returns the number of rows written into rows[3][256].
int StatusMessage_SplitRows(const char* text, int rowWidth, char rows[3][256]);
