// Navigation points of a BSP piece: the ".nvs" point graph, the ".l2n" leaf table and the
// navigation id lookup. Counts, links and leaf values are checked against the files.
#include "world/nav_points.h"

#include <cstdio>
#include <cstring>

#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "shell/str_helpers.h"
#include "world/bsp_local.h"
#include "world/world_collision.h"
#include "world/world_memory.h"

namespace {

// Loads a piece's navigation points, leaf table and id lookup, and answers id and line queries on
// them. The order in Nav_LoadPoints matters: the leaf values are checked against the point count
// that ReadNvs sets, and the lookup is built only after both files were read. The files count
// points from 0, while memory counts from 1 and keeps slot 0 to mean "none". If the leaf table
// fails, the points stay loaded but the lookup is not built.
bool ReadNvs(BSPMap* map, const char* name) {
    char path[BSP_NAME_BYTES];
    int32_t size = 0;
    uint8_t* data = BSP_ReadSideFile(name, ".nvs", &size, path);
    if (!data) return false;
    ByteReader r(data, static_cast<size_t>(size));
    r.i32();
    r.i32();
    int32_t n = r.i32();
    // The sum is done in 64 bits so that a huge count cannot wrap past the check. Three points
    // need 12 + 3 * 32 = 108 bytes.
    if (!r.ok() || n < 0 || n > MAX_NAV_POINTS ||
        static_cast<int64_t>(n) * NAV_RECORD_BYTES > static_cast<int64_t>(size) - NAV_HEADER_BYTES) {
        BSP_LogBadFile(path, "navigation point count", n);
        FreeBlock(data);
        return false;
    }
    map->navPoints = static_cast<NavPoint*>(Z4Calloc(n + 1, sizeof(NavPoint)));
    for (int k = 0; k < n; ++k) {
        NavPoint& p = map->navPoints[k + 1];
        float local[3];
        for (float& v : local) v = r.f32();
        p.sizeLimit = r.f32();
        bool ended = false;
        for (uint16_t& link : p.links) {
            uint16_t v = r.u16();
            // A missing link ends the list; links to records the file does not hold are dropped.
            if (v == 0xFFFF || v >= n) ended = true;
            // Once ended, the rest of the list is zeroed too, since the searches stop at the first
            // 0. With three points, file links 2, 5, 1 become 3, 0, 0.
            link = ended ? 0 : static_cast<uint16_t>(v + 1);
        }
        p.flags = r.u16();
        p.navId = r.u16();
        BSP_LocalToWorld(map, local, p.pos);
    }
    FreeBlock(data);
    // Counts slot 0 as well, so loops run from 1 to below this value, and a file with no points
    // gives 1.
    map->numNavPoints = n + 1;
    return true;
}

bool ReadL2n(BSPMap* map, const char* name) {
    char path[BSP_NAME_BYTES];
    int32_t size = 0;
    uint8_t* data = BSP_ReadSideFile(name, ".l2n", &size, path);
    if (!data) return false;
    if (static_cast<int64_t>(size) < static_cast<int64_t>(map->numLeafs) * 4) {
        BSP_LogBadFile(path, "short leaf table", size);
        FreeBlock(data);
        return false;
    }
    map->navLeafTable = static_cast<int32_t*>(Z4Calloc(map->numLeafs, sizeof(int32_t)));
    ByteReader r(data, static_cast<size_t>(size));
    for (int i = 0; i < map->numLeafs; ++i) {
        int32_t v = r.i32();
        // With three points in the file, a value of 2 becomes 3, while 3 or -1 becomes 0, no
        // point.
        map->navLeafTable[i] = (v >= 0 && v < map->numNavPoints - 1) ? v + 1 : 0;
    }
    FreeBlock(data);
    return true;
}

void BuildLookup(BSPMap* map) {
    if (map->numNavPoints == 0) return;
    std::memset(map->navLookup, 0, sizeof map->navLookup);
    for (int i = 1; i < map->numNavPoints; ++i) {
        int id = map->navPoints[i].navId;
        if (id >= MAX_NAV_LOOKUP) FatalError("ZORN4: Bsp NavID > MAX_NAV_LOOKUP");
        // A repeated id is reported but not fatal, and the later point replaces the earlier one.
        if (map->navLookup[id] >= 1) {
            char text[128];
            std::snprintf(text, sizeof text, "ZORN4: Bsp NavID# %d Index %d NOT UNIQUE!", id, i);
            ShowStatusMessage(text);
        }
        map->navLookup[id] = i;
    }
}

}  // namespace

void Nav_LoadPoints(BSPMap* map, const char* name) {
    if (!ReadNvs(map, name)) return;
    if (ReadL2n(map, name)) BuildLookup(map);
}

void Nav_FreePoints(BSPMap* map) {
    FreeBlockAndClear(map->navPoints);
    FreeBlockAndClear(map->navLeafTable);
    map->numNavPoints = 0;
    std::memset(map->navLookup, 0, sizeof map->navLookup);
    // Lets the planner log missing points once more for whatever is loaded next.
    map->navPlanNoPointsLogged = 0;
}

int GetNavPntIdx(const BSPMap* map, int navId) {
    if (navId < 0 || navId >= MAX_NAV_LOOKUP) {
        char text[96];
        std::snprintf(text, sizeof text, "ZORN4: GetNavPntIdx ID=%d Out Of Range", navId);
        FatalError(text);
    }
    return map->navLookup[navId];
}

bool BSP_ClearLine(const BSPMap* map, const float* a, const float* b) {
    if (!map) return true;
    float la[3], lb[3];
    BSP_WorldToLocal(map, a, la);
    BSP_WorldToLocal(map, b, lb);
    return !BSP_SegmentHit(map, la, lb, 0);
}
