// Creature services the level frame calls. Least forms until the combat rules exist.
#pragma once

// Ends the creature's blocking.
void StopMonsterBlocking(int row);
