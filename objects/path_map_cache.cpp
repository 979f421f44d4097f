// The prop path-map cache and its ".PTH" files.
#include "objects/path_map_cache.h"

#include <cstdio>

#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "platform/sys/files.h"
#include "render/height_grid.h"
#include "render/model_manager.h"
#include "shell/entry.h"
#include "shell/game_math.h"

// Entries 0 to gPathMapCacheCount - 1 are in use, filled in order without gaps, so a lookup scans
// only that part.
PathMapCacheRec gPathMapCache[MAX_PATHMAPCACHERECS];
int32_t gPathMapCacheCount;

namespace {

constexpr const char* kPathMapFolder = "PathMap";

// Props whose map is built over every part of the model and never kept in a file.
bool BuiltOverAllParts(int record) { return record == 282 || record == 283; }

// Without flag 0x200 the mode is 0, even for the four listed records; with it they get the
// narrower mode 2.
int MarginMode(int record, uint32_t flags) {
    if (!(flags & 0x200)) return 0;
    if (record == 114 || record == 204 || record == 450 || record == 462) return 2;
    return 1;
}

// Gives the index rather than the map, so that a cached key whose map is null can be told from a
// key that is absent (-1).
int FindEntry(int model, int heading, int scale100) {
    for (int i = 0; i < gPathMapCacheCount; ++i) {
        const PathMapCacheRec& e = gPathMapCache[i];
        if (e.model == model && e.heading == heading && e.scale == scale100) return i;
    }
    return -1;
}

void PlaceModel(GOBJ* prop) {
    if (prop->model) SetZEMModelPlacement(prop->model, prop->base, prop->angles);
}

}  // namespace

// Model 12, heading 256 and scale 1.5 give "PathMap/M00012Y0256S000150.PTH".
void PathMap_FileName(int model, int heading, int scale100, char* out, int size) {
    std::snprintf(out, static_cast<size_t>(size), "%s/M%05dY%04dS%06d.PTH", kPathMapFolder, model, heading, scale100);
}

// Null means either that the key is absent or that its build gave no map.
ModelHeightGrid* PathMapCache_Find(int model, int heading, int scale100) {
    const int i = FindEntry(model, heading, scale100);
    return i >= 0 ? gPathMapCache[i].map : nullptr;
}

ModelHeightGrid* LoadPathMapFor(GOBJ* prop, int recordNumber, int propModel, uint32_t recordFlags, float scale) {
    // The fraction of the heading is dropped, so props at 256.2 and 256.9 share one map.
    const int heading = static_cast<int>(AngleNormalize(prop->angles[1]));
    const int scale100 = static_cast<int>(scale * 100.0f);
    // The map is built at the key's scale, not the caller's: 1.257 becomes key 125 and scale 1.25,
    // which holds for every prop sharing the entry.
    const float mapScale = static_cast<float>(scale100) * 0.01f;
    // An entry whose build gave no map is a hit too, so a prop without a model never fills
    // the cache with copies of its key.
    const int hit = FindEntry(propModel, heading, scale100);
    if (hit >= 0) return gPathMapCache[hit].map;
    // Tested after the lookup, so keys already cached still work when the table is full.
    if (gPathMapCacheCount >= MAX_PATHMAPCACHERECS) FatalError("MAX_PATHMAPCACHERECS EXCEEDED!");
    // The entry is claimed before the map exists. If loading and building both fail, it keeps a
    // null map and is not tried again until the cache is cleared.
    PathMapCacheRec& e = gPathMapCache[gPathMapCacheCount++];
    e.model = propModel;
    e.heading = heading;
    e.scale = scale100;
    e.map = nullptr;
    // These maps also skip the margin marking.
    if (BuiltOverAllParts(recordNumber)) {
        PlaceModel(prop);
        e.map = prop->model ? ModelHeightGrid_BuildAll(prop->model, mapScale) : nullptr;
        return e.map;
    }
    char path[64];
    PathMap_FileName(propModel, heading, scale100, path, sizeof path);
    if (prop->model) e.map = ModelHeightGrid_Load(path, prop, prop->model, mapScale);
    if (!e.map && prop->model) {
        PlaceModel(prop);
        e.map = ModelHeightGrid_Build(prop->model, mapScale);
        if (e.map) {
            // Margins go in before the write, so a map loaded from its file is not marked again.
            PathMap_MarkMargins(e.map, MarginMode(recordNumber, recordFlags));
            plat::CreateFolder(kPathMapFolder);
            ModelHeightGrid_Write(path, e.map, prop);
        }
    }
    return e.map;
}

ModelHeightGrid* LoadPathMap(GOBJ* prop, int propRecord, float scale) {
    if (propRecord < 0 || propRecord >= MAX_PROPS || !gPropRec[propRecord]) return nullptr;
    const PropRecord& rec = *gPropRec[propRecord];
    return LoadPathMapFor(prop, propRecord, rec.model, rec.flags, scale);
}

void PathMap_MarkMargins(ModelHeightGrid* map, int mode) {
    if (!map) return;
    // Blocked cells must all be 1 before the spread, which starts only from 1 and writes 2; new
    // margin cells therefore never spread further.
    for (int x = 0; x < map->countX; ++x)
        for (int z = 0; z < map->countZ; ++z)
            if (map->blocked[x][z]) map->blocked[x][z] = 1;
    if (mode != 1 && mode != 2) return;
    // Columns (z) outside, rows (x) inside; only cells that were blocked spread.
    for (int z = 0; z < map->countZ; ++z)
        for (int x = 0; x < map->countX; ++x) {
            if (map->blocked[x][z] != 1) continue;
            // A lone blocked cell at row 5, column 5 marks eight cells in mode 1 (rows 4 to 6) and
            // five in mode 2 (rows 4 and 5).
            const int lastRow = mode == 1 ? x + 1 : x;
            for (int r = x - 1; r <= lastRow; ++r)
                for (int c = z - 1; c <= z + 1; ++c)
                    if (r >= 0 && r < map->countX && c >= 0 && c < map->countZ && map->blocked[r][c] == 0)
                        map->blocked[r][c] = 2;
        }
}

void ClearPathMapCache() {
    for (PathMapCacheRec& e : gPathMapCache) e = PathMapCacheRec{-1, 0, 0, nullptr};
    gPathMapCacheCount = 0;
}

void FreePathMaps() {
    // Must come before the clear, which zeroes the count this loop runs on. Map pointers handed
    // out earlier are invalid afterwards.
    for (int i = 0; i < gPathMapCacheCount; ++i) ModelHeightGrid_Free(gPathMapCache[i].map);
    ClearPathMapCache();
}
