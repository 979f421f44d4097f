// NPC fixtures: the NPC data files written with the data kit, and NPC creature rows made
// from them as the game makes them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "tools/kit/datakit.h"
#include "tools/kit/npc_files.h"

namespace npctest {

inline void WriteNpcFiles(const std::vector<std::string>& lexicon, const std::map<int, kit::NpcScript>& scripts,
                          const std::map<int, kit::NpcRecord>& records) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "NPCDATA.PAK", kit::NpcPakBytes(lexicon, scripts), &error)) << error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4NPC.DAT", kit::NpcRecordFileBytes(records), &error)) << error;
}

inline void WriteDemoNpcFiles() { WriteNpcFiles(kit::DemoLexicon(), kit::DemoNpcScripts(), kit::DemoNpcRecords()); }

// Creature row `row` becomes NPC number `npc` with its dialogue record.
inline void MakeNpc(int row, int npc) {
    Monster[row].inUse = 1;
    Monster[row].npcNumber = static_cast<int16_t>(npc);
    Monster[row].lifeState = 0;
    NPC_LoadRecord(row);
}

// Creature row `row` stands alive as NPC number `npc`, first of the active NPCs, and
// activates: its script runs from address 0.
inline void ActivateNpcRow(int row, int npc) {
    MonsterData& m = Monster[row];
    m.inUse = 1;
    m.npcNumber = static_cast<int16_t>(npc);
    m.lifeState = LIFE_ACTIVE;
    m.hitPoints = m.maxHitPoints = 30;
    m.targetRow = -1;
    m.bodyState = BODY_NORMAL;
    gActiveNPCCount = 0;
    NPC_Activate(row, NPC_GetNewNPCIndex());
}

// The PC's keyword memory for NPC number `npc`.
inline void SetKnownKeys(int pc, int npc, std::initializer_list<int> ids) {
    int n = 0;
    for (int id : ids) gPCData[pc].npcMemory[npc][n++] = static_cast<int16_t>(id);
    gPCData[pc].npcMemory[npc][kNpcMemoryWords - 1] = static_cast<int16_t>(n);
}

// The lexicon id of a demo word.
inline int DemoId(const char* word) {
    const std::vector<std::string> words = kit::DemoLexicon();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<int>(i);
    return -1;
}

}  // namespace npctest
