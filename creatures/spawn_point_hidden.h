// Whether a point is hidden from the creatures, for the spawning and hidden-point searches.
#pragma once

struct BSPMap;

// 1 when no active creature (row in use, life state below 3) has its body within 28,672
// units of the point with a clear line of sight to it inside the map; without a map nobody
// is counted as seeing the point.
int CheckSpawnPointHidden(BSPMap* map, const float* point);
