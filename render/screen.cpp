// Screen open and close, the windowed canvas header, the back-buffer lock and the
// screenshot writer.
#include "render/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/cursor.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

using namespace plat;

// Opens and closes the display, lends out the locked back buffer and writes screenshots as BMP
// files. Screen_Open creates the two canvas records before the card set-up that may fill them;
// mode 0 first gets a plain pixel buffer and shade table from InitGDI. A failed open frees the
// records and returns 0. A locked back buffer is held in API.backBuffer until it is unlocked, so
// each successful lock needs its unlock before the next one.
int32_t gScreenWidth = 1280;
int32_t gScreenHeight = 1024;
int32_t gScreenRefresh = 60;
int32_t gScreenBits = 32;
uint8_t gScreenOpen = 0;
uint32_t* gScreenshotBuffer = nullptr;

namespace {

constexpr int kBmpHeaderBytes = 54;
constexpr int32_t kBmpPixelsPerMetre = 2834;

// Holds the mode and size that were asked for; the size the canvas surface is made with is in
// gScreenWidth and gScreenHeight.
struct ScreenRecord {
    uint8_t mode = 0;
    int32_t width = 0, height = 0;
    ScreenDIBHeader dib = {};
    uint16_t* dibBits = nullptr;  // the windowed canvas's plain buffer, or null
};
ScreenRecord s_screen;

void FreeDIB() {
    std::free(s_screen.dibBits);
    s_screen.dibBits = nullptr;
}

// Frees the records only. Their pixels belong to the windowed buffer or to the canvas surface.
void FreeCanvasRecords() {
    std::free(gCanvas);
    std::free(gCanvas2);
    gCanvas = gCanvas2 = nullptr;
}

// Returns 0 so that Screen_Open can pass the result straight on.
int FailOpen() {
    FreeDIB();
    FreeCanvasRecords();
    gScreenOpen = 0;
    return 0;
}

}  // namespace

bool Screen_IsFullScreen() { return s_screen.mode != kScreenModeWindowed; }
int Screen_RequestedWidth() { return s_screen.width; }
int Screen_RequestedHeight() { return s_screen.height; }
const ScreenDIBHeader& Screen_DIBHeader() { return s_screen.dib; }
int32_t Screen_GetPixelFormat() { return gCardPixelFormat; }

int Screen_Open(int mode, int width, int height) {
    DebugLog("Screen_Open(): Begin");
    // Zeroed memory matters here: pixels stays null until a set-up step supplies a buffer.
    gCanvas2 = static_cast<Canvas*>(Z4Calloc(1, sizeof(Canvas)));
    gCanvas = static_cast<Canvas*>(Z4Calloc(1, sizeof(Canvas)));
    s_screen.mode = static_cast<uint8_t>(mode);
    gScreenOpen = 1;
    s_screen.width = width;
    s_screen.height = height;
    FreeDIB();
    switch (mode) {
    case 3:
    case 1:
        // Only mode 1 depends on gD3DActive; mode 3 goes directly to the card set-up.
        if (mode == 1 && !gD3DActive) {
            DebugLog("Software Engine Mode No Longer Supported");
            return FailOpen();
        }
        if (Card_Init_DD_D3D()) {
            DebugLog("Card_Init_DD_D3D(): Done");
            Cursor_Hide();
            return 1;
        }
        DebugLog("Card_Init_DD_D3D(): ***FAIL***");
        return FailOpen();
    case 0:
        if (!gD3DActive) {
            DebugLog("Software Engine Mode No Longer Supported");
            return FailOpen();
        }
        // This must follow the canvas allocation and the storing of the requested size, as InitGDI
        // uses both.
        if (!InitGDI()) {
            DebugLog("InitGDI(): ***FAIL***");
            return FailOpen();
        }
        if (Card_Init_DD_D3D()) return 1;
        DebugLog("GDI: Card_Init_DD_D3D(): ***FAIL***");
        return FailOpen();
    default:
        DebugLog("NON-GDI NON-DIRECTDRAW ILLEGAL SCREEN MODE");
        return FailOpen();
    }
}

void Screen_InitDIBHeader(ScreenDIBHeader* h) {
    std::memset(h, 0, sizeof *h);
    h->size = 40;
    h->width = s_screen.width;
    // A negative height marks the rows of a DIB as running top to bottom, which matches a canvas
    // whose row 0 is at the top.
    h->height = -s_screen.height;
    h->planes = 1;
    h->bitCount = 16;
    h->compression = 3;  // bit fields
    switch (gPixelFormat) {
    case 0x555: h->masks[0] = 0x7C00; h->masks[1] = 0x03E0; h->masks[2] = 0x001F; break;
    case 0x888: h->masks[0] = 0xFF0000; h->masks[1] = 0xFF00; h->masks[2] = 0xFF; break;
    default: h->masks[0] = 0xF800; h->masks[1] = 0x07E0; h->masks[2] = 0x001F; break;
    }
}

// Fills only the integer sizes, pitch and clip of gCanvas. The float sizes and centre stay zero
// until the card's canvas surface fills the whole record.
int InitGDI() {
    Screen_InitDIBHeader(&s_screen.dib);
    int w = s_screen.width, h = s_screen.height;
    gCanvas->width = w;
    gCanvas->height = h;
    gCanvas->pitch = 2 * w;
    gCanvas->clipLeft = 0;
    gCanvas->clipTop = 0;
    gCanvas->clipBottom = h;
    gCanvas->clipRight = w;
    // The windowed canvas's bits: a plain buffer (the card's canvas surface takes over).
    s_screen.dibBits = w > 0 && h > 0 ? static_cast<uint16_t*>(std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 2)) : nullptr;
    // A width or height of zero or less ends here too, as no buffer is requested for it.
    if (!s_screen.dibBits) {
        DebugLog("InitGDI:: CreateDIBSection %dx%d Failure", w, h);
        return 0;
    }
    // The canvas only borrows this buffer. s_screen.dibBits remains the owner, so FreeDIB can
    // release it even after the canvas has been pointed at other pixels.
    gCanvas->pixels = s_screen.dibBits;
    // The layout has to be known before Pal_BuildGlobal, which packs the shade table according to
    // gPixelFormat.
    gPixelFormat = Screen_GetPixelFormat();
    gPixel555 = gPixelFormat != 0x565 ? 1 : 0;
    Pal_BuildGlobal();
    return 1;
}

void Screen_Close() {
    DebugLog("Screen_Close(): Begin");
    if (s_screen.mode == kScreenModeWindowed) {
        Card_Destroy_DD_D3D();
        FreeDIB();
        Pal_Free();
    } else {
        Card_Destroy_DD_D3D();
        DebugLog("Card_Destroy_DD_D3D(): Done");
        KillMouseTimer();
        DebugLog("KillMouseTimer(): Done");
        FreePointers();
        Pal_Free();
    }
    // The records go last, after the card and the buffers their pixels pointed into.
    FreeCanvasRecords();
    gScreenOpen = 0;
}

// ---------------------------------------------------------------- screenshots

uint32_t* Screenshot_AllocBuffer() {
    // Sized for the screen as it is now: 1280x1024 takes 5,242,880 bytes. Screenshot_WriteBMP
    // reads by the current size, so the buffer must be made anew if the screen grows.
    gScreenshotBuffer = static_cast<uint32_t*>(Z4Malloc(gScreenWidth * gScreenHeight * 4));
    return gScreenshotBuffer;
}

void Screenshot_FreeBuffer() {
    std::free(gScreenshotBuffer);
    gScreenshotBuffer = nullptr;
}

void Screenshot_Save(int n) {
    char name[32];
    // Four digits are a minimum width: 7 gives scrn0007.bmp and 12345 gives scrn12345.bmp.
    std::snprintf(name, sizeof name, "scrn%04d.bmp", n);
    Screenshot_WriteBMP(gScreenshotBuffer, name);
}

// Returns one more than the highest number in use at or above `from`, without filling gaps. With
// files 0003 and 0007 present, starting from 0 gives 8, and starting from 10 gives 10.
int32_t Screenshot_NextFreeNumber(int32_t from) {
    constexpr size_t kPrefix = 4, kSuffix = 4;  // "scrn", ".bmp"
    constexpr size_t kMaxDigits = 9;            // keeps the number inside 32 bits
    for (const std::string& name : plat::FindFiles(".", "scrn*.bmp")) {
        // Nine digits reach at most 999,999,999, so adding one still fits. Names with no digits or
        // with more than nine are ignored.
        if (name.size() <= kPrefix + kSuffix || name.size() - kPrefix - kSuffix > kMaxDigits) continue;
        const std::string digits = name.substr(kPrefix, name.size() - kPrefix - kSuffix);
        // Only plain digits pass, so std::stol cannot throw on text and no sign can slip in.
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const int32_t n = static_cast<int32_t>(std::stol(digits));
        if (n >= from) from = n + 1;
    }
    return from;
}

void Screenshot_WriteBMP(const uint32_t* image, const char* name) {
    if (!image) return;
    FILE* f = plat::OpenFile(name, "wb");
    if (!f) return;
    int w = gScreenWidth, h = gScreenHeight;
    // BMP rows end on a 4-byte boundary. A width of 1281 has 3843 bytes and needs 1 more; 1280 has
    // 3840, and the outer modulo turns the resulting 4 into 0.
    int padding = (4 - (3 * w) % 4) % 4;
    uint32_t rowBytes = static_cast<uint32_t>(3 * w + padding);
    ByteWriter hdr;
    hdr.u8('B');
    hdr.u8('M');
    hdr.u32(static_cast<uint32_t>(kBmpHeaderBytes) + static_cast<uint32_t>(h) * rowBytes);
    hdr.u16(0);
    hdr.u16(0);
    hdr.u32(kBmpHeaderBytes);
    hdr.u32(40);
    hdr.i32(w);
    // A positive height means that rows are stored bottom-up, which is why the pixel loop starts
    // at the last row.
    hdr.i32(h);
    hdr.u16(1);
    hdr.u16(24);
    hdr.u32(0);
    hdr.u32(0);
    hdr.i32(kBmpPixelsPerMetre);
    hdr.i32(kBmpPixelsPerMetre);
    hdr.u32(0);
    hdr.u32(0);
    std::fwrite(hdr.data().data(), 1, hdr.data().size(), f);
    // One row is reused throughout. The loop writes only the first 3 * w bytes, so the padding
    // stays zero.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* src = image + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            // BMP stores blue first, so 0x00RRGGBB is written as BB, GG, RR and the top byte is
            // dropped.
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(src[x]);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

// ---------------------------------------------------------------- back buffer

void* Card_LockBackBuffer(int32_t* pitch, bool readOnly) {
    // On success the buffer stays referenced and locked until Card_UnlockBackBuffer. On failure
    // the result is null, nothing is held and *pitch is not written.
    GfxDevice* d = Card_Device();
    if (!d || d->GetBackBuffer(0, &API.backBuffer) != GFX_OK) return nullptr;
    LockedRect lock;
    if (API.backBuffer->LockRect(&lock, nullptr, readOnly ? static_cast<uint32_t>(LOCK_READONLY) : 0u) != GFX_OK) {
        API.backBuffer->Release();
        API.backBuffer = nullptr;
        return nullptr;
    }
    *pitch = lock.pitch;
    return lock.bits;
}

void Card_UnlockBackBuffer() {
    // Without a held buffer this does nothing, so a call after a failed lock is harmless.
    if (!API.backBuffer) return;
    API.backBuffer->UnlockRect();
    API.backBuffer->Release();
    API.backBuffer = nullptr;
}

void Card_ReadBackBuffer(uint32_t* buffer, int x, int y, int w, int h) {
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(Card_LockBackBuffer(&pitch, true));
    if (!bits) return;
    // With another pixel size or a null buffer nothing is copied, but the unlock below still runs.
    if (API.pixelSize == 4 && buffer) {
        int bw = API.backBuffer->width(), bh = API.backBuffer->height();
        for (int row = 0; row < h; ++row) {
            int sy = y + row;
            // Positions outside the back buffer are skipped, not closed up: with x = -5 the first
            // five entries of each row keep their old contents and screen column 0 lands at entry
            // 5.
            if (sy < 0 || sy >= bh) continue;
            for (int col = 0; col < w; ++col) {
                int sx = x + col;
                if (sx < 0 || sx >= bw) continue;
                buffer[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] =
                    reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(sy) * static_cast<size_t>(pitch))[sx];
            }
        }
    }
    Card_UnlockBackBuffer();
}

// The buffer needs room for gScreenWidth * gScreenHeight entries, as Screenshot_AllocBuffer
// provides.
void Card_ReadBackBufferFull(uint32_t* buffer) { Card_ReadBackBuffer(buffer, 0, 0, gScreenWidth, gScreenHeight); }
