// The per-frame input step every loop runs beside the mouse step.
#pragma once

// Reads the keyboard, runs the key bindings in `mode` (2 in menus, 0 in the level) and
// combines the movement inputs; in a level it runs the movement controller on the
// controlled body, and outside menus the zoom keys and the camera distance.
void Input_UpdateFrame(int mode);
