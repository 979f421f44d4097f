// The NPC targets: the level's NPC start-up (the archive's directory and lexicon), then the
// dialogue record and script of every NPC number the demo gives, as creature row 1 becomes
// that NPC and is released again.
#pragma once

#include "creatures/monster_data.h"
#include "script/npc_data.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/kit/npc_files.h"

namespace fuzz {

inline int RunNpcFile(const char* file, const uint8_t* data, size_t size) {
    Start({file});
    WriteInput(file, data, size);
    static const std::map<int, kit::NpcRecord> records = kit::DemoNpcRecords();
    return RunInput(
        [] {
            NPC_InitLevel();
            for (const auto& [npc, record] : records) {
                Monster[1].inUse = 1;
                Monster[1].npcNumber = static_cast<int16_t>(npc);
                Monster[1].lifeState = 0;
                NPC_LoadRecord(1);
                DoneNPC(1);
            }
        },
        [] {
            if (Monster[1].npc) DoneNPC(1);
            Monster[1] = MonsterData{};
            NPCData_FreeKeyBuff();
        });
}

}  // namespace fuzz
