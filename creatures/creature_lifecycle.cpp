// The appearance byte of a monster record, which the creature lifecycle and the creature
// messages share.
#include "creatures/creature_lifecycle.h"

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"

int32_t gReviveItemRule;

namespace {
constexpr int kAppearanceRecordOffset = 320;
}  // namespace

uint8_t MonRec_AppearanceByte(const MonRec* rec) {
    if (!rec) return 0;
    return reinterpret_cast<const uint8_t*>(&rec->data)[kAppearanceRecordOffset];
}
