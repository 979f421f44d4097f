// Least forms owned by the event creature-effects work; see the header.
#include "script/creature_moves_pending.h"

#include "shell/service_calls.h"

void MoveCreatureToward(int row, const float* p, float speed, int turn, int pushed) {
    ServiceCall_Note("MoveCreatureToward(%d, %g, %g, %g, %g, %d, %d)", row, p[0], p[1], p[2], speed, turn, pushed);
}

void Creature_PlaceAt(int row, const float* p) {
    ServiceCall_Note("Creature_PlaceAt(%d, %g, %g, %g)", row, p[0], p[1], p[2]);
}
