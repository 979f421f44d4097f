// Lasting spells: a visual that stays in the world (a cloud, a field, a stream of fire)
// touches the creatures under it once per frame; each touch feeds one entry per caster,
// target and spell, and the entries turn what they gathered into damage and extra statuses
// once a second. An entry that is no longer touched ends 500 ms later with a last tick.
// Single player or host only: the effect system touches only there, and the simulation tick
// updates the list in its host-only section.
#pragma once

#include <cstdint>

constexpr int kLastingSpellTable = 256;  // table rows
constexpr int kMaxLastingSpells = 255;   // entries in use at most; the 256th is refused

struct LastingSpell {
    int32_t caster;     // creature row; -1 without one or once the caster is removed
    int32_t target;     // creature row
    int32_t spellRow;   // row of gSpellData
    float pending;      // amount gathered for the next tick, never below 0
    float dealt;        // sum of what the ticks took from `pending`
    int32_t bits;       // extra effects of the next tick (8, 64, 128, 16384)
    int32_t tickTimer;  // ms; ticks past 1000, starts at 500
    int32_t lifeTimer;  // ms since the last touch
};
static_assert(sizeof(LastingSpell) == 32);

// The entries in the order they were added; removal shifts the later ones down.
extern LastingSpell gLastingSpells[kLastingSpellTable];
extern int32_t gLastingSpellCount;

// Empties the list (spoke load, level set-up).
void ClearLastingSpells();
// Removes every entry on creature row `row` and leaves the entries it cast without a caster.
void RemoveLastingSpellsOf(int row);
// The index of the entry for exactly these three values, appended when there is none; -1
// when the list is full.
int AddLastingSpell(int caster, int target, int spellRow);
// One touch of a lasting visual of spell row `spellRow` on the creature of `targetTag`.
// Area visuals pass the creature's distance from their centre less its radius as `measure`
// and 1 as `scale`; other visuals pass values of their own. Linear in the list's length.
void StartLastingSpell(int32_t spellRow, int32_t casterTag, int32_t targetTag, const float* point, float measure,
                       float scale);
// Once per simulation tick: advances every entry's timers, ticks and ends entries.
void UpdateLastingSpells();
