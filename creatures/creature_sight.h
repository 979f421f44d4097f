// Line of sight between creatures, and from a creature to an object, over the terrain and
// through the brush models of the BSP pieces.
#pragma once

struct GOBJ;

// 1 when `viewer` sees `target` (centre to centre, then eye to eye); 0 otherwise.
int CanMonsterSee(int viewer, int target);
// 1 when `viewer` sees the object (centre to centre, then top to top); 0 for no object.
int CanMonsterSeeObject(int viewer, const GOBJ* object);
