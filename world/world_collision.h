// Moving bodies through the world with collision.
#pragma once

struct WorldGrid;

// Moves a body from `from` towards `to` with collision against the level and writes the
// stopping point back into `to`. Returns hit flags (0 = no hit).
int MoveWithCollision(WorldGrid* world, const float* from, float* to, int flags, int mode, int probeSize);
