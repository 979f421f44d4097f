#include "creatures/creature_names.h"

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "render/string_files.h"

namespace {
constexpr int kDefaultNameText = 3000;  // game text of a creature without a name
}

const char* GetMonsterName(int row) {
    if (row >= 0 && row < kPartySize) return gPCData[row].name;
    if (Monster_RowInTable(row) && Monster[row].rec) return Monster[row].rec->data.name;
    return SysString(kDefaultNameText);
}
