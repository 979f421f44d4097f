// The small per-frame steps that keep a creature row consistent: animation notices, face
// blinking, timed statuses, breath and drowning, corpses, target validity, the single-player
// pause rule and the removal of creatures the party has left behind.
#pragma once

// Advances the model's controls and acts on the completion notice (action end, wake-up end,
// evasion roll end).
void UpdateMonsterAnimation(int row);
// Blinks the face texture of a row that has one.
void UpdateMonsterFaceBlink(int row);
// Counts statuses 7, 1, 8, 2, 15 and 4 down, with the choking of a hero (host or single player).
void UpdateMonsterStatusTimers(int row);
// Air, holding breath and drowning (host or single player). `unused` is not read.
void UpdateMonsterBreath(int row, int unused = 0);
// Corpse timers, the loot emitter and the fade of a done corpse.
void UpdateMonsterCorpse(int row);
// Drops targets that are gone, of a creature that will not fight, or of its own kin.
void ValidateMonsterTarget(int row);
// 1 when the creature must not think this frame (single player only), else 0.
int IsMonsterPaused(int row);
// 1 when the row was removed (host or single player), else 0.
int CheckMonsterDespawn(int row);
