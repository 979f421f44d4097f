// The software canvas and the overlay queue that carries rectangles of it onto the back
// buffer at the end of a frame.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

// A 16-bit drawing surface (RGB565, or 5-5-5 by gPixelFormat).
struct Canvas {
    int32_t width, height;
    float widthF, heightF;
    float centreX, centreY;
    int32_t pitch;                // bytes from one row to the next
    int32_t textX, textY;         // bitmap-font text cursor
    int32_t clipLeft, clipTop, clipBottom, clipRight;
    uint16_t* pixels;             // pixel (x, y) at y * pitch + 2 * x bytes
};

extern Canvas* gCanvas;   // the full screen
extern Canvas* gCanvas2;  // the opened size, sharing gCanvas's pixels
extern plat::GfxSurface* s_DDCanvas;

constexpr int kOverlayPool = 256;         // overlay entries
constexpr uint16_t kCanvasKeyColour = 0xA81F;

enum OverlayKind : int32_t { OVERLAY_COPY = 0, OVERLAY_COPY_KEYED = 1, OVERLAY_FILL = 2 };

struct CardOverlay {
    CardOverlay* next;
    CardOverlay* prev;
    int32_t framesLeft;  // copied once per frame end while above 0; 0 or less is free
    int32_t kind;
    uint32_t colour;     // ARGB of a fill
    int32_t x, y, w, h;
};

extern int32_t gOverlayPersist;      // set while requesters and message boxes are up
extern int32_t gOverlayRepeatCount;  // frames a copy is repeated (2)

void Card_Software_Compliant();
CardOverlay* Card_AllocOverlay();
void Card_DropFinishedOverlays();
void Card_ClearOverlays();
CardOverlay* Card_QueueCanvasCopyKeyed(int x, int y, int w, int h);
CardOverlay* Card_QueueCanvasCopy(int x, int y, int w, int h);
void Card_MarkDirtyRect(int x, int y, int w, int h);
CardOverlay* Card_QueueDirtyRegions();
void Card_FlushCanvasCopies();
void Card_FlushKeyedCopies();
void Card_DrawQueuedFills();
void Card_CopyCanvasRect(CardOverlay* entry);
void Card_CopyCanvasRectKeyed(CardOverlay* entry);

// Test view of the queue: entries in list order.
int Card_OverlayCount();
CardOverlay* Card_OverlayHead();
