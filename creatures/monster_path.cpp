// Idle destinations and path goals of monsters.
#include "creatures/monster_path.h"

int GetMonsterPathFlags(int) { return 0; }
void PlanMonsterPath(int, int, int) {}
void ChooseMonsterDestination(int) {}
