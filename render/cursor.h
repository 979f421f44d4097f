// The cursor: the device cursor fed from animated pointer files, its position and
// visibility, and the pointers' life around device resets.
#pragma once

#include <cstdint>

namespace plat {
class GfxSurface;
}

constexpr int MPNTR_WAIT = 0;  // the wait pointer ("MP_WAIT.PTR")
constexpr int MPNTR_PNTR = 1;  // the normal pointer ("MP_POINT.PTR")
constexpr int kMousePointerCount = 2;
constexpr int kPointerMaxFrames = 48;
constexpr int kPointerMaxSide = 32;
constexpr uint32_t kPointerKeyColour = 0x00FF00;

// One animated pointer. Frames 0 .. loopLength - 1 are the idle loop; a left click jumps to
// frame loopLength and plays the rest once.
struct MousePointer {
    int32_t hotX, hotY;
    int32_t frames;
    int32_t loopLength;
    int32_t width, height;
    int32_t frameMs;
    plat::GfxSurface* surfaces[kPointerMaxFrames];  // A8R8G8B8, power-of-two sides
};

struct CursorState {
    MousePointer* pointer;  // null: no pointer
    int32_t frame;
    uint32_t frameStart;  // frame clock ms when the frame began
    int32_t shown;        // the device cursor's stored visibility
};
extern CursorState gCursor;
extern MousePointer* gMousePointers[kMousePointerCount];

// The smallest power of two not below `v`, at least 4.
int32_t Pointer_PowerOfTwo(int32_t v);
// Loads "INTERFACE/MPOINTERS/<file>" and its frames; null when the pointer file is missing.
MousePointer* CreateMousePointer(const char* file);
void MousePointer_Free(MousePointer* pointer);
// Create and free the two pointers (default-pool surfaces, freed around a reset).
void LoadPointers();
void FreePointers();

// Makes pointer number `pointer` (MPNTR_WAIT, MPNTR_PNTR) the cursor; a missing pointer
// is skipped.
void Cursor_Set(int pointer);
void Cursor_SetPointer(MousePointer* pointer);
void Cursor_Clear();
// A left click: the current pointer jumps to its click frames.
void Cursor_ClickFrame();
// Once per presented frame: reads the mouse and advances the pointer's animation.
void Cursor_Animate();
void Cursor_SetPosition(int x, int y, bool move);
void Cursor_Show(int on);
void Cursor_Hide();
// On: the game holds the mouse (relative motion, its pointer kept inside the window); off
// lets it go.
void Cursor_Clip(bool on);
// The mouse step of each frame says whether it runs a menu (mode 2) or the level: in the
// windowed mode the menus let the mouse go, so the pointer can leave the window.
void Cursor_SetMenuMode(bool menu);
void SetupMouseTimer();
void KillMouseTimer();
