// NPC services the damage rules call: the NPC action queue's attack notice and the end of
// every conversation with an NPC (script/npc_actions.h), and the NPC state table's life state.
// The chessman puzzle also ends an NPC's conversation.
#pragma once

#include "script/npc_actions.h"

// Stores the life state of NPC number `npcNumber` in the NPC state table.
void SetNPCLifeState(int npcNumber, int lifeState);
