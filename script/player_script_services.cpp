#include "script/player_script_services.h"

#include "creatures/monster_data.h"

namespace {
constexpr int kTalkReady = 255;
}

int NPC_TalkByte(int row) { return Monster_RowInTable(row) && Monster[row].npcNumber != 0 ? kTalkReady : 0; }

int NPC_SceneFlag(int row) { return 0; }
