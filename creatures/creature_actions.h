// Creature actions that the combat rules start: flight, charm, the death strike and the
// knock-out. Least forms until the creature actions are built: each call is noted.
#pragma once

// The row flees from `from` for `time` ms.
void StartFleeing(int row, int from, int time);
// `target` sides with `caster` for `duration` ms.
void CharmMonster(int target, int caster, int duration);
void TryDeathStrike(int target, int attacker, int flags);
void TryKnockOut(int target, int attacker, int flags);
