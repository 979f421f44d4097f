// Lasting spells: the spells whose effect goes on over time, ticked once per frame.
#pragma once

void UpdateLastingSpells();
// Ends every lasting spell cast by or on creature row `row`.
void RemoveLastingSpellsOf(int row);
