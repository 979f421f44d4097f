// The object code's view of the creature table.
#include "creatures/creature_services_bsp.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"

bool CreatureRow_InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse != 0; }

const char* CreatureRow_Name(int row) {
    if (!Monster_RowInTable(row)) return nullptr;
    if (row < kPartyRows) return gPCData[row].name;
    return Monster[row].rec ? Monster[row].rec->data.name : nullptr;
}

void CreatureRow_ModelPlacement(int row, float* position, float* angles) {
    CreatureRow_Position(row, position);
    for (int i = 0; i < 3; ++i) angles[i] = Monster_RowInTable(row) ? Monster[row].angles[i] : 0.0f;
    if (!Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    // A party body leans and bobs by the offsets its movement keeps, unless it asked not to.
    if (row < kPartyRows && !(m.obj && (m.obj->motionState & BODYM_NO_OFFSET))) {
        for (int i = 0; i < 3; ++i) {
            position[i] += m.bodyPositionOffset[i];
            angles[i] += m.bodyOffsetAngles[i];
        }
    }
    if (m.modelOffset[1] != 0.0f) position[1] += m.modelOffset[1];
}

void CreatureRow_Position(int row, float* position) {
    for (int i = 0; i < 3; ++i) position[i] = Monster_RowInTable(row) ? Monster[row].position[i] : 0.0f;
}
