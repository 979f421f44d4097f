// The per-frame input step every loop runs beside the mouse step.
#pragma once

// Reads the keyboard, runs the key bindings in `mode` (2 in menus, 0 in the level) and
// combines the movement inputs.
void Input_UpdateFrame(int mode);
