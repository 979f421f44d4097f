// Random encounters: the per-tick chance of an encounter near a party character.
#pragma once

// Starts an encounter around party row `pc` when the next-encounter time has come.
void UpdateRandomEncounters(int pc, int flag);
// Pushes the next-encounter time back while the party member `row` rests in safety.
void DelayEncounters(int row);
