/*
 * Finds a creature's display name in the party data, its monster record or the default game text.
 * Lookup by row returns a pointer to the stored text, while lookup by number copies it, cut to fit
 * the caller's buffer.
 */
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

int CopyMonsterNameByNumber(int monsterNumber, char* buffer, int bufferBytes) {
    if (!buffer || bufferBytes < 1) return 0;
    const MonRec* rec = FindMonRec(monsterNumber);
    const char* name = rec ? rec->data.name : SysString(kDefaultNameText);
    // Bounds the read by the record's own name array, in case the name fills it without a
    // terminator.
    const int limit = rec ? static_cast<int>(sizeof rec->data.name) : bufferBytes;
    int n = 0;
    while (n < limit && n < bufferBytes - 1 && name[n]) {
        buffer[n] = name[n];
        ++n;
    }
    buffer[n] = '\0';
    return n + 1;
}
