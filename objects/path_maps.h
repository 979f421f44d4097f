// Path maps of props that ask for one. Least form until the prop path-map cache lands: the
// call is noted and no map is made.
#pragma once

struct GOBJ;
struct ModelHeightGrid;

// The path map for the prop's model, heading and scale.
ModelHeightGrid* LoadPathMap(GOBJ* obj, int propRecord, float scale);
