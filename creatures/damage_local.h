// Shared inside the damage operations.
#pragma once

// The death steps of DamageMonster for a row whose hit points ran out.
void KillRow(int row, int attacker, int sound, int mode, char* text);
// Plays `sound` on creature `row` (mode 1).
void PlaySoundOnRow(int sound, int row);
// The model kinds whose blows always stagger and who shrug off small hits.
bool IsHeavyHitterKind(int kind);
