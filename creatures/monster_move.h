// One movement step of a creature body with collision.
#pragma once

// Turns the body by `turn` (pitch change, heading change, roll change; 1024ths of a turn)
// and moves it by `move` (sideways, vertical, forward) in its own frame, with collision
// against the world. Counts the controller's dash timers down and reports the motion to it.
// Returns the distance moved.
float MoveMonsterStep(int row, const float* turn, const float* move);
