// World points to screen pixels through a view.
#pragma once

struct CardView;

// 1 when the projected point lies outside the screen, else 0; with `clamp` an outside
// coordinate is held to the screen's edge. The outputs are truncated. No behind-the-camera test.
int WorldToScreenClamped(const CardView* view, const float* world, int* outX, int* outY, int clamp);
