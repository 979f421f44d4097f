// World points to screen pixels through a view, and the label of what is under the mouse.
#pragma once

#include <cstdint>

struct CardView;

// The thing under the cursor (an object tag, 0 none) and the selected target word beside it.
extern int32_t gMouseOverTag;
extern int32_t gMouseOverSelected;

// 0 when the point projects inside the screen, -1 otherwise; a point behind the camera
// gives -1 without writing the outputs. The outputs are truncated.
int WorldToScreen(const CardView* view, const float* world, int* outX, int* outY);
// 1 when the projected point lies outside the screen, else 0; with `clamp` an outside
// coordinate is held to the screen's edge. The outputs are truncated. No behind-the-camera test.
int WorldToScreenClamped(const CardView* view, const float* world, int* outX, int* outY, int clamp);
// The index of the first gOBJTag entry equal to the tag; 0 when none matches.
int WorldTag_FindIndex(int32_t tag);
void ClearMouseOverTarget();
// With the free pointer up: the tooltip of the creature, item or prop under the cursor, or
// an exit's destination across the top of the screen. Once per level frame.
void MouseOverLabel_Draw(int row);
