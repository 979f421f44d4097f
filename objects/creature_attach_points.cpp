/*
 * Turns a creature row into world points by posing its model and reading bones from it. The calls
 * share one path: check the row and its model, place and pose the body, write a fallback into the
 * outputs, then let the bone lookup overwrite it. Blade points build on the hand points and take
 * the line between the two hand bones as the blade's direction. The pose is refreshed on each
 * successful call, so a caller need not have drawn the creature first but pays for a new pose.
 */
#include "objects/creature_attach_points.h"

#include <cstring>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"
#include "shell/game_math.h"

// Indexed by an item's weaponGroup. Entry 0 repeats entry 1 and serves items that are not weapons
// or whose group lies outside the table.
const BladeSize gBladeSizes[kBladeSizes] = {{104, 748}, {104, 748}, {80, 960}, {80, 1200}, {104, 380}};

namespace {

// Places the body's model and samples its animations at the model clock, so that its bones
// stand where they are now even when the model has not been drawn since its clock moved.
void PlaceAndPose(GOBJ* body) {
    PlaceObjectModel(body);
    PoseZEMModel(body->model, false);
}

GOBJ* PosedBody(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return nullptr;
    GOBJ* body = Monster[row].obj;
    if (!body || !body->model) return nullptr;
    PlaceAndPose(body);
    return body;
}

// The two named bones of a hand; a model without them gives the body's centre for both.
int HandPoints(GOBJ* creature, const char* baseBone, const char* tipBone, float* base, float* tip) {
    if (!creature || !creature->model) return -1;
    PlaceAndPose(creature);
    float matrix[9];
    // Written before the lookups, so a bone that is not found leaves the centre in place. The
    // orientation the lookups also return is not used here.
    std::memcpy(base, creature->centre, 3 * sizeof(float));
    std::memcpy(tip, creature->centre, 3 * sizeof(float));
    GetZEMModelBonePositionByName(creature->model, baseBone, base, matrix);
    GetZEMModelBonePositionByName(creature->model, tipBone, tip, matrix);
    return 0;
}

int BladePoints(int row, int itemId, float offset, float* base, float* tip, bool left) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return -1;
    GOBJ* body = Monster[row].obj;
    if (!body || !body->model) return -1;
    float h0[3], h1[3];
    if (left)
        GetLeftHandPoints(body, h0, h1);
    else
        GetRightHandPoints(body, h0, h1);
    float d[3];
    Vec3_SubOut(h1, h0, d);
    // Both hand bones missing (or on one point): the blade stands straight up from the hand.
    if (Vec3_Length(d) <= 0.0f) d[0] = 0.0f, d[1] = 1.0f, d[2] = 0.0f;
    Vec3_Normalize(d);
    BladeSize size = gBladeSizes[0];
    if (Item_IdInTable(itemId)) {
        const ItemDef& def = Item_Def(itemId);
        if (def.itemClass == ITEMCLASS_WEAPON && def.weaponGroup > 0 && def.weaponGroup < kBladeSizes)
            size = gBladeSizes[def.weaponGroup];
    }
    for (int k = 0; k < 3; ++k) {
        // Distances run from the base bone h0; the second bone only gives the direction. With
        // group 2 {80, 960} and offset -60 the base lies 80 from h0 and the tip 80 + 900 = 980
        // from it.
        base[k] = h0[k] + d[k] * static_cast<float>(size.start);
        tip[k] = base[k] + d[k] * (static_cast<float>(size.length) + offset);
    }
    return 0;
}

}  // namespace

int GetCreatureBoneTransform(int row, int code, float* position, float* matrix) {
    const bool bone = (code & ATTACH_BONE) != 0;
    // The low 16 bits hold a bone number or a name index, and ATTACH_BONE tells which. A name
    // index must fit gAttachPointNames because it is used to read that array below.
    const int point = code & 0xFFFF;
    if (!bone && (point < 0 || point >= kAttachPointNames)) return -1;
    GOBJ* body = PosedBody(row);
    if (!body) return -1;
    std::memcpy(position, Monster[row].position, 3 * sizeof(float));
    std::memcpy(matrix, body->matrix, 9 * sizeof(float));
    if (bone)
        GetZEMModelBonePosition(body->model, point, position, matrix);
    else
        GetZEMModelBonePositionByName(body->model, gAttachPointNames[point], position, matrix);
    return 0;
}

int GetRightHandPoints(GOBJ* creature, float* base, float* tip) {
    return HandPoints(creature, "HandRBase", "HandR", base, tip);
}
int GetLeftHandPoints(GOBJ* creature, float* base, float* tip) {
    return HandPoints(creature, "HandLBase", "HandL", base, tip);
}

int GetWeaponBladePoints(int row, int itemId, float offset, float* base, float* tip) {
    return BladePoints(row, itemId, offset, base, tip, false);
}
int GetWeaponBladePointsLeft(int row, int itemId, float offset, float* base, float* tip) {
    return BladePoints(row, itemId, offset, base, tip, true);
}
