// Least form until the creature update is built: the calls are noted; a creature's body is
// relinked where it stands (tile or leaf lists, model placement) and its controls kept up.
#include "creatures/monster_update.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/service_calls.h"
#include "world/bsp.h"

void UpdateMonsters() { ServiceCall_Note("UpdateMonsters()"); }
void SyncMonsterObject(int row) {
    ServiceCall_Note("SyncMonsterObject(%d)", row);
    if (!Monster_RowInTable(row) || !Monster[row].obj) return;
    GOBJ* obj = Monster[row].obj;
    std::memcpy(obj->angles, Monster[row].angles, sizeof obj->angles);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    if (obj->model) UpdateZEMModelControls(obj->model);
}
