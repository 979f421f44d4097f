// Random encounters: from time to time, while the party walks the world, a group of monsters
// is generated around a party member.
#pragma once

#include <cstdint>

// The working values of the encounter checks (ms).
struct EncounterClock {
    int32_t pauseLeft;    // encounters held off after the last one
    int32_t checkTimer;   // time to the next check
    int32_t accumulated;  // time without a pause since the last encounter
};
extern EncounterClock gEncounterClock;
// 1 while a modal screen runs in single player: no encounter starts.
extern int32_t gEncountersBlocked;
// The encounter hold-off word that DelayEncounters sets.
extern int32_t gEncounterHoldOff;
// The shared encounter word: set at every spoke load; nothing reads it.
extern int32_t gEncounterDelayWord;

// The per-frame driver: counts the timers and, when a check passes, generates an encounter
// around party row `row`. `forced` skips the check timer and the conversation test.
void UpdateRandomEncounters(int row, int forced);
// Sets the encounter hold-off word.
void DelayEncounters(int row);
// Sets the shared encounter word to 30000.
void ShortenEncounterDelay();
