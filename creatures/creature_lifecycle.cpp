// Services the creature lifecycle and the creature messages share: the appearance byte of a
// record, taking a creature out of the world, and the least form of the mount riders, which
// the mount work replaces.
#include "creatures/creature_lifecycle.h"

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/creature_messages.h"
#include "objects/object_grid.h"
#include "shell/service_calls.h"

int32_t gReviveItemRule;

namespace {
constexpr int kAppearanceRecordOffset = 320;
}  // namespace

uint8_t MonRec_AppearanceByte(const MonRec* rec) {
    if (!rec) return 0;
    return reinterpret_cast<const uint8_t*>(&rec->data)[kAppearanceRecordOffset];
}

void DeactivateMonster(int row) {
    ServiceCall_Note("DeactivateMonster(%d)", row);
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.flags |= MONF_INACTIVE;
    if (m.obj) OLIST_Unlink(m.obj);
    NetMsg_MONVANREM(row);
}

void MoveMountRiders(int row, int mountIndex) { ServiceCall_Note("MoveMountRiders(%d, %d)", row, mountIndex); }
