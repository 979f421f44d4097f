/*
 * Keeps an NPC's life state as 16 bits; out-of-range numbers change nothing.
 */
#include "script/npc_combat_services.h"

#include "script/npc_data.h"

void SetNPCLifeState(int npcNumber, int lifeState) {
    if (npcNumber < 0 || npcNumber >= kNpcNumbers) return;
    gNPCScriptCounters[npcNumber] = static_cast<int16_t>(lifeState);
}
