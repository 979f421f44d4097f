// Path maps of large props: the floor grid of a prop's placed model, shared through a cache of
// 128 entries by every prop with the same model, heading and scale, and kept in ".PTH" files
// under "PathMap/" so that each key is built once per installation.
#pragma once

#include <cstdint>

struct GOBJ;
struct ModelHeightGrid;

constexpr int MAX_PATHMAPCACHERECS = 128;  // keys cached per spoke

struct PathMapCacheRec {
    int32_t model;         // prop model number, -1 when the entry is empty
    int32_t heading;       // 0..1023
    int32_t scale;         // scale x 100
    ModelHeightGrid* map;  // owned by the cache
};

extern PathMapCacheRec gPathMapCache[MAX_PATHMAPCACHERECS];
extern int32_t gPathMapCacheCount;

// The path map of a prop of record `propRecord` (model, flags) at `scale`; null for a record
// that is not loaded.
ModelHeightGrid* LoadPathMap(GOBJ* prop, int propRecord, float scale);
// The path map of a prop from the cache, its file or newly built (and then written). The
// key values come from the prop's record: its record number, model number and flags (0x200
// adds a margin). A full cache is fatal. The map may be null for a prop without a model.
ModelHeightGrid* LoadPathMapFor(GOBJ* prop, int recordNumber, int propModel, uint32_t recordFlags, float scale);
// The map cached for the key, or null.
ModelHeightGrid* PathMapCache_Find(int model, int heading, int scale100);
// Every nonzero cell becomes 1; mode 1 marks the free cells round a blocked cell 2, mode 2
// only those of its own row and the row before it.
void PathMap_MarkMargins(ModelHeightGrid* map, int mode);
// Forgets every entry without freeing (level start).
void ClearPathMapCache();
// Frees every cached map, then forgets the entries (segment load and unload).
void FreePathMaps();
// "PathMap/M%05dY%04dS%06d.PTH" into `out` (at least 40 bytes).
void PathMap_FileName(int model, int heading, int scale100, char* out, int size);
