// The status lines at the bottom of the screen.
#pragma once

// Queues a text line; 1, or 0 when the queue is full.
int StatusText_Add(const char* text);
// The text most recently queued ("" when none).
const char* StatusText_Last();
// Ages and draws the status lines and floating texts over the finished 3D image.
void OnScreenText_Draw();
