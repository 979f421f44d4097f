// Short-lived texts over the 3D view: two queues of status lines that show one line at a
// time with a fade in and out, and floating texts that rise above a creature.
#pragma once

#include <cstdint>

constexpr int kStatusQueueLines = 10;
constexpr int kFloatTexts = 32;
constexpr int kOnScreenTextBytes = 80;  // at most 79 characters; longer texts are cut

struct StatusLineMsg {
    char text[kOnScreenTextBytes];
    int32_t font;
    int32_t duration;  // ms
    int32_t elapsed;   // ms
};
static_assert(sizeof(StatusLineMsg) == 92);

struct StatusQueue {
    StatusLineMsg lines[kStatusQueueLines];
    int32_t count;
    int32_t pause;  // ms before the next line starts
};

struct FloatText {
    char text[kOnScreenTextBytes];
    int32_t font;
    int32_t row;  // creature row
    float rise;   // virtual pixels
    int32_t age;  // ms
};
static_assert(sizeof(FloatText) == 96);

extern StatusQueue gStatusBottom;
extern StatusQueue gStatusUpper;
extern FloatText gFloatText[kFloatTexts];
extern int32_t gFloatTextCount;

// Queues a bottom line; 1, or 0 when the queue is full.
int StatusText_Add(const char* text);
// As StatusText_Add in the alert font.
int StatusText_AddAlert(const char* text);
// Queues a line in the upper third of the screen; 1, or 0 when full.
int StatusText_AddLong(const char* text);
// A text rising above creature row `row` in `font` (-1: by the row); 1, or 0 when 32 exist
// or the row is outside the creature table.
int FloatText_Add(int row, const char* text, int font);
// Empties both status queues (their pauses too) and the floating texts: a stay in the world
// starts without what the last stay still had to show.
void OnScreenText_Clear();
// The text most recently queued at the bottom ("" when none).
const char* StatusText_Last();
// Ages and draws the floating texts and both status queues over the finished 3D image.
void OnScreenText_Draw();
// The alpha (0..255) of a line `elapsed` ms into its `duration`.
int StatusLine_Alpha(int32_t elapsed, int32_t duration);
