// Canvas frames, fills, save areas and Bmp16 copies.
#include "render/canvas_draw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/image_load.h"
#include "render/palette.h"
#include "render/pixel_routines.h"
#include "render/screen.h"
#include "shell/status_message.h"

// Writes 16-bit pixels straight into a Canvas in memory: outlines, fills, image copies, and areas
// saved and put back. Frames and blits are cut to gScreenClip, itself first held inside the
// canvas, while fills look at the canvas bounds alone. The three blits share one routine that
// trims the source to the image, then the destination to the clip, and copies row by row. The clip
// is shared state, so Card_ResetClip2D has to follow a change of screen size.
ScreenClip gScreenClip = {0, 0, 1280, 1024};

namespace {

uint16_t* PixelAt(Canvas* canvas, int x, int y) {
    // The pitch counts bytes, so the row step is taken on a byte pointer and only then is x added
    // in 16-bit pixels.
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(canvas->pixels) + static_cast<ptrdiff_t>(y) * canvas->pitch) + x;
}

uint16_t PaletteColour(int colour) { return gPal16 ? Pal16_Colour(gPal16, colour) : 0; }

// The clip rectangle held inside the canvas, so that no copy reaches past its pixels.
ScreenClip CanvasClip(const Canvas* canvas) {
    return ScreenClip{std::max(gScreenClip.left, 0), std::max(gScreenClip.top, 0),
                      std::min(gScreenClip.right, canvas->width), std::min(gScreenClip.bottom, canvas->height)};
}

// Left and top are cut by moving the start, right and bottom by the size alone. With a clip of 0
// to 640, x = -10 and w = 50 give srcX 10, x 0, w 40; x = 620 gives w 20; x = -60 gives w -10,
// which callers must take as nothing to draw.
ClipResult ClipAgainst(const ScreenClip& c, int x, int y, int w, int h) {
    ClipResult r{};
    r.srcY = y < c.top ? c.top - y : 0;
    r.y = y < c.top ? c.top : y;
    r.h = y + h >= c.bottom ? c.bottom - r.y : h - r.srcY;
    r.srcX = x < c.left ? c.left - x : 0;
    r.x = x < c.left ? c.left : x;
    r.w = x + w >= c.right ? c.right - r.x : w - r.srcX;
    return r;
}

// The shared copy of the three blits; `keyed` skips pixels of value 0.
void Blit(const Bmp16* image, int sx, int sy, int w, int h, Canvas* canvas, int x, int y, bool keyed) {
    if (!image || !canvas || !canvas->pixels) return;
    ScreenClip c = CanvasClip(canvas);
    if (x > c.right - 1 || y > c.bottom - 1) return;
    // The source area is held inside the image.
    if (sx < 0 || sy < 0 || sx >= image->width || sy >= image->height) return;
    // With sx = 50 in an image 64 wide at most 14 columns remain; a wider copy would run on into
    // the next packed row.
    w = std::min(w, image->width - sx);
    h = std::min(h, image->height - sy);
    ClipResult r = ClipAgainst(c, x, y, w, h);
    if (r.w <= 0 || r.h <= 0) return;
    for (int row = 0; row < r.h; ++row) {
        const uint16_t* in = image->pixels + static_cast<size_t>(sy + r.srcY + row) * static_cast<size_t>(image->width) +
                             (sx + r.srcX);
        uint16_t* out = PixelAt(canvas, r.x, r.y + row);
        if (!keyed) {
            std::memcpy(out, in, static_cast<size_t>(r.w) * 2);
            continue;
        }
        for (int i = 0; i < r.w; ++i)
            if (in[i]) out[i] = in[i];
    }
}

}  // namespace

void Card_ResetClip2D() { gScreenClip = ScreenClip{0, 0, gScreenWidth, gScreenHeight}; }

// Uses gScreenClip as it stands, so the result can reach past a canvas that is smaller than the
// clip.
ClipResult Canvas_ClipRect(int x, int y, int w, int h) { return ClipAgainst(gScreenClip, x, y, w, h); }

void Canvas_DrawFrame(Canvas* canvas, int x, int y, int w, int h, int colour) {
    if (!canvas || !canvas->pixels) return;
    ScreenClip c = CanvasClip(canvas);
    // A cut side is drawn at the clip edge, not left open: x = -5 and w = 20 become x = 0 and w =
    // 15, with the left line in column 0.
    if (x < c.left) {
        w -= c.left - x;
        x = c.left;
    }
    if (x + w > c.right) w = c.right - x;
    if (y < c.top) {
        h -= c.top - y;
        y = c.top;
    }
    if (y + h > c.bottom) h = c.bottom - y;
    if (x >= c.right || x + w <= c.left || y >= c.bottom || y + h <= c.top || w <= 0 || h <= 0) return;
    const uint16_t p = PaletteColour(colour);
    MEMSET16(PixelAt(canvas, x, y), p, w);
    // The top and bottom lines already cover the corners, so the sides need only rows 1 to h - 2.
    for (int row = 1; row < h - 1; ++row) {
        *PixelAt(canvas, x, y + row) = p;
        *PixelAt(canvas, x + w - 1, y + row) = p;
    }
    if (h > 1) MEMSET16(PixelAt(canvas, x, y + h - 1), p, w);
}

void Canvas_FillRect(Canvas* canvas, int x, int y, int w, int h, int colour) {
    if (!canvas || !canvas->pixels) return;
    // Kept to the canvas: a rectangle reaching past it would write outside the pixels.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, canvas->width), y1 = std::min(y + h, canvas->height);
    if (x1 <= x0 || y1 <= y0) return;
    const uint16_t p = PaletteColour(colour);
    for (int row = y0; row < y1; ++row) MEMSET16(PixelAt(canvas, x0, row), p, x1 - x0);
}

void Canvas_SaveArea(Canvas* canvas, int x, int y, int w, int h, uint16_t* buffer) {
    if (!canvas || !canvas->pixels || !buffer) return;
    if (x < 0 || x + w > gScreenWidth || y < 0 || y + h > gScreenHeight) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "SAVEAREA BOUND ERROR %d,%d TO %d,%d", x, y, x + w - 1,
                      y + h - 1);
        ShowStatusMessage(gMessageBuffer, 1);
        // Buffer rows are packed at the width left after this cut: on a 640-wide screen, x = 600
        // and w = 64 store 40 pixels a row.
        if (x + w > gScreenWidth) w = gScreenWidth - x;
        if (y + h > gScreenHeight) h = gScreenHeight - y;
    }
    // An area starting left of or above the screen (or off the canvas) is not saved.
    if (x < 0 || y < 0 || x + w > canvas->width || y + h > canvas->height || w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(buffer + static_cast<size_t>(row) * static_cast<size_t>(w), PixelAt(canvas, x, y + row),
                    static_cast<size_t>(w) * 2);
}

void Canvas_RestoreArea(Canvas* canvas, int x, int y, int w, int h, const uint16_t* buffer) {
    if (!canvas || !canvas->pixels || !buffer) return;
    // Nothing is clipped here, because the buffer rows lie w pixels apart: the area goes back
    // whole or not at all.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > canvas->width || y + h > canvas->height) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(PixelAt(canvas, x, y + row), buffer + static_cast<size_t>(row) * static_cast<size_t>(w),
                    static_cast<size_t>(w) * 2);
}

void Canvas_BlitBmp16(const Bmp16* image, Canvas* canvas, int x, int y) {
    if (image) Blit(image, 0, 0, image->width, image->height, canvas, x, y, false);
}

void Canvas_BlitBmp16Keyed(const Bmp16* image, Canvas* canvas, int x, int y) {
    if (image) Blit(image, 0, 0, image->width, image->height, canvas, x, y, true);
}

void Canvas_BlitBmp16Area(const Bmp16* image, int sx, int sy, int w, int h, Canvas* canvas, int x, int y) {
    // Keyed as well: pixels of value 0 inside the area leave the canvas as it was.
    Blit(image, sx, sy, w, h, canvas, x, y, true);
}
