// The monster turn decision: once a frame a monster free to act picks a melee attack, a cast,
// a theft, a block or nothing but closing in (single player or host). Draws the random
// generator only for the choices it reaches.
#pragma once

// Decides and starts the row's action toward its target.
void MonsterTakeTurn(int row);
// The spell id, or -1 for a summoning spell the caster may not cast now (it controls more
// summoned creatures than its level allows: none below level 13, one above).
int CheckSummonLimit(int row, int spellId);
// Forgets the target of a row whose status 5 is set.
void DropTargetUnderStatus5(int row);
// The fallback maneuver: may start a side-step or a back-off from the target (500 ms cooldown).
void ChooseMonsterManeuver(int row);
