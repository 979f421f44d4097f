// Riders follow their mount: the mover moves the mount, and the mount carries its riders.
#include <cstring>

#include "characters/mounts.h"
#include "creatures/monster_data.h"
#include "creatures/creature_lifecycle.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"

void MoveMountRiders(int row, int mountIndex) {
    if (mountIndex == -1 || !Monster_RowInTable(row)) return;
    if (mountIndex < 0 || mountIndex >= kMaxMounts) return;
    SyncMonsterObject(row);
    const MonsterData& mount = Monster[row];
    const MountRec& rec = gMounts[mountIndex];
    const int places = rec.places < kMountRiderPlaces ? rec.places : kMountRiderPlaces;
    for (int place = 0; place < places; ++place) {
        const int rider = rec.riders[place];
        if (rider == -1 || !Monster_RowInTable(rider) || rider == row) continue;
        MonsterData& r = Monster[rider];
        // Taken out of whatever cell it is listed in, so a rider whose row and object
        // disagree never stays linked twice.
        if (r.obj) OLIST_Unlink(r.obj);
        std::memcpy(r.position, mount.position, sizeof r.position);
        std::memcpy(r.angles, mount.angles, sizeof r.angles);
        std::memcpy(r.matrix, mount.matrix, sizeof r.matrix);
        if (!r.obj) continue;
        ADDOLIST(r.obj, r.position);
        GOBJ_SetPosition(r.obj, r.position);
    }
}
