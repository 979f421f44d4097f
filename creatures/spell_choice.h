// A monster's choice of the spell it casts, the summoning that names the summoned monster,
// and the forwarders of the NPC trade and service requests.
#pragma once

// A spell id the monster can cast now (it may pick the spell's target), or -1.
int ChooseMonsterSpell(int row);
// Summons up to `count` of monster `monster` beside `caster` as its companions for
// `lifetime` ms; when any came, its name is put in the shared message buffer. Returns the
// number made.
int SummonMonsterNamed(int caster, int monster, int count, int angle, int mode, int lifetime, int charmTime);
// Kind 0 buy, 1 sell, 2 identify, 3 repair: the PC's request to the NPC's store.
void NotifyNPCInteraction(int pc, int npc, int kind, int slot, int count);
void NotifyNPCEvent(int pc, int npc, int serviceCode, int value);
