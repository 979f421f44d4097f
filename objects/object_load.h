// Segment object loading: world items and props built from their records, the object lists
// of the BSP pieces, and the reset and free of every world object of a segment.
#pragma once

// Builds a world item of item record `record` at world object index `index`. Flags: 0x1
// drop it to the floor, 0x2 do not mark it resting. An item record outside the item table
// is fatal; a model number beyond the model table creates nothing (warning). 0, or -1 when
// nothing was created.
int LoadItemObject(int index, int record, const float* base, const float* angles, int flags);
// Builds a prop of prop record `record` at `index`, dropped to the floor as its record asks
// when `drop` is set. 0, or -1 (nothing created) for a bad record or model number.
int LoadPropObject(int index, int record, const float* base, const float* angles, int drop);
// Reads "<name>.BOL", the object list of BSP piece `piece`, and creates its objects; a
// missing list is no error.
void LoadBspObjects(const char* name, int piece);
void ResetBspObjectInfo();
// Empties every world object table before a segment's objects are loaded.
void ResetTerrObjects();
// Frees every world object of the segment, its extension and the prop records.
void FreeTerrObjects();
