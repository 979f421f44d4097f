// The frames of a modal screen that keeps the world running and drawn behind it: the
// begin that empties the input of the frame, one world frame with the HUD, and the end.
#pragma once

#include <cstdint>

// The creature update's AI mode word: 2 while a modal screen of single player draws the
// world (the monsters then stand still, see the monster update), else 0.
extern int32_t gModalFrameMode;
// The HUD redraw flag: while it is set, each world frame behind a modal screen fills the
// whole canvas with palette colour 116 first, and text-box frames leave their margins to
// that fill. Modal_Run clears it when a screen closes.
extern int32_t gHudRedrawFlag;
constexpr int kModalCanvasFillColour = 116;

// Empties the input a modal screen starts from: bit 1 (value 2) runs the idle service first,
// bit 0 (value 1) drops the mouse movement not yet taken. Clears the object-action request,
// the movement keys, the mouse buttons and fields, the page requests and the hover target.
void ModalFrame_Begin(int flags);
// One frame of the world behind a modal screen for party row `row`: the idle service, the
// movement and the world drawn, then the status frame, action bar, clock and dialog windows.
// With the HUD redraw flag set the canvas is filled with colour 116 before the HUD draws.
// In single player the AI mode word is 2 for the frame and restored after it. The caller
// draws its screen and ends the frame.
void ModalFrame_DrawWorld(int row);
// Ends and presents the frame; 1 when the level loop must stop (the screen then ends), else 0.
int ModalFrame_End();
