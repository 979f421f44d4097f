#include "objects/creature_attach_points.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"

int GetCreatureBoneTransform(int row, int code, float* position, float* matrix) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return -1;
    GOBJ* body = Monster[row].obj;
    if (!body || !body->model) return -1;
    const bool bone = (code & ATTACH_BONE) != 0;
    const int point = code & 0xFFFF;
    if (!bone && (point < 0 || point >= kAttachPointNames)) return -1;
    PlaceObjectModel(body);
    std::memcpy(position, Monster[row].position, 3 * sizeof(float));
    std::memcpy(matrix, body->matrix, 9 * sizeof(float));
    if (bone)
        GetZEMModelBonePosition(body->model, point, position, matrix);
    else
        GetZEMModelBonePositionByName(body->model, gAttachPointNames[point], position, matrix);
    return 0;
}
