// Mouse fields, buttons and mouse look. Screens register the rectangles of the frame while
// drawing it; the next input step tests the cursor against them, reports the field under
// it and whether it was just clicked, and turns mouse movement into the look request.
#pragma once

#include <cstdint>

constexpr int kMouseFieldMax = 255;  // fields per frame; a frame keeps its first ones
constexpr int kMouseButtonSlots = 256;
constexpr int kMouseLookRing = 3;
constexpr int32_t kDoubleClickMs = 200;
constexpr int32_t kLongHoldMs = 150;

// Field rectangles in screen pixels, edges inclusive, numbered from 0 in registration order.
extern int16_t gMouseFieldX0[kMouseFieldMax], gMouseFieldY0[kMouseFieldMax];
extern int16_t gMouseFieldX1[kMouseFieldMax], gMouseFieldY1[kMouseFieldMax];
extern int32_t gMouseFieldCount;

struct MouseButtonSlot {
    int32_t id;
    int32_t x, y;
};
extern MouseButtonSlot gMouseButtonSlots[kMouseButtonSlots];

struct MouseCursorState {
    int32_t x, y;        // kept inside the screen
    int32_t dx, dy;      // movement accumulated since it was last taken
    int32_t rawX, rawY;  // the last movement read from the device
};
extern MouseCursorState gMouse;

// Bit 0 left pressed this frame, bit 1 right pressed this frame, bit 2 left down, bit 3 right down.
extern int32_t gMouseFlags;
extern int32_t gMouseFieldUnder;  // 1-based, 0 for none
extern int32_t gMouseHoldMs;      // left-hold timer; 0 unless the left button went down over no field
extern int32_t gMouseDoubleClickMs;
extern int32_t gMouseDoubleClick;
// The mouse-look states: the right-button look and the left-hold look (0 or 1).
extern int32_t gMouseLookRight;
extern int32_t gMouseLookLeftHold;
// The pointer's place when a look began with it free, and whether the running look saved one.
extern int32_t gMouseLookSavedX, gMouseLookSavedY;
extern bool gMouseLookSaved;
extern float gMouseLookX[kMouseLookRing], gMouseLookY[kMouseLookRing];
extern int32_t gMouseLookXIndex, gMouseLookYIndex;
// The look request of the frame in 1024ths of a turn: pitch change, heading change, 0.
extern float gMouseTurn[3];
// Set by loops that must not show the cursor.
extern int32_t gCursorHideRequest;
// The HUD's item-drag states, -1 while idle.
extern int32_t gHudDragState[2];

// Registers a field and returns its 0-based number. A frame's list keeps its first
// kMouseFieldMax fields: one more is dropped (-1), counted and logged once a run.
int MouseField_Add(int x0, int y0, int x1, int y1);
// Stores the button's id and position in slot `button` and registers (x, y, x + w, y + h).
// Returns button + 1; -1 with nothing stored when the field table is full.
int MouseButton_Add(int button, int id, int x, int y, int w, int h);
// Registers button `button` with `id` over the virtual 1280 x 1024 rectangle (x, y, w, h)
// mapped to the screen, as the list drawers of the pages do; returns button + 1. Registers
// nothing and returns -1 when `button` is -1 or the field table is full.
int MouseButton_AddVirtual(int button, int id, int x, int y, int w, int h);
// Registers button `button` with `id` as the plate of a box of the virtual 1280 x 1024 screen
// at (x, y), w x h pixels: the field covers exactly the pixels the box's image is drawn on (as
// MouseFields_CutVirtual takes them), not the one row and column more of a button. Returns
// button + 1; registers nothing and returns -1 when `button` is -1 or the field table is full.
int MouseButton_AddPlate(int button, int id, int x, int y, int w, int h);
// The same for a plate of screen pixels x0 to x1 and y0 to y1 (edges inclusive), for art
// whose pieces together make one rectangle.
int MouseButton_AddPlateAt(int button, int id, int x0, int y0, int x1, int y1);
// How many fields the frame's full list refused (0 while it held every one).
int MouseFields_Dropped();
// A box of the virtual screen at (x, y), w x h pixels, that takes every click on it: it is cut
// (MouseFields_CutVirtual) from the fields registered before `firstOwn`, and its plate with
// `id` is registered as button `nextField`, after the box's own fields. Returns the next
// field, `nextField` when the table is full, -1 for -1 (a box drawn only).
int MouseFields_TakeBox(int firstOwn, int nextField, int id, int x, int y, int w, int h);
// The 1-based number of the first field containing the point that no box cut from it there,
// 0 when none does.
int MouseField_Find(int x, int y);
// The layer of the screen the fields registered and the boxes cut from now on lie in: pages
// drawn later lie higher, and a page drawn once more on top of the others lies above them all
// though its fields came earlier. 0 after Mouse_ClearFields.
void MouseFields_SetLayer(int layer);
// A box drawn over fields 0 to count - 1 that is to take every click on it: the rectangle
// (screen pixels, edges inclusive) no longer holds those fields that lie at the box's layer
// or below it. Every part of a field outside the box keeps taking its clicks, and a field
// of a higher layer (its page is drawn over the box later) keeps them under the box too.
// A frame keeps its first kMouseFieldMax boxes; a box past them is dropped (logged once a run).
void MouseFields_Cut(int count, int x0, int y0, int x1, int y1);
// The same for the box a page draws at virtual (x, y), w x h pixels of the 1280 x 1024 screen,
// mapped to the screen as the page's image is. Nothing for `count` -1 (a page drawn only).
void MouseFields_CutVirtual(int count, int x, int y, int w, int h);
// Empties the frame's field list.
void Mouse_ClearFields();
// Registers a button of the virtual 1280 x 1024 screen as the next field, its slot being
// the field's number; returns the field's 1-based number.
int Mouse_AddField(int id, int x, int y, int width, int height);
// The id stored with the button registered as 1-based field `field` by Mouse_AddField.
int MouseButton_Id(int field);

// The per-frame mouse step (mode 2 in menus and modal screens, 0 in the level): 0 over no
// field, + field number when the left button was pressed over it this frame, - field
// number while the cursor only hovers it.
int Mouse_Update(int mode);
// Clears the flags and discards pending presses of the three buttons.
void Mouse_ResetButtons();
// Clears the look rings and drops the movement not yet taken: a look starts from rest, so
// the pointer's travel in a menu or during loading never turns the view.
void Mouse_ResetLook();
// Takes the accumulated movement.
void Mouse_TakeDelta(int32_t* dx, int32_t* dy);
