// The sound table "MONSOUND.DAT": sound numbers 0..1023 naming files under "sounds/" with
// their sample rates; resident rows are registered in the cache at start-up, the others
// when first needed and dropped when a spoke is left.
#pragma once

#include <cstdint>

constexpr int MAXIMUM_MSOUNDS = 1024;  // rows of the sound table

struct MonSoundTable {
    int32_t count;                       // rows named by the file's first number
    char* name[MAXIMUM_MSOUNDS];         // file under "sounds/", null for an empty row
    int32_t rate[MAXIMUM_MSOUNDS];       // native sample rate
    uint8_t resident[MAXIMUM_MSOUNDS];
    int32_t handle[MAXIMUM_MSOUNDS];     // cache entry, -1 when not registered
};
extern MonSoundTable gMonSound;

// Parses "MONSOUND.DAT" into the table; a missing file or a count above 1024 is fatal.
void MonSound_Load();
// Reads the table and registers every resident row.
void LoadSOUNDS();
// Registers a non-resident row ahead of its first use.
void SFX_LoadIndex(int index);
// Plays a registered row: kind 0 at the listener, else at the emitter (see Sound_PlayAt).
void SFX_PlayIndex(int index, int kind, int emitterIndex, const float* offset);
// The cache entry of a sound table row, -1 for a row outside the table or not registered.
inline int SFX_CacheEntry(int index) { return index >= 0 && index < MAXIMUM_MSOUNDS ? gMonSound.handle[index] : -1; }
// The cache entry a row plays from, registering a row with a file first: -1 for a row without
// one (nothing plays then).
inline int SFX_RowEntry(int index) {
    SFX_LoadIndex(index);
    return SFX_CacheEntry(index);
}
void SFX_FreeNonResident();
void SFX_FreeAll();
// Stops every sound that plays: voices, the loop sound and the speech queue.
void Sound_StopAll();
