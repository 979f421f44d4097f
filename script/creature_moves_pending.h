// Scripted creature moves the scene's areas and puzzles call, whose owner is the event
// creature-effects work (its pull step and its placement). Least forms until that work lands
// beside these callers: each notes its call and moves nothing. Both files go at that merge.
#pragma once

// Pulls the row toward `point` at `speed` units per second (turning toward the way it goes
// with `turn`, moved as pushed with `pushed`).
void MoveCreatureToward(int row, const float* point, float speed, int turn, int pushed);
// Puts the row at `point` with its body and links.
void Creature_PlaceAt(int row, const float* point);
