#include "render/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/gfx.h"
#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/input_devices.h"

CursorState gCursor = {nullptr, 0, 0, 0};
MousePointer* gMousePointers[kMousePointerCount] = {};

namespace {

constexpr const char* kPointerFiles[kMousePointerCount] = {"MP_WAIT.PTR", "MP_POINT.PTR"};
constexpr int kPointerLines = 8;
constexpr int kPointerBaseBytes = 64;

bool s_clipOn = false;    // the game has the focus and keeps the mouse (Cursor_Clip)
bool s_menuMode = false;  // the last mouse step was a menu's (Mouse_Update mode 2)

// The system pointer stays hidden while the game draws a pointer of its own.
void ShowSystemPointerUnlessDrawn() { plat::Mouse_SetGamePointerDrawn(gCursor.shown != 0 && gCursor.pointer != nullptr); }

// The mouse is held (relative motion, the game's pointer clamped to the window) while the
// game keeps it, except in the windowed mode's menus, where the pointer moves freely in and
// out of the window.
void ApplyHold() { plat::Mouse_Hold(s_clipOn && !(gFullScreen == 0 && s_menuMode)); }

void HandFrameToDevice() {
    MousePointer* p = gCursor.pointer;
    plat::GfxDevice* d = Card_Device();
    if (!p || !d || gCursor.frame < 0 || gCursor.frame >= p->frames) return;
    if (p->surfaces[gCursor.frame]) d->SetCursorProperties(p->hotX, p->hotY, p->surfaces[gCursor.frame]);
}

uint32_t PixelTo8888(uint16_t v) {
    if (v == 0) return 0;
    uint32_t r, g, b;
    if (gPixel555) {
        r = ((v >> 10) & 31u) << 3;
        g = ((v >> 5) & 31u) << 3;
        b = (v & 31u) << 3;
    } else {
        r = ((v >> 11) & 31u) << 3;
        g = ((v >> 5) & 63u) << 2;
        b = (v & 31u) << 3;
    }
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void LoadFrame(MousePointer* p, const char* base, int frame) {
    char path[160];
    std::snprintf(path, sizeof path, "INTERFACE/MPOINTERS/%s%02d.BMP", base, frame);
    char text[256];
    if (!plat::FileExists(path)) {
        std::snprintf(text, sizeof text, "CreateMousePointer ERROR: LOADBMP %s", path);
        FatalError(text);
    }
    Bmp16* image = Bmp16_MaskLoad(path, kPointerKeyColour);
    if (!image) {
        std::snprintf(text, sizeof text, "CreateMousePointer ERROR: LOADBMP %s", path);
        FatalError(text);
    }
    if (image->width != p->width || image->height != p->height) {
        std::snprintf(text, sizeof text, "CreateMousePointer ERROR: SIZE %dx%d != %dx%d", image->width, image->height,
                      p->width, p->height);
        Bitmap_Free(image);
        FatalError(text);
    }
    plat::GfxDevice* d = Card_Device();
    plat::GfxSurface* s = nullptr;
    plat::Result r = d ? d->CreateOffscreenPlainSurface(Pointer_PowerOfTwo(p->width), Pointer_PowerOfTwo(p->height),
                                                        plat::FMT_A8R8G8B8, plat::POOL_DEFAULT, &s)
                       : plat::GFXERR_NOTAVAILABLE;
    if (plat::Gfx_Failed(r) || !s) {
        Bitmap_Free(image);
        std::snprintf(text, sizeof text, "CreateMousePointer: CreateOffscreenPlain ERROR() %d", static_cast<int>(r));
        FatalError(text);
    }
    plat::LockedRect lr;
    if (!plat::Gfx_Failed(s->LockRect(&lr, nullptr, 0))) {
        auto* bytes = static_cast<uint8_t*>(lr.bits);
        for (int y = 0; y < s->height(); ++y) std::memset(bytes + y * lr.pitch, 0, static_cast<size_t>(s->width()) * 4);
        for (int y = 0; y < p->height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bytes + y * lr.pitch);
            for (int x = 0; x < p->width; ++x) row[x] = PixelTo8888(image->pixels[y * image->width + x]);
        }
        s->UnlockRect();
    }
    Bitmap_Free(image);
    p->surfaces[frame] = s;
}

}  // namespace

int32_t Pointer_PowerOfTwo(int32_t v) {
    int32_t p = 4;
    while (p < v) p <<= 1;
    return p;
}

MousePointer* CreateMousePointer(const char* file) {
    auto* p = static_cast<MousePointer*>(std::calloc(1, sizeof(MousePointer)));
    char path[160];
    std::snprintf(path, sizeof path, "INTERFACE/MPOINTERS/%s", file);
    FILE* f = plat::OpenFile(path, "r");
    if (!f) {
        std::free(p);
        return nullptr;
    }
    char base[kPointerBaseBytes] = {};
    int32_t values[kPointerLines - 1] = {};
    char line[128];
    for (int i = 0; i < kPointerLines && std::fgets(line, sizeof line, f); ++i) {
        if (i == 0)
            std::sscanf(line, "%63s", base);
        else
            values[i - 1] = std::atoi(line);
    }
    std::fclose(f);
    p->hotX = values[0];
    p->hotY = values[1];
    p->frames = std::clamp(values[2], 0, kPointerMaxFrames);
    p->width = std::clamp(values[3], 0, kPointerMaxSide);
    p->height = std::clamp(values[4], 0, kPointerMaxSide);
    // The click frames start at the loop length, so it must name a frame of the pointer.
    p->loopLength = std::clamp(values[5], 1, std::max(1, p->frames));
    p->frameMs = values[6];
    if (p->hotX < 0 || p->hotX > p->width) p->hotX = 0;
    if (p->hotY < 0 || p->hotY > p->height) p->hotY = 0;
    for (int n = 0; n < p->frames; ++n) LoadFrame(p, base, n);
    return p;
}

void MousePointer_Free(MousePointer* pointer) {
    if (!pointer) return;
    for (int n = 0; n < kPointerMaxFrames; ++n)
        if (pointer->surfaces[n]) pointer->surfaces[n]->Release();
    std::free(pointer);
}

void LoadPointers() {
    if (!gD3DActive) return;
    for (int n = 0; n < kMousePointerCount; ++n)
        if (!gMousePointers[n]) gMousePointers[n] = CreateMousePointer(kPointerFiles[n]);
}

void FreePointers() {
    Cursor_Clear();
    DebugLog("FreePointers(): FREE MOUSE POINTERS");
    for (MousePointer*& p : gMousePointers) {
        MousePointer_Free(p);
        p = nullptr;
    }
}

void Cursor_Set(int pointer) {
    if (pointer < 0 || pointer >= kMousePointerCount) return;
    Cursor_SetPointer(gMousePointers[pointer]);
}

void Cursor_SetPointer(MousePointer* pointer) {
    if (!pointer || pointer == gCursor.pointer) return;
    gCursor.pointer = pointer;
    gCursor.frame = 0;
    gCursor.frameStart = plat::GetFrameClockMs();
    HandFrameToDevice();
    ShowSystemPointerUnlessDrawn();
}

void Cursor_Clear() {
    gCursor.pointer = nullptr;
    gCursor.frame = 0;
    ShowSystemPointerUnlessDrawn();
}

void Cursor_ClickFrame() {
    MousePointer* p = gCursor.pointer;
    if (!p || p->loopLength >= p->frames) return;
    gCursor.frame = p->loopLength;
    gCursor.frameStart = plat::GetFrameClockMs();
    HandFrameToDevice();
}

void Cursor_Animate() {
    DI_ReadMouse();
    gMouse.rawX = gMouseDelta[0];
    gMouse.rawY = gMouseDelta[1];
    gMouse.dx += gMouse.rawX;
    gMouse.dy += gMouse.rawY;
    MousePointer* p = gCursor.pointer;
    if (!p || !gCursor.shown) return;
    if (p->frames <= 1) {
        gCursor.frame = 0;
        return;
    }
    uint32_t now = plat::GetFrameClockMs();
    if (static_cast<int64_t>(now - gCursor.frameStart) <= p->frameMs) return;
    if (gCursor.frame < p->loopLength)
        gCursor.frame = (gCursor.frame + 1) % p->loopLength;
    else
        gCursor.frame = (gCursor.frame + 1) % p->frames;
    gCursor.frameStart += static_cast<uint32_t>(p->frameMs);
    HandFrameToDevice();
}

void Cursor_SetPosition(int x, int y, bool move) {
    if (!gFullScreen && !move) {
        gMouse.dx += x - gMouse.x;
        gMouse.dy += y - gMouse.y;
    }
    gMouse.x = std::clamp(x, 0, std::max(0, gScreenWidth - 1));
    gMouse.y = std::clamp(y, 0, std::max(0, gScreenHeight - 1));
    // The device cursor stands in for the system's hardware cursor, which follows the
    // pointer by itself: a reported pointer move places it too, not only a move of ours.
    if (plat::GfxDevice* d = Card_Device()) d->SetCursorPosition(gMouse.x, gMouse.y, 0);
    // A move of ours places the pointer the system layer keeps, so later motion goes on from here.
    if (move) plat::Mouse_MovePointer(gMouse.x, gMouse.y);
}

void Cursor_Show(int on) {
    int shown = on ? 1 : 0;
    if (shown == gCursor.shown) return;
    gCursor.shown = shown;
    if (plat::GfxDevice* d = Card_Device()) d->ShowCursor(shown != 0);
    ShowSystemPointerUnlessDrawn();
}

void Cursor_Hide() {
    // The system pointer is hidden while the game draws its own (and while the mouse is held);
    // the device cursor keeps its stored state.
    ShowSystemPointerUnlessDrawn();
    if (plat::GfxDevice* d = Card_Device()) d->ShowCursor(gCursor.shown != 0);
}

// While the game has the focus it holds the mouse: the system layer reads relative motion and
// keeps the game's pointer inside the window; losing the focus lets it go.
void Cursor_Clip(bool on) {
    if (on && (gHWnd == 0 || gScreenWidth <= 0)) return;
    s_clipOn = on;
    ApplyHold();
}

void Cursor_SetMenuMode(bool menu) {
    if (menu == s_menuMode) return;
    s_menuMode = menu;
    ApplyHold();
}

void SetupMouseTimer() { Cursor_SetPosition(gScreenWidth / 2, gScreenHeight / 2, true); }

// The 3D device draws the cursor with every presented frame, so no timer runs.
void KillMouseTimer() { DebugLog("KillMouseTimer(): Begin"); }
