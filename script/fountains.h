// Fountains: props whose water gives one random effect of the fountain's effect mask to the
// creature that drinks. The list is rebuilt whenever a spoke loads; the host (or the single
// player) alone runs it.
#pragma once

#include <cstdint>

constexpr int MAX_FOUNTAINS = 16;           // fountains of one spoke
constexpr int kFountainReservedBytes = 32;  // block a savegame copies for each fountain
constexpr int kFountainEffects = 12;        // effect bits 0..11 of a mask

struct Fountain {
    int32_t worldTag;                          // the fountain prop's world tag
    int32_t mask;                              // bits 0..11: the effects it can give
    int16_t power;                             // dice count and bonus of an effect's amount
    uint8_t reserved[kFountainReservedBytes];  // cleared when registered, never written after
};
extern Fountain gFountains[MAX_FOUNTAINS];
extern int32_t gFountainCount;

// Appends a fountain; a 17th is fatal.
void Fountain_Make(int worldTag, int mask, int power);
// Empties the list and registers the built-in fountains of the current spoke; run by the spoke
// loader before the scene loads.
void Fountains_Create();
// Creature row `row` drinks at the fountain whose world tag names object tag `objectTag`.
// 0 when a fountain matched (its effect is given only when the prop record is a fountain's);
// -1 when the creature cannot act or no fountain matched.
int Fountain_Use(int row, int32_t objectTag);
// One random effect of fountain `index` for a creature in use with life state 0.
void Fountain_ApplyEffect(int row, int index);
