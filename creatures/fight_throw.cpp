// The release of a thrown weapon: the weapon in the hand becomes a flying missile.
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/combat_visuals.h"
#include "creatures/fight.h"
#include "creatures/monster_data.h"
#include "net/pc_action_request.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_attach.h"
#include "objects/world_items.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

constexpr float kNoTargetReach = 65536.0f;
constexpr float kSpreadFrom = 2048.0f;
constexpr float kPullBack = 512.0f;

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// A weapon that can be thrown: a thrown weapon or any class-3 item.
bool Throwable(int item) {
    if (!Item_IdInTable(item)) return false;
    const ItemDef& d = Item_Def(item);
    return d.itemClass == 3 || (d.itemClass == 1 && d.subtype == 1);
}

// How well the thrower aims far: twice a hero's skill with the item, a monster's level + 2.
int AimSkill(int row, int item) {
    if (row >= kPartyRows) return GetMonsterLevel(row) + 2;
    const int k = Item_Def(item).requiredSkill;
    // A skill number of 0 or outside the skill table gives 0, which leaves the full scatter.
    return k > 0 && k < kPCSkills ? 2 * gPCData[row].skills[k].level : 0;
}

}  // namespace

// The checks on the held weapon come before DropAttachedItem, so when one fails the weapon stays
// in the hand. After the drop, the object and its record number are read from the entry whose
// index the drop returned, and both go to the missile.
void LaunchThrownWeapon(int row, int target, int kind, float speed, int key) {
    if (!InUse(row)) return;
    const int slot = FindAttachSlot(row, key);
    if (slot < 0) return;
    const GOBJ* held = Monster[row].obj->attach[slot]->object;
    if (!held || !(held->tag & OBJTAG_ATTACH) || !Throwable(held->tag & 0xFFFF)) return;
    const int index = DropAttachedItem(row, key, 0);
    if (index < 0 || !gTerrObj[index]) return;
    const MonsterData& m = Monster[row];
    const float start[3] = {m.position[0], m.position[1] + 0.75f * m.height, m.position[2]};
    float aim[3];
    if (InUse(target)) {
        const MonsterData& t = Monster[target];
        aim[0] = t.position[0];
        aim[1] = t.position[1] + GetChestHeight(target);
        aim[2] = t.position[2];
        float delta[3];
        const float distance = Vec3_Length(Vec3_SubOut(aim, start, delta));
        if (distance > kSpreadFrom) {
            const float v = static_cast<float>(AimSkill(row, gTerrObjRecNo[index]));
            // Only the distance past 2048 counts, and each point of skill takes off 512. At 4096
            // with skill 2 the spread is (2048 - 1024) / 256 * 32 = 128, so each coordinate shifts
            // by -64 to 63. With skill 4 it is 0 and the aim isn't scattered.
            const float s = ((distance - kSpreadFrom) - v * 512.0f) / 256.0f * 32.0f;
            if (s > 0)
                for (float& c : aim) c += static_cast<float>(Rand_Below(static_cast<int>(s))) - s / 2;
        }
    } else {
        // A row not in use counts as no target, so the missile's tag becomes 0 below. The aim
        // point then comes from the thrower's own heading, with the other two angles taken from
        // gPCAimAngles for player rows and 0 for the rest.
        target = -1;
        const bool pc = row < kPCRequestRows;
        const int angles[3] = {pc ? static_cast<int>(gPCAimAngles[row][0]) : 0, static_cast<int>(m.angles[1]),
                               pc ? static_cast<int>(gPCAimAngles[row][2]) : 0};
        AimPointFromAngles(start, angles, aim, kNoTargetReach);
    }
    PointTowards(start, aim, aim, kPullBack);
    const int32_t tag = target >= 0 ? OBJTAG_MONSTER + target : 0;
    LaunchMissile(row, tag, gTerrObjRecNo[index], gTerrObj[index], 0, start, aim, kind, speed, 1);
}
