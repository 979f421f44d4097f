// Segment traces through the spoke's world (BSP legs inside pieces, terrain legs outdoors),
// and the floor and liquid queries of a point.
#pragma once

#include <cstdint>

struct WorldGrid;

// Bits of the traces' result word.
constexpr int TRACE_IN_PIECE = 0x1;        // a BSP piece took part
constexpr int TRACE_CROSSING = 0x2;        // crossed between a piece and the terrain (outdoor piece for the twins)
constexpr int TRACE_STOPPED = 0x4;         // the trace was stopped
constexpr int TRACE_VERTICAL_PLANE = 0x8;  // the BSP trace stopped at a vertical plane
using TraceHitFlags = int32_t;

// All four: the end point is the wanted end on entry and the stop point on return; box slides
// a box through the BSP leg, hull is handed to the BSP trace; the fifth argument is ignored.
TraceHitFlags TraceWorld(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull);
TraceHitFlags TraceWorldPick(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull);
TraceHitFlags TraceWorldParticle(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull);
TraceHitFlags TraceWorldEffect(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull);

// 1 when the point lies in a liquid.
int PointInLiquid(const float* point);
// 0 dry, 1 water, 2 the second liquid (with its surface height in `height`; left as it was
// when dry).
int GetLiquidAtPoint(const float* point, float* height);
