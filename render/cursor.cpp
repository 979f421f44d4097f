// The cursor: what the card layer calls of it (pointer images come with the pointer
// files).
#include "render/cursor.h"

#include "render/card_device.h"
#include "render/screen.h"

void SetupMouseTimer() { Cursor_SetPosition(gScreenWidth / 2, gScreenHeight / 2, true); }
void KillMouseTimer() {}

void Cursor_Hide() {
    if (plat::GfxDevice* d = Card_Device()) d->ShowCursor(false);
}

void Cursor_Show(int on) {
    if (plat::GfxDevice* d = Card_Device()) d->ShowCursor(on != 0);
}

void Cursor_Clip(bool) {}

void Cursor_SetPosition(int x, int y, bool hardwareMove) {
    if (!hardwareMove) return;
    if (plat::GfxDevice* d = Card_Device()) d->SetCursorPosition(x, y, 0);
}

void Cursor_Animate() {}
void LoadPointers() {}
void FreePointers() {}
