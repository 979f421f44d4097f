// The sound-effect cache: up to 700 named sound files, at most 60 of them decoded in
// memory at once (the least recently used idle one gives way), each able to play up to 8
// overlapping instances on the positional voices of shell/audio.h.
#pragma once

#include <cstdint>

namespace plat {
struct SampleData;
}

constexpr int kSfxEntries = 700;    // named cache entries
constexpr int kSfxRecords = 60;     // samples decoded in memory at once
constexpr int kSfxInstances = 8;    // overlapping instances per entry
constexpr int32_t kSfxBudgetBytes = 2097152;  // sample memory the per-frame trim keeps to
constexpr uint32_t kSfxFlagLooping = 1u << 18;  // a looping instance was started

enum : int32_t { SFX_NO_SAMPLE = 1, SFX_LOADED = 2 };

struct SfxRecord {
    SfxRecord* next;
    SfxRecord* prev;
    uint32_t flags;
    int32_t size;                    // decoded bytes
    plat::SampleData* data;
    int32_t voice[kSfxInstances];    // index into the voice table, -1 for none
    int32_t rate[kSfxInstances];     // playback rate of the instance
    int32_t owner;                   // entry holding the record, -1 for none
};

struct SfxEntry {
    int32_t state;       // SFX_NO_SAMPLE or SFX_LOADED
    char* name;          // null: the entry is free
    int32_t rate;        // native sample rate given at registration
    SfxRecord* record;   // null while not loaded
};

extern SfxEntry gSfxEntries[kSfxEntries];
extern uint8_t gSfxVoiceBusy[];

void SFXCache_Init();
void SFXCache_Shutdown();
// Index of the entry now naming `fileName`, or -1 when all are named.
int SFXCache_Register(const char* fileName, int32_t nativeRate);
// Frees the entry (voices, sample and name); a free entry is left as it is.
void DeleteInstance(int entry);
// An instance slot ready to start (loading the sample when needed): -1 bad entry,
// -2 no slot or voice free, -3 the sample cannot be loaded.
int SFXCache_GetInstanceRef(int entry);
// 0 when the slot started; -1 bad entry, -2 not loaded, -3 no record, -4 no voice free.
int SFXCache_StartVoice(int entry, int slot, int loop);
void SFXCache_StopInstance(int entry, int slot);
// 0 while the slot has a voice that is not free (a finished voice reads 0 until
// SFXCache_EndDone); -1 bad entry or slot, -2 no sample, -3 no voice, -4 voice free.
int SFXCache_IsPlaying(int entry, int slot);
void SFXCache_SetPosition(int entry, int slot, float x, float y, float z);
void SFXCache_SetRate(int entry, int slot, int32_t outputRate);
void SFXCache_SetDistances(int entry, int slot, float minimum, float maximum);
void SFXCache_SetVolume(int entry, int slot, float volume);
SfxRecord* SFXCache_HasVoice(int entry, int slot);
// Unloads every sample; names and rates stay.
void SFXCache_Reset();
// Sample bytes in memory; looping samples move to the recently used end on the way.
int32_t SFXCache_TotalSize();
// Unloads idle samples, least recently used first, while the total is at least `budget`.
void SFXCache_Trim(int32_t budget);
// Ends and frees every voice whose sound has finished.
void SFXCache_EndDone();
// Records from least to most recently used (for checks).
int SFXCache_LoadedCount();
const SfxRecord* SFXCache_LeastRecent();
