// Moving bodies and tracing segments through the world with collision.
#pragma once

struct WorldGrid;
struct CardView;

// Moves a body from `from` towards `to` with collision against the level and writes the
// stopping point back into `to`. Returns hit flags (0 = no hit).
int MoveWithCollision(WorldGrid* world, const float* from, float* to, int flags, int mode, int probeSize);
// Traces from -> to against the brush models of the piece that holds `from`; on a hit writes
// the stop point into `to` and returns nonzero.
int BSP_ClipMoveModels(WorldGrid* world, const float* from, float* to, int flags, int unused);
// Traces a segment through the world, writes the hit point into `to` and returns hit flags
// (bit 4 set on a hit).
int TraceWorld(WorldGrid* world, const float* from, float* to, int flags, int unused, int mode);
// The world point under screen pixel (x, y) of the view.
void PickWorldPoint(const CardView* view, int x, int y, float* out);
