/*
 * Keeps the frame's list of clickable rectangles and turns mouse input into field hits, cursor
 * state and a view turn. Drawing code registers fields, and a box drawn over earlier ones is
 * recorded as a cut instead of changing their rectangles. Mouse_Update then looks up the pointer
 * in that list, runs the press, hold and double-click timers, settles the look states and finally
 * works out the turn from the movement taken. Registration order matters: the lookup returns the
 * first match, and a cut reaches just the fields registered before it. Mouse_ClearFields starts a
 * new list.
 */
#include "render/mouse_fields.h"

#include <algorithm>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/cursor.h"
#include "render/virtual_screen.h"
#include "shell/config.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/input_devices.h"
#include "shell/player_input.h"

int16_t gMouseFieldX0[kMouseFieldMax], gMouseFieldY0[kMouseFieldMax];
int16_t gMouseFieldX1[kMouseFieldMax], gMouseFieldY1[kMouseFieldMax];
int32_t gMouseFieldCount = 0;
MouseButtonSlot gMouseButtonSlots[kMouseButtonSlots];
MouseCursorState gMouse;

int32_t gMouseFlags = 0;
int32_t gMouseFieldUnder = 0;
int32_t gMouseHoldMs = 0;
int32_t gMouseDoubleClickMs = 0;
int32_t gMouseDoubleClick = 0;
int32_t gMouseLookRight = 0;
int32_t gMouseLookLeftHold = 0;
int32_t gMouseLookSavedX = 0, gMouseLookSavedY = 0;
bool gMouseLookSaved = false;
float gMouseLookX[kMouseLookRing], gMouseLookY[kMouseLookRing];
int32_t gMouseLookXIndex = 0, gMouseLookYIndex = 0;
float gMouseTurn[3];
int32_t gCursorHideRequest = 0;
int32_t gHudDragState[2] = {-1, -1};

namespace {

// The boxes cut this frame: each takes its rectangle out of the fields registered before it
// (0 to count - 1) that lie at its layer or below.
struct MouseCut {
    int16_t x0, y0, x1, y1;
    int32_t count;
    int32_t layer;
};
MouseCut gMouseCuts[kMouseFieldMax];
int32_t gMouseCutCount = 0;
// The layer in force when each field was registered, indexed like the rectangle arrays.
int32_t gMouseFieldLayer[kMouseFieldMax];
// Stamped on fields and cuts as they are added; it stays in force until it is set again or
// Mouse_ClearFields returns it to 0.
int32_t gMouseLayer = 0;
bool gMouseCutsOverflowTold = false;  // the full cut table is logged once a run
int32_t gMouseFieldsDropped = 0;       // the fields the frame's full list refused
bool gMouseFieldsOverflowTold = false;  // the full field table is logged once a run

// True when the frame's list holds kMouseFieldMax fields: the one asked for is dropped. A
// frame of more fields than the table holds keeps its first ones: what is registered later
// (the last pages' fields and plates) answers no click, and the game goes on.
bool FieldTableFull() {
    if (gMouseFieldCount < kMouseFieldMax) return false;
    ++gMouseFieldsDropped;
    if (!gMouseFieldsOverflowTold) DebugLog("ZEM: MAX_MOUSEFIELDS EXCEEDED: THE FRAME KEEPS ITS FIRST %d", kMouseFieldMax);
    gMouseFieldsOverflowTold = true;
    return true;
}

// A cut with count 3 at layer 1 takes its box from field 2 at layer 0, but not from field 3
// (registered later) nor from field 1 at layer 2 (drawn higher).
bool CutAt(int field, int x, int y) {
    for (int c = 0; c < gMouseCutCount; ++c) {
        const MouseCut& cut = gMouseCuts[c];
        if (field < cut.count && gMouseFieldLayer[field] <= cut.layer && cut.x0 <= x && x <= cut.x1 && cut.y0 <= y &&
            y <= cut.y1)
            return true;
    }
    return false;
}

}  // namespace

int MouseField_Add(int x0, int y0, int x1, int y1) {
    if (FieldTableFull()) return -1;
    int n = gMouseFieldCount++;
    // Cuts name fields by number, so one left from an older list would punch holes in unrelated
    // new fields. Doing it on the first field covers a list restarted by zeroing the count alone.
    if (n == 0) gMouseCutCount = gMouseFieldsDropped = 0;  // a new list: the cuts of the last one are gone
    gMouseFieldLayer[n] = gMouseLayer;
    gMouseFieldX0[n] = static_cast<int16_t>(x0);
    gMouseFieldY0[n] = static_cast<int16_t>(y0);
    gMouseFieldX1[n] = static_cast<int16_t>(x1);
    gMouseFieldY1[n] = static_cast<int16_t>(y1);
    return n;
}

int MouseButton_Add(int button, int id, int x, int y, int w, int h) {
    if (button < 0 || button >= kMouseButtonSlots) {
        // A slot number out of range is fatal here, while the virtual and plate versions test it
        // first and return -1.
        FatalError("ZEM: MAXIMUM MOUSE BUTTON FIELDS EXCEEDED");
    }
    // Tested before the slot is written, so a refused button leaves the slot's earlier id in
    // place. The same test inside MouseField_Add then passes, as nothing is added in between.
    if (FieldTableFull()) return -1;
    gMouseButtonSlots[button] = {id, x, y};
    // The far edges are inclusive: x 10 and w 20 cover columns 10 to 30, which is 21 of them.
    MouseField_Add(x, y, x + w, y + h);
    return button + 1;
}

int MouseButton_AddVirtual(int button, int id, int x, int y, int w, int h) {
    if (button < 0 || button >= kMouseButtonSlots) return -1;
    return MouseButton_Add(button, id, GUI_ScaleX(x), GUI_ScaleY(y), GUI_ScaleW(w), GUI_ScaleY(h));
}

int MouseButton_AddPlate(int button, int id, int x, int y, int w, int h) {
    const int x0 = GUI_ScaleX(x), y0 = GUI_ScaleY(y);
    // The - 1 keeps the plate to the image: x0 10 with a scaled width of 20 covers columns 10 to
    // 29.
    return MouseButton_AddPlateAt(button, id, x0, y0, x0 + GUI_ScaleW(w) - 1, y0 + GUI_ScaleY(h) - 1);
}

int MouseButton_AddPlateAt(int button, int id, int x0, int y0, int x1, int y1) {
    // The table test comes last, so a button number out of range does not count as a dropped
    // field.
    if (button < 0 || button >= kMouseButtonSlots || FieldTableFull()) return -1;
    gMouseButtonSlots[button] = {id, x0, y0};
    MouseField_Add(x0, y0, x1, y1);
    return button + 1;
}

int MouseFields_Dropped() { return gMouseFieldsDropped; }

int MouseFields_TakeBox(int firstOwn, int nextField, int id, int x, int y, int w, int h) {
    if (nextField == -1) return -1;
    // Cutting before the plate is registered keeps the plate out of the cut even if firstOwn is
    // too large, since the count is clamped to the fields present.
    MouseFields_CutVirtual(firstOwn, x, y, w, h);
    const int next = MouseButton_AddPlate(nextField, id, x, y, w, h);
    return next == -1 ? nextField : next;
}

// Where fields overlap the lowest number wins, so a box's own fields, registered before its plate,
// answer ahead of it.
int MouseField_Find(int x, int y) {
    for (int n = 0; n < gMouseFieldCount; ++n)
        if (gMouseFieldX0[n] <= x && x <= gMouseFieldX1[n] && gMouseFieldY0[n] <= y && y <= gMouseFieldY1[n] &&
            !CutAt(n, x, y))
            return n + 1;
    return 0;
}

void MouseFields_SetLayer(int layer) { gMouseLayer = layer; }

void MouseFields_Cut(int count, int x0, int y0, int x1, int y1) {
    // Clamped so that the cut cannot reach fields registered after it.
    count = std::min(count, static_cast<int>(gMouseFieldCount));
    if (count <= 0 || x1 < x0 || y1 < y0) return;
    if (gMouseCutCount >= kMouseFieldMax) {
        // A frame of more boxes than the table holds keeps its first ones: the pages drawn
        // later lose their cut (the fields under them answer there), never the game.
        if (!gMouseCutsOverflowTold) DebugLog("ZEM: MAX_MOUSECUTS EXCEEDED: THE FRAME KEEPS ITS FIRST %d", kMouseFieldMax);
        gMouseCutsOverflowTold = true;
        return;
    }
    gMouseCuts[gMouseCutCount++] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                                    static_cast<int16_t>(y1), count, gMouseLayer};
}

void MouseFields_CutVirtual(int count, int x, int y, int w, int h) {
    const int x0 = GUI_ScaleX(x), y0 = GUI_ScaleY(y);
    MouseFields_Cut(count, x0, y0, x0 + GUI_ScaleW(w) - 1, y0 + GUI_ScaleY(h) - 1);
}

// The button slots keep their old ids; each is overwritten when its button is registered again.
void Mouse_ClearFields() {
    gMouseFieldCount = 0;
    gMouseCutCount = 0;
    gMouseFieldsDropped = 0;
    gMouseLayer = 0;
}

int Mouse_AddField(int id, int x, int y, int width, int height) {
    // The field count doubles as the slot number, so MouseButton_Id can use the number
    // MouseField_Find returns. With 255 fields present, slot 255 is still valid and the call ends
    // in -1 instead of the fatal error.
    return MouseButton_Add(gMouseFieldCount, id, GUI_ScaleX(x), GUI_ScaleY(y), GUI_ScaleW(width), GUI_ScaleY(height));
}

int MouseButton_Id(int field) {
    // A negative hover result from Mouse_Update gives 0 here; negate it first to get the id.
    if (field < 1 || field > kMouseButtonSlots) return 0;
    return gMouseButtonSlots[field - 1].id;
}

void Mouse_ResetLook() {
    std::fill(gMouseLookX, gMouseLookX + kMouseLookRing, 0.0f);
    std::fill(gMouseLookY, gMouseLookY + kMouseLookRing, 0.0f);
    gMouseLookXIndex = gMouseLookYIndex = 0;
    gMouse.dx = gMouse.dy = 0;
}

void Mouse_TakeDelta(int32_t* dx, int32_t* dy) {
    *dx = gMouse.dx;
    *dy = gMouse.dy;
    gMouse.dx = gMouse.dy = 0;
}

void Mouse_ResetButtons() {
    gMouseFlags = 0;
    // The results are ignored: reading a button is what discards its pending press.
    for (int n = 0; n < kMouseButtonCount; ++n) DI_MouseButton(n);
}

namespace {

void ClearTurn() { gMouseTurn[0] = gMouseTurn[1] = gMouseTurn[2] = 0.0f; }

// The new look states of a level frame, with the saved cursor position kept across looks.
// A look that began with the view holding the mouse saved no position: when it ends the
// pointer stays where it stands (a page that freed it has placed it).
void UpdateLook(bool overField, bool rightDown, bool longHold) {
    const bool wasLooking = gMouseLookRight || gMouseLookLeftHold;
    if (!wasLooking) gMouseLookSaved = false;
    int right = gMouseLookRight, left = gMouseLookLeftHold;
    // With gCombatMode 0 one of the two looks is on in each frame. Otherwise a field under the
    // pointer ends both, and a long left hold goes before the right button unless an item is being
    // dragged.
    if (gCombatMode == 0) {
        right = longHold ? 0 : 1;
        left = longHold ? 1 : 0;
    } else if (overField) {
        right = left = 0;
    } else {
        bool dragging = gHudDragState[0] != -1 || gHudDragState[1] != -1;
        left = longHold && !dragging ? 1 : 0;
        right = !left && rightDown ? 1 : 0;
    }
    if ((right != gMouseLookRight || left != gMouseLookLeftHold) && gCombatMode != 0) {
        if (!wasLooking) {
            gMouseLookSavedX = gMouse.x;
            gMouseLookSavedY = gMouse.y;
            // Saved as a free pointer starts to look, so the branch below can put it back when the
            // look changes or ends.
            gMouseLookSaved = true;
        } else if (gMouseLookSaved) {
            Cursor_SetPosition(gMouseLookSavedX, gMouseLookSavedY, true);
        }
    }
    gMouseLookRight = right;
    gMouseLookLeftHold = left;
}

void UpdateTurn() {
    int32_t dx = 0, dy = 0;
    Mouse_TakeDelta(&dx, &dy);
    if (gMouseInvertX) dx = -dx;
    if (gMouseInvertY) dy = -dy;
    // The movement is taken and then dropped while the pointer is free; left to accumulate, it
    // would jerk the view when a look starts.
    if (gCombatMode != 0 && !gMouseLookRight && !gMouseLookLeftHold) dx = dy = 0;
    // Older samples halve each frame and the new one replaces the oldest. One sample of 12
    // followed by rest gives turns of 4, 2, 1 and then 0.
    for (int i = 0; i < kMouseLookRing; ++i) {
        gMouseLookX[i] *= 0.5f;
        gMouseLookY[i] *= 0.5f;
    }
    gMouseLookX[gMouseLookXIndex] = static_cast<float>(dx) * gMouseSensitivityX;
    gMouseLookY[gMouseLookYIndex] = static_cast<float>(dy) * gMouseSensitivityY;
    gMouseLookXIndex = (gMouseLookXIndex + 1) % kMouseLookRing;
    gMouseLookYIndex = (gMouseLookYIndex + 1) % kMouseLookRing;
    float sx = 0.0f, sy = 0.0f;
    for (int i = 0; i < kMouseLookRing; ++i) {
        sx += gMouseLookX[i];
        sy += gMouseLookY[i];
    }
    gMouseTurn[0] = sy / 3.0f;
    gMouseTurn[1] = sx / 3.0f;
    gMouseTurn[2] = 0.0f;
    // A controlled body that holds the view turns nothing (the rings keep their samples).
    const int row = gControlPC;
    if (Monster_RowInTable(row) && Monster[row].inUse && Monster[row].obj &&
        (Monster[row].obj->flags2 & GOBJF2_VIEWHOLD))
        ClearTurn();
}

}  // namespace

int Mouse_Update(int mode) {
    Cursor_SetMenuMode(mode == 2);
    ClearTurn();
    int left = DI_MouseButton(0);
    int right = DI_MouseButton(1);
    DI_MouseButton(2);
    // Bit 0 marks a press since the last read; a nonzero value of either kind counts as down.
    bool leftPressed = (left & 1) != 0, leftDown = left != 0;
    bool rightPressed = (right & 1) != 0, rightDown = right != 0;

    int field = MouseField_Find(gMouse.x, gMouse.y);
    // Uses the look states of the previous frame: a running look passes over fields without
    // hitting them.
    if (gMouseLookRight || gMouseLookLeftHold) field = 0;
    gMouseDoubleClickMs = std::max(0, gMouseDoubleClickMs - gFrameMs);

    gMouseFlags = 0;
    bool longHold = false;
    if (leftPressed) {
        gMouseFlags |= 1;
        Cursor_ClickFrame();
        // Starts at 1 because 0 means no hold. With 50 ms frames it runs 1, 51, 101, 151, so the
        // third held frame after the press reaches kLongHoldMs.
        if (field == 0) gMouseHoldMs = 1;
        // A second press while time is left is a double click: 180 ms after the first, 20 of the
        // 200 remain. Zeroing the timer makes a third press count as a first one.
        if (gMouseDoubleClickMs > 0) {
            gMouseDoubleClick = 1;
            gMouseDoubleClickMs = 0;
        } else {
            gMouseDoubleClick = 0;
            gMouseDoubleClickMs = kDoubleClickMs;
        }
    } else if (leftDown) {
        if (gMouseHoldMs > 0) {
            gMouseHoldMs += gFrameMs;
            longHold = gMouseHoldMs >= kLongHoldMs;
        }
    } else {
        gMouseDoubleClick = 0;
        // A short click on no field becomes the action button on release; a hold of kLongHoldMs or
        // more was a look and triggers nothing.
        if (gMouseHoldMs > 0 && field == 0 && gMouseHoldMs < kLongHoldMs) gActionButton |= 1;
        gMouseHoldMs = 0;
    }
    if (leftDown) gMouseFlags |= 4;
    if (rightPressed) gMouseFlags |= 2;
    if (rightDown) gMouseFlags |= 8;

    if (mode == 2) {
        gMouseLookRight = gMouseLookLeftHold = 0;
        Cursor_Show(gCursorHideRequest ? 0 : 1);
        Mouse_ResetLook();
    } else {
        if (gCombatMode == 0) field = 0;
        // Must run before the cursor and turn steps below, which both read the new look states.
        UpdateLook(field != 0, rightDown, longHold);
        bool looking = gMouseLookRight || gMouseLookLeftHold;
        bool dragging = gHudDragState[0] != -1 || gHudDragState[1] != -1;
        bool show = !gCursorHideRequest && (!looking || field != 0) && !dragging && gMouseHoldMs == 0;
        Cursor_Show(show ? 1 : 0);
        UpdateTurn();
    }
    gMouseFieldUnder = field;
    if (field == 0) return 0;
    ClearTurn();
    gMouseLookLeftHold = 0;
    // Field numbers start at 1, so the sign can tell a left press from a hover. A right press also
    // returns the negative number and shows in gMouseFlags.
    return (gMouseFlags & 1) ? field : -field;
}
