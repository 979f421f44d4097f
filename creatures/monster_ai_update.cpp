// The per-frame update of a monster or NPC row.
#include "creatures/monster_ai.h"

void UpdateMonsterAI(int, int) {}
