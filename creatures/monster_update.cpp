// Least form until the creature update is built: the calls are noted; a creature's body
// model is placed at its object with the row's angles and its controls kept up.
#include "creatures/monster_update.h"

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/service_calls.h"

void UpdateMonsters() { ServiceCall_Note("UpdateMonsters()"); }
void SyncMonsterObject(int row) {
    ServiceCall_Note("SyncMonsterObject(%d)", row);
    if (row < 0 || row >= MAX_MONSTER || !Monster[row].obj || !Monster[row].obj->model) return;
    ZEMModel* model = Monster[row].obj->model;
    SetZEMModelPlacement(model, Monster[row].obj->base, Monster[row].angles);
    UpdateZEMModelControls(model);
}
