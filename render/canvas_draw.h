// Software 2D primitives on a Canvas: outline frames and filled rectangles in palette
// colours, saving a screen area, and copies of Bmp16 images (opaque, keyed, or an area).
#pragma once

#include <cstdint>

#include "render/overlay.h"

struct Bmp16;

// The 2D clip rectangle; right and bottom are exclusive.
struct ScreenClip {
    int32_t left, top, right, bottom;
};
extern ScreenClip gScreenClip;
// The clip rectangle becomes the whole screen (0, 0, gScreenWidth, gScreenHeight).
void Card_ResetClip2D();

// The visible part of a w x h rectangle placed at x, y: the source offsets and the
// clipped destination and size (w or h not positive: nothing to draw).
struct ClipResult {
    int32_t srcX, srcY, x, y, w, h;
};
ClipResult Canvas_ClipRect(int x, int y, int w, int h);

// One-pixel outline in palette colour `colour`, clipped to gScreenClip.
void Canvas_DrawFrame(Canvas* canvas, int x, int y, int w, int h, int colour);
// Filled rectangle in palette colour `colour`; the part outside the canvas is dropped.
void Canvas_FillRect(Canvas* canvas, int x, int y, int w, int h, int colour);
// Copies the area row by row into `buffer` (w pixels a row, packed). An area passing
// the screen posts "SAVEAREA BOUND ERROR ..." and is cut to the screen.
void Canvas_SaveArea(Canvas* canvas, int x, int y, int w, int h, uint16_t* buffer);
// The reverse of Canvas_SaveArea: a w x h packed buffer back onto the canvas at x, y.
void Canvas_RestoreArea(Canvas* canvas, int x, int y, int w, int h, const uint16_t* buffer);
void Canvas_BlitBmp16(const Bmp16* image, Canvas* canvas, int x, int y);
void Canvas_BlitBmp16Keyed(const Bmp16* image, Canvas* canvas, int x, int y);
void Canvas_BlitBmp16Area(const Bmp16* image, int sx, int sy, int w, int h, Canvas* canvas, int x, int y);
