// Renderer services the shell calls whose full forms arrive with the text, GUI and
// mouse-field parts of the renderer: pointers, GUI pages and the frame's mouse fields.
#pragma once

#include <cstdint>

constexpr int MPNTR_WAIT = 0;  // the wait pointer ("MP_WAIT.PTR")
constexpr int MPNTR_PNTR = 1;  // the normal pointer ("MP_POINT.PTR")
// Makes pointer `pointer` the cursor.
void Cursor_Set(int pointer);

void VX5150_LoadGUIPage(int page);
void VX5150_ReleaseGUI(int page);

// Mouse fields and input of the frame: > 0 the id of a clicked field, < 0 -(index + 1) of
// the field under the pointer, 0 nothing.
int Mouse_Update(int context);
void Input_UpdateFrame(int context);
void Mouse_ClearFields();
// Registers a mouse field for this frame (virtual 1280 x 1024 coordinates).
void Mouse_AddField(int id, int x, int y, int width, int height);
// Registers a field of screen pixels (x1, y1 exclusive); returns its 0-based number.
int MouseField_Add(int x0, int y0, int x1, int y1);

// Typed characters: per virtual key the character without and with Shift (0 types nothing).
extern uint8_t gTypedChars[256][2];
// Clears the pressed-since-last-query state of the keys and drains the keyboard.
void Input_PollKeys();
// Discards pending mouse presses.
void Mouse_ResetButtons();
// The mouse-look states: the right-button look and the left-hold look (0 or 1).
extern int32_t gMouseLookRight;
extern int32_t gMouseLookLeftHold;
