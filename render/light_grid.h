// The light-list grid: lights registered by world cell and gathered around a point.
#pragma once

// Fills the frame's active light list with the lights that reach the sphere (p, r).
void GatherLightsAtPoint(const float* point, float radius, float radius2, int flag);
