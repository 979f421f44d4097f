// The software canvas surface and the overlay queue: plain and keyed canvas copies onto
// the back buffer and queued filled rectangles, each for a number of frames.
#include "render/overlay.h"

#include <algorithm>
#include <cstring>

#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/palette.h"
#include "render/screen.h"
#include "shell/debug_log.h"

using namespace plat;

// Creates the system-memory canvas surface and carries rectangles of it to the back buffer through
// a queue of timed entries. Entries come from a fixed pool and are linked in a list; framesLeft is
// both the remaining life and the free mark. Each flush handles one kind, runs its due entries and
// counts them down, while finished entries stay linked until they are dropped or reused. A single
// dirty region turns into one plain copy when marked. Card_Software_Compliant has to create the
// surface first, since copies do nothing without it.
Canvas* gCanvas = nullptr;
Canvas* gCanvas2 = nullptr;
GfxSurface* s_DDCanvas = nullptr;
int32_t gOverlayPersist = 0;
int32_t gOverlayRepeatCount = 2;

namespace {

CardOverlay s_pool[kOverlayPool];
CardOverlay* s_head = nullptr;
CardOverlay* s_tail = nullptr;

// One fixed rectangle with a flag. Marking never grows or shrinks it: a touch of one pixel inside
// it causes the whole region to be copied.
struct DirtyRegion {
    int32_t left, top, right, bottom;
    bool marked;
};
DirtyRegion s_dirty = {0, 0, 1280, 1024, false};

// The head has a null prev just like an unlinked entry, so it needs its own test.
bool Listed(const CardOverlay* e) { return e == s_head || e->prev != nullptr; }

// Call only for listed entries. One with both links null is taken for the sole member, which would
// empty the head and tail and lose the rest of the list.
void Unlink(CardOverlay* e) {
    if (e->prev) e->prev->next = e->next;
    else s_head = e->next;
    if (e->next) e->next->prev = e->prev;
    else s_tail = e->prev;
    e->next = e->prev = nullptr;
}

// Describes existing pixels without taking ownership of them. The text cursor is left as it was.
void FillCanvasRecord(Canvas* c, int w, int h, int pitch, uint16_t* pixels) {
    c->width = w;
    c->height = h;
    c->widthF = static_cast<float>(w);
    c->heightF = static_cast<float>(h);
    // Integer halving comes before the conversion, so a width of 1025 gives a centre of 512, not
    // 512.5.
    c->centreX = static_cast<float>(w / 2);
    c->centreY = static_cast<float>(h / 2);
    c->pitch = pitch;
    c->clipLeft = 0;
    c->clipTop = 0;
    c->clipBottom = h;
    c->clipRight = w;
    c->pixels = pixels;
}

// 16-bit canvas pixel to the 32-bit display: each channel moved to the top of its byte.
inline uint32_t Expand565(uint16_t p) {
    // The low bits of each channel stay zero, so full white 0xFFFF becomes 0xF8FCF8 rather than
    // 0xFFFFFF. The top byte is zero.
    return static_cast<uint32_t>(p >> 11) << 19 | static_cast<uint32_t>((p >> 5) & 63) << 10 |
           static_cast<uint32_t>(p & 31) << 3;
}

// Copies the entry's rectangle from the canvas surface to the back buffer; `keyed`
// skips canvas pixels equal to the key colour.
void CopyRect(const CardOverlay* e, bool keyed) {
    GfxDevice* d = Card_Device();
    if (!d || !s_DDCanvas) return;
    // Rectangles are kept to the screen (a rectangle reaching past it would write
    // outside both surfaces).
    int x0 = std::max(e->x, 0), y0 = std::max(e->y, 0);
    // The right edge is computed from the unclipped x, so cutting the left side shortens the copy
    // instead of shifting it: x = -10 with w = 50 copies columns 0 to 39.
    int x1 = std::min(e->x + e->w, std::min(gScreenWidth, s_DDCanvas->width()));
    int y1 = std::min(e->y + e->h, std::min(gScreenHeight, s_DDCanvas->height()));
    if (x1 <= x0 || y1 <= y0) return;
    if (d->GetBackBuffer(0, &API.backBuffer) != GFX_OK) return;
    // The back buffer may be smaller than the screen values, so its own size clips again. An empty
    // result is caught by the lock condition below rather than by a return, because the buffer
    // reference still has to be released.
    x1 = std::min(x1, API.backBuffer->width());
    y1 = std::min(y1, API.backBuffer->height());
    LockedRect src, dst;
    bool srcLocked = x1 > x0 && y1 > y0 && s_DDCanvas->LockRect(&src, nullptr, LOCK_NO_DIRTY_UPDATE) == GFX_OK;
    // Only the copied rectangle is locked: the device lays written pixels over the
    // picture, so a smaller page is cheaper and changes nothing else.
    Rect r{x0, y0, x1, y1};
    bool dstLocked = srcLocked && API.backBuffer->LockRect(&dst, &r, 0) == GFX_OK;
    if (srcLocked && dstLocked) {
        for (int y = y0; y < y1; ++y) {
            // The source is locked whole and is indexed by screen position. The destination lock
            // covers only the rectangle, so its bits start at (x0, y0), which is why the row is y
            // - y0 and no x offset is added.
            const auto* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src.bits) + y * src.pitch) + x0;
            uint8_t* outRow = static_cast<uint8_t*>(dst.bits) + (y - y0) * dst.pitch;
            int n = x1 - x0;
            if (API.pixelSize == 2) {
                auto* out = reinterpret_cast<uint16_t*>(outRow);
                for (int i = 0; i < n; ++i)
                    if (!keyed || in[i] != kCanvasKeyColour) out[i] = in[i];
            } else {
                auto* out = reinterpret_cast<uint32_t*>(outRow);
                for (int i = 0; i < n; ++i)
                    if (!keyed || in[i] != kCanvasKeyColour) out[i] = Expand565(in[i]);
            }
        }
    }
    // Each surface is unlocked only if its own lock succeeded; a failed destination lock still
    // leaves the source to unlock.
    if (dstLocked) API.backBuffer->UnlockRect();
    if (srcLocked) s_DDCanvas->UnlockRect();
    API.backBuffer->Release();
    API.backBuffer = nullptr;
}

// Runs `fn` on each listed entry of a kind with frames left, then counts it down.
template <typename Fn>
void ForEachDue(int32_t kind, Fn fn) {
    // The next link is read after fn has run, so fn must not unlink the entry.
    for (CardOverlay* e = s_head; e; e = e->next) {
        if (e->kind != kind || e->framesLeft <= 0) continue;
        fn(e);
        --e->framesLeft;
    }
}

}  // namespace

// Prepares the palette, shade table and canvas surface, then points both canvas records at the
// surface's pixels. It can run again, as the previous surface is released first. If creating or
// locking the surface fails, it returns before the records are refilled.
void Card_Software_Compliant() {
    DebugLog("Card_Software_Compliant(): Begin");
    if (Screen_IsFullScreen()) {
        if (!gCanvas) {
            DebugLog("***ERROR*** Card_Software_Compliant():: gCanvas==NULL!");
        } else if (gCanvas->pixels) {
            DebugLog("Card_Software_Compliant(): Free Canvas->surface BEGIN");
            gCanvas->pixels = nullptr;  // the old pixels belonged to the released surface
            DebugLog("Card_Software_Compliant(): Free Canvas->surface DONE");
        }
    }
    DebugLog("Card_Software_Compliant(): gPalette = %s", Pal_IsLoaded() ? "TRUE" : "FALSE");
    if (!Pal_IsLoaded()) {
        DebugLog("Card_Software_Compliant(): gPalette LOAD BEGIN");
        gPalette = Pal_LoadFile("zorn4.pal");
        DebugLog("Card_Software_Compliant(): gPalette LOAD FALSE");
    }
    DebugLog("Card_Software_Compliant(): Pal16_Calculate BEGIN");
    Pal_BuildGlobal();
    DebugLog("Card_Software_Compliant(): Pal16_Calculate DONE");
    DebugLog("Card_Software_Compliant(): Create s_DDCanvas(%dx%d) BEGIN FORMAT:%d", gScreenWidth, gScreenHeight,
             static_cast<int>(API.displayFormat));
    GfxDevice* d = Card_Device();
    if (s_DDCanvas) {
        s_DDCanvas->Release();
        s_DDCanvas = nullptr;
    }
    if (!d || d->CreateOffscreenPlainSurface(gScreenWidth, gScreenHeight, API.displayFormat, POOL_SYSTEMMEM, &s_DDCanvas) !=
                  GFX_OK) {
        DebugLog("Card_Software_Compliant(): Create s_DDCanvas FAILURE");
        return;
    }
    DebugLog("Card_Software_Compliant(): Create s_DDCanvas(%dx%d) SUCCESS", gScreenWidth, gScreenHeight);
    LockedRect lock;
    if (s_DDCanvas->LockRect(&lock, nullptr, LOCK_DISCARD) != GFX_OK) {
        DebugLog("Card_Software_Compliant(): s_DDCanvas(%dx%d) LOCKRECT FAILURE", gScreenWidth, gScreenHeight);
        return;
    }
    DebugLog("Card_Software_Compliant(): s_DDCanvas(%dx%d) LOCKRECT SUCCESS", gScreenWidth, gScreenHeight);
    // Clears by pitch, so padding bytes are zeroed too. Zero is not the key colour, so an
    // untouched canvas copies as black even in a keyed copy.
    for (int y = 0; y < gScreenHeight; ++y) std::memset(static_cast<uint8_t*>(lock.bits) + y * lock.pitch, 0, static_cast<size_t>(lock.pitch));
    s_DDCanvas->UnlockRect();
    auto* pixels = static_cast<uint16_t*>(lock.bits);  // system memory: stays valid after the unlock
    if (gCanvas) FillCanvasRecord(gCanvas, gScreenWidth, gScreenHeight, lock.pitch, pixels);
    // The second canvas shares the same top-left pixel but is limited to the smaller of the
    // requested and actual sizes: 800x600 requested on a 1280x1024 screen gives an 800x600 clip
    // area.
    if (gCanvas2)
        FillCanvasRecord(gCanvas2, std::min(Screen_RequestedWidth(), gScreenWidth),
                         std::min(Screen_RequestedHeight(), gScreenHeight), 2 * gScreenWidth, pixels);
    Card_SetFogRange(0.0f, 1.0f);
    DebugLog("Card_Software_Compliant(): DONE");
}

// Returns the first pool entry with no frames left, or null when all 256 are busy. An entry that
// is still linked keeps its old place in the list; others join at the tail. The caller must set
// framesLeft above zero before the next allocation, or the same entry is handed out again, and
// must fill the other fields, which keep old values.
CardOverlay* Card_AllocOverlay() {
    for (CardOverlay& e : s_pool) {
        if (e.framesLeft > 0) continue;
        e.framesLeft = 0;
        if (!Listed(&e)) {
            e.next = nullptr;
            e.prev = s_tail;
            if (s_tail) s_tail->next = &e;
            else s_head = &e;
            s_tail = &e;
        }
        return &e;
    }
    return nullptr;
}

void Card_DropFinishedOverlays() {
    for (CardOverlay* e = s_head; e;) {
        // Unlink clears the links, so the next entry has to be read first.
        CardOverlay* next = e->next;
        if (e->framesLeft <= 0) Unlink(e);
        e = next;
    }
}

void Card_ClearOverlays() {
    for (CardOverlay* e = s_head; e; e = e->next) e->framesLeft = 0;
    // Stale links would make Listed() report an entry as already queued, and Card_AllocOverlay
    // would then never link it again.
    for (CardOverlay& e : s_pool) e.next = e.prev = nullptr;
    s_head = s_tail = nullptr;
}

CardOverlay* Card_QueueCanvasCopyKeyed(int x, int y, int w, int h) {
    CardOverlay* e = Card_AllocOverlay();
    if (!e) return nullptr;
    e->kind = OVERLAY_COPY_KEYED;
    e->x = x;
    e->y = y;
    e->w = w;
    e->h = h;
    // Normally the copy lasts one flush; while gOverlayPersist is set it is repeated for
    // gOverlayRepeatCount flushes.
    e->framesLeft = gOverlayPersist ? gOverlayRepeatCount : 1;
    return e;
}

// This also queues a keyed copy, so pixels of the key colour are skipped. Plain copies are queued
// by Card_QueueDirtyRegions.
CardOverlay* Card_QueueCanvasCopy(int x, int y, int w, int h) { return Card_QueueCanvasCopyKeyed(x, y, w, h); }

void Card_MarkDirtyRect(int x, int y, int w, int h) {
    // Edges are half-open, so rectangles that merely touch do not overlap: with a right edge of
    // 1280, a rectangle starting at x = 1280 marks nothing.
    if (x < s_dirty.right && y < s_dirty.bottom && s_dirty.left < x + w && s_dirty.top < y + h) s_dirty.marked = true;
}

void Screen_MarkDirty(int x, int y, int w, int h) { Card_MarkDirtyRect(x, y, w, h); }

void Screen_MarkAllDirty() { Card_MarkDirtyRect(0, 0, gScreenWidth, gScreenHeight); }

// The new region starts out marked, so the next flush copies it in full.
void Card_SetDirtyRegion(int w, int h) { s_dirty = DirtyRegion{0, 0, w, h, true}; }

CardOverlay* Card_QueueDirtyRegions() {
    if (!s_dirty.marked) return nullptr;
    CardOverlay* e = Card_AllocOverlay();
    // With the pool full the mark stays set, so the request is tried again at the next flush.
    if (!e) return nullptr;
    e->kind = OVERLAY_COPY;
    e->x = s_dirty.left;
    e->y = s_dirty.top;
    e->w = s_dirty.right - s_dirty.left;
    e->h = s_dirty.bottom - s_dirty.top;
    e->framesLeft = gOverlayRepeatCount;
    s_dirty.marked = false;
    return e;
}

void Card_FlushCanvasCopies() {
    // Queued before the walk, so a region marked during this frame is copied in this same flush.
    Card_QueueDirtyRegions();
    ForEachDue(OVERLAY_COPY, Card_CopyCanvasRect);
}

void Card_FlushKeyedCopies() { ForEachDue(OVERLAY_COPY_KEYED, Card_CopyCanvasRectKeyed); }

void Card_DrawQueuedFills() {
    ForEachDue(OVERLAY_FILL, [](CardOverlay* e) {
        // The colour word is split into RGB and alpha: 0x80FF0000 draws 0xFF0000 with alpha 128.
        Card_DrawFilledRect(static_cast<float>(e->x), static_cast<float>(e->y), static_cast<float>(e->w),
                            static_cast<float>(e->h), e->colour & 0xFFFFFFu, static_cast<int>(e->colour >> 24));
    });
}

void Card_CopyCanvasRect(CardOverlay* entry) { CopyRect(entry, false); }
void Card_CopyCanvasRectKeyed(CardOverlay* entry) { CopyRect(entry, true); }

int Card_OverlayCount() {
    int n = 0;
    for (CardOverlay* e = s_head; e; e = e->next) ++n;
    return n;
}

CardOverlay* Card_OverlayHead() { return s_head; }
