// What the object code reads of a creature row: whether it is in use, its name, and where
// its body stands.
#pragma once

// True when the creature row (0..239) is in use.
bool CreatureRow_InUse(int row);
// The player character's name for rows 0..7, else the monster record's name; null when the
// row has no monster record.
const char* CreatureRow_Name(int row);
// The body's model placement: position and angles of the row, with a player character's
// model offsets and the row's model height offset added.
void CreatureRow_ModelPlacement(int row, float* position, float* angles);
// The row's position.
void CreatureRow_Position(int row, float* position);
