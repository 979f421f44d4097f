// The NPC targets: the level's NPC start-up (the archive's directory and lexicon), then the
// activation of every NPC number the demo gives (its dialogue record, and its script run
// from the start, damaged code and all), as creature row 9 becomes that NPC and is
// released again.
#pragma once

#include "creatures/monster_data.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/kit/npc_files.h"

namespace fuzz {

constexpr int kRow = 9;

inline int RunNpcFile(const char* file, const uint8_t* data, size_t size) {
    Start({file});
    WriteInput(file, data, size);
    static const std::map<int, kit::NpcRecord> records = kit::DemoNpcRecords();
    return RunInput(
        [] {
            NPC_InitLevel();
            Monster[0].inUse = 1;
            for (const auto& [npc, record] : records) {
                Monster[kRow].inUse = 1;
                Monster[kRow].npcNumber = static_cast<int16_t>(npc);
                Monster[kRow].lifeState = 0;
                Monster[kRow].targetRow = -1;
                NPC_Activate(kRow, -1);
                if (Monster[kRow].npc) DoneNPC(kRow);
            }
        },
        [] {
            if (Monster[kRow].npc) DoneNPC(kRow);
            Monster[kRow] = MonsterData{};
            Monster[0] = MonsterData{};
            NPCData_FreeKeyBuff();
        });
}

}  // namespace fuzz
