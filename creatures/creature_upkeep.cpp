// Per-frame creature upkeep (work in progress).
#include "creatures/creature_upkeep.h"

void UpdateMonsterAnimation(int) {}
void UpdateMonsterFaceBlink(int) {}
void UpdateMonsterStatusTimers(int) {}
void UpdateMonsterBreath(int, int) {}
void UpdateMonsterCorpse(int) {}
void ValidateMonsterTarget(int) {}
int IsMonsterPaused(int) { return 0; }
int CheckMonsterDespawn(int) { return 0; }
