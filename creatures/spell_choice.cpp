// Least forms until the real operations land: each call is noted.
#include "creatures/spell_choice.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int ChooseMonsterSpell(int row) {
    ServiceCall_Note("ChooseMonsterSpell(%d)", row);
    return -1;
}

int SummonMonsterNamed(int caster, int monster, int count, int angle, int mode, int lifetime, int charmTime) {
    ServiceCall_Note("SummonMonsterNamed(%d, %d, %d, %d, %d, %d, %d)", caster, monster, count, angle, mode, lifetime,
                     charmTime);
    return 0;
}

void NotifyNPCInteraction(int pc, int npc, int kind, int slot, int count) {
    ServiceCall_Note("NotifyNPCInteraction(%d, %d, %d, %d, %d)", pc, npc, kind, slot, count);
}

void NotifyNPCEvent(int pc, int npc, int serviceCode, int value) {
    ServiceCall_Note("NotifyNPCEvent(%d, %d, %d, %d)", pc, npc, serviceCode, value);
}
