// Ladder and ledge climbs (work in progress: no climb moves the body yet).
#include "creatures/climbing.h"

int UpdateLadderClimb(int) { return 0; }
int UpdateLedgeClimb(int) { return 0; }
void FinishLedgeClimb(int) {}
int32_t GetStandingBlocker(int, const float*) { return 0; }
