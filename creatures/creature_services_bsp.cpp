// What the object code reads of a creature row, from the creature table.
#include "creatures/creature_services_bsp.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"

bool CreatureRow_InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

const char* CreatureRow_Name(int row) {
    if (!Monster_RowInTable(row)) return nullptr;
    if (row < kPartyRows) return gPCData[row].name;
    return Monster[row].rec ? Monster[row].rec->data.name : nullptr;
}

void CreatureRow_ModelPlacement(int row, float* position, float* angles) {
    for (int i = 0; i < 3; ++i) position[i] = angles[i] = 0;
    if (!Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    for (int i = 0; i < 3; ++i) {
        position[i] = m.position[i];
        angles[i] = m.angles[i];
    }
    if (row < kPartyRows)
        for (int i = 0; i < 3; ++i) {
            position[i] += m.bodyPositionOffset[i];
            angles[i] += m.bodyOffsetAngles[i];
        }
    if (m.rec && m.rec->data.modelHeight) position[1] += m.rec->data.modelHeight;
}

void CreatureRow_Position(int row, float* position) {
    for (int i = 0; i < 3; ++i) position[i] = Monster_RowInTable(row) ? Monster[row].position[i] : 0.0f;
}
