// Least form until lasting spells are built: the call is noted.
#include "creatures/lasting_spells.h"

#include "shell/service_calls.h"

void UpdateLastingSpells() { ServiceCall_Note("UpdateLastingSpells()"); }
void RemoveLastingSpellsOf(int row) { ServiceCall_Note("RemoveLastingSpellsOf(%d)", row); }
