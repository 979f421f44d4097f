/*
 * Answers two NPC queries: the talk byte, guarded against missing rows or records, and a constant
 * zero flag.
 */
#include "script/player_script_services.h"

#include <cstdint>

#include "creatures/monster_data.h"
#include "script/npc_dialog_rec.h"

int NPC_TalkByte(int row) {
    if (!Monster_RowInTable(row) || Monster[row].npcNumber == 0 || !Monster[row].npc) return 0;
    return static_cast<uint8_t>(Monster[row].npc->hostileTo);
}

int NPC_SceneFlag(int row) { return 0; }
