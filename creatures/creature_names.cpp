#include "creatures/creature_names.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"

namespace {
constexpr const char* kDefaultName = "CREATURE";
}

const char* GetMonsterName(int row) {
    if (row >= 0 && row < kPartySize) return gPCData[row].name;
    if (Monster_RowInTable(row) && Monster[row].rec) return Monster[row].rec->data.name;
    return kDefaultName;
}
