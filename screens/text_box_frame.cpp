// The text-box art and the frame drawn from it on the software canvas.
#include <algorithm>

#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/image_load.h"
#include "render/modal_frame.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "screens/text_box.h"

TextBoxArt gTextBoxArt;

namespace {

// The margin starts 8 pixels left of and 9 above the box, so these minimums keep it from starting
// off the canvas.
constexpr int kMinX = 8, kMinY = 9;
constexpr int kMarginLeft = 8, kMarginTop = 9, kMarginWidth = 40, kMarginHeight = 41;
// For x = 100 and w = 400 the frame covers 100 to 532, the inside 104 to 528 and the margin 92 to
// 532. The margin thus adds pixels only at the left and top.
constexpr int kInset = 4, kInsideExtra = 24, kOuterExtra = 32;
constexpr uint32_t kTranslucentColour = 0x000000;
constexpr int kTranslucentAlpha = 128;

// These index the corners and edges of TextBoxArt, so their order must match the file lists in
// TextBoxArt_Load.
enum { TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT };
enum { TOP, RIGHT, BOTTOM, LEFT };

int Width(const Bmp16* b) { return b ? b->width : 0; }
int Height(const Bmp16* b) { return b ? b->height : 0; }

// The pointer is cleared so that Width and Height give 0 for a freed picture instead of reading
// its memory.
void FreeArt(Bmp16*& b) {
    Bitmap_Free(b);
    b = nullptr;
}

// Fills a rectangle of the canvas with the key colour, which the canvas copy leaves out.
void ClearToKey(Canvas* c, int x, int y, int w, int h) {
    if (!c || !c->pixels) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, c->width), y1 = std::min(y + h, c->height);
    for (int row = y0; row < y1; ++row) {
        // The pitch counts bytes, so the row is found on a byte pointer before the line is treated
        // as 16-bit pixels.
        auto* line =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(c->pixels) + static_cast<ptrdiff_t>(row) * c->pitch);
        // A rectangle wholly beside the canvas gives x1 below x0; the max turns that into an empty
        // range. With x = 700 on a canvas 640 wide, both ends are 700.
        std::fill(line + x0, line + std::max(x0, x1), kCanvasKeyColour);
    }
}

// Repeats `piece` from `from` to `to` along x (at y) or along y (at x); the last copy is cut.
void Tile(const Bmp16* piece, bool alongX, int from, int to, int at) {
    const int step = alongX ? Width(piece) : Height(piece);
    // A missing or empty piece has no step, and the loop below would never end.
    if (step <= 0) return;
    for (int p = from; p < to; p += step) {
        // With a step of 32 from 0 to 100 the copies are 32, 32, 32 and 4 pixels long, so the edge
        // does not run into the corner after it.
        const int part = std::min(step, to - p);
        if (alongX)
            Canvas_BlitBmp16Area(piece, 0, 0, part, Height(piece), gCanvas, p, at);
        else
            Canvas_BlitBmp16Area(piece, 0, 0, Width(piece), part, gCanvas, at, p);
    }
}

}  // namespace

void TextBoxArt_Load() {
    static const char* const kCorners[4] = {"INTERFACE/TEXTWIN_TL.BMP", "INTERFACE/TEXTWIN_TR.BMP",
                                            "INTERFACE/TEXTWIN_BR.BMP", "INTERFACE/TEXTWIN_BL.BMP"};
    static const char* const kEdges[4] = {"INTERFACE/TEXTWIN_T.BMP", "INTERFACE/TEXTWIN_R.BMP",
                                          "INTERFACE/TEXTWIN_B.BMP", "INTERFACE/TEXTWIN_L.BMP"};
    // Freeing first lets the art be loaded again without leaking the pictures already held.
    TextBoxArt_Free();
    TextBoxArt& a = gTextBoxArt;
    a.titlePlate = Bmp16_MaskLoad("INTERFACE/TEXTWIN_TITLE.BMP", kImageMaskKey);
    for (int i = 0; i < 4; ++i) a.corners[i] = Bmp16_MaskLoad(kCorners[i], kImageMaskKey);
    for (int i = 0; i < 4; ++i) a.edges[i] = Bmp16_MaskLoad(kEdges[i], kImageMaskKey);
    a.close[0] = Bmp16_MaskLoad("INTERFACE/TEXTWIN_CLOSE.BMP", kImageMaskKey);
    a.close[1] = Bmp16_MaskLoad("INTERFACE/TEXTWIN_CLOSE_LIT.BMP", kImageMaskKey);
}

void TextBoxArt_Free() {
    TextBoxArt& a = gTextBoxArt;
    FreeArt(a.titlePlate);
    for (Bmp16*& b : a.corners) FreeArt(b);
    for (Bmp16*& b : a.edges) FreeArt(b);
    for (Bmp16*& b : a.close) FreeArt(b);
}

// The order of drawing matters: the inside overlaps the margin's fill and the pictures overlap
// both, so each step must follow the one it covers.
void TextBox_DrawFrame(int x, int y, int w, int h) {
    // The box is moved, not shrunk. Callers place their text and buttons from their own x and y,
    // so they must keep to the minimums themselves for these to line up with the frame.
    x = std::max(x, kMinX);
    y = std::max(y, kMinY);
    if (!gCanvas) return;
    if (!gHudRedrawFlag)
        Canvas_FillRect(gCanvas, x - kMarginLeft, y - kMarginTop, w + kMarginWidth, h + kMarginHeight,
                        kTextBoxMarginColour);
    const int ix = x + kInset, iy = y + kInset, iw = w + kInsideExtra, ih = h + kInsideExtra;
    if (gTextBoxTranslucent) {
        // The world shows darkened through the inside: the canvas leaves it out and the card
        // darkens it under the copied frame and text.
        ClearToKey(gCanvas, ix, iy, iw, ih);
        if (gD3DActive)
            Card_DrawFilledRect(static_cast<float>(ix), static_cast<float>(iy), static_cast<float>(iw),
                                static_cast<float>(ih), kTranslucentColour, kTranslucentAlpha);
        // The request holds for one box: the next is filled solid unless its caller sets the flag
        // again.
        gTextBoxTranslucent = 0;
    } else {
        Canvas_FillRect(gCanvas, ix, iy, iw, ih, kTextBoxFillColour);
    }
    const TextBoxArt& a = gTextBoxArt;
    // Both are exclusive edges of the frame. The right and bottom pictures are placed back from
    // them by their own size, and each edge is tiled only between its two corners, so pictures of
    // other sizes still meet.
    const int right = x + w + kOuterExtra, bottom = y + h + kOuterExtra;
    Canvas_BlitBmp16Keyed(a.corners[TOP_LEFT], gCanvas, x, y);
    Tile(a.edges[TOP], true, x + Width(a.corners[TOP_LEFT]), right - Width(a.corners[TOP_RIGHT]), y);
    Canvas_BlitBmp16Keyed(a.corners[TOP_RIGHT], gCanvas, right - Width(a.corners[TOP_RIGHT]), y);
    Tile(a.edges[RIGHT], false, y + Height(a.corners[TOP_RIGHT]), bottom - Height(a.corners[BOTTOM_RIGHT]),
         right - Width(a.edges[RIGHT]));
    Canvas_BlitBmp16Keyed(a.corners[BOTTOM_RIGHT], gCanvas, right - Width(a.corners[BOTTOM_RIGHT]),
                          bottom - Height(a.corners[BOTTOM_RIGHT]));
    Tile(a.edges[LEFT], false, y + Height(a.corners[TOP_LEFT]), bottom - Height(a.corners[BOTTOM_LEFT]), x);
    Canvas_BlitBmp16Keyed(a.corners[BOTTOM_LEFT], gCanvas, x, bottom - Height(a.corners[BOTTOM_LEFT]));
    Tile(a.edges[BOTTOM], true, x + Width(a.corners[BOTTOM_LEFT]), right - Width(a.corners[BOTTOM_RIGHT]),
         bottom - Height(a.edges[BOTTOM]));
    // The same rectangle as the margin, which holds the whole frame. With the card active this
    // copy must come after the darkened rectangle, or the darkening would cover the frame.
    const int qx = x - kMarginLeft, qy = y - kMarginTop, qw = w + kMarginWidth, qh = h + kMarginHeight;
    if (gD3DActive)
        Card_QueueCanvasCopy(qx, qy, qw, qh);
    else
        Screen_MarkDirty(qx, qy, qw, qh);
}
