/*
 * Keeps named sound entries apart from the few records that hold decoded samples, so a sound takes
 * sample memory only once it is asked for. SFXCache_GetInstanceRef loads the sample if needed and
 * picks an instance slot; SFXCache_StartVoice then binds the sample to the slot's voice and starts
 * it. A record sits either on the free list or on the in-use list, whose oldest idle member is
 * evicted when no free record is left. A finished voice stays with its slot until the slot is
 * ended, normally by SFXCache_EndDone. SFXCache_Init must run first, as it builds the free list.
 */
#include "shell/sfx_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/sys/files.h"
#include "shell/audio.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

SfxEntry gSfxEntries[kSfxEntries];
// One flag for each index of the voice table. TakeVoice sets it and EndSlot clears it together
// with the slot's voice index, so a voice belongs to one slot at a time.
uint8_t gSfxVoiceBusy[kMaxSoundVoices];

namespace {

SfxRecord* s_block = nullptr;     // the 60 records
SfxRecord* s_free = nullptr;      // free list (linked through next)
SfxRecord* s_lruHead = nullptr;   // least recently used
SfxRecord* s_lruTail = nullptr;   // most recently used

bool ValidEntry(int entry) { return entry >= 0 && entry < kSfxEntries; }

// Records store an index into the voice table, not the platform voice itself. An index outside the
// current table gives -1.
plat::Voice VoiceOf(const SfxRecord* r, int slot) {
    int v = r->voice[slot];
    return v >= 0 && v < gSoundVoiceCount ? gSoundVoices[v] : -1;
}

int VoiceStatus(const SfxRecord* r, int slot) { return plat::Voice_Status(VoiceOf(r, slot)); }

// A finished voice does not count as busy, so its slot can be reused and its record evicted. A
// stopped voice still does.
bool SlotBusy(const SfxRecord* r, int slot) {
    if (r->voice[slot] < 0) return false;
    int status = VoiceStatus(r, slot);
    return status == plat::VOICE_PLAYING || status == plat::VOICE_STOPPED;
}

bool RecordBusy(const SfxRecord* r) {
    for (int s = 0; s < kSfxInstances; ++s)
        if (SlotBusy(r, s)) return true;
    return false;
}

// A free voice of the table with its busy flag set, or -1.
int TakeVoice() {
    for (int v = 0; v < gSoundVoiceCount; ++v) {
        if (gSfxVoiceBusy[v]) continue;
        gSfxVoiceBusy[v] = 1;
        return v;
    }
    return -1;
}

// Returns the voice to the table as well as ending it. Calling it on a slot without a voice does
// nothing, so callers need not check first.
void EndSlot(SfxRecord* r, int slot) {
    int v = r->voice[slot];
    if (v < 0) return;
    plat::Voice_End(VoiceOf(r, slot));
    if (v < gSoundVoiceCount) gSfxVoiceBusy[v] = 0;
    r->voice[slot] = -1;
}

void ClearRecord(SfxRecord* r) {
    r->next = r->prev = nullptr;
    r->flags = 0;
    r->size = 0;
    r->data = nullptr;
    for (int s = 0; s < kSfxInstances; ++s) {
        r->voice[s] = -1;
        r->rate[s] = gSoundPlaybackRate;
    }
    r->owner = -1;
}

// The record must be on the in-use list. A detached one has no neighbours, so unlinking it would
// set both head and tail to null and lose the whole list.
void Unlink(SfxRecord* r) {
    if (r->prev) r->prev->next = r->next;
    else s_lruHead = r->next;
    if (r->next) r->next->prev = r->prev;
    else s_lruTail = r->prev;
    r->next = r->prev = nullptr;
}

void AppendRecent(SfxRecord* r) {
    r->prev = s_lruTail;
    r->next = nullptr;
    if (s_lruTail) s_lruTail->next = r;
    else s_lruHead = r;
    s_lruTail = r;
}

void MakeRecent(SfxRecord* r) {
    Unlink(r);
    AppendRecent(r);
}

// The free list uses only the next link. The record must already be off the in-use list and its
// sample freed, because ClearRecord overwrites the links and the data pointer.
void PushFree(SfxRecord* r) {
    ClearRecord(r);
    r->next = s_free;
    s_free = r;
}

// Ends the record's voices, frees its sample, sends its owner back to "no sample" and
// takes it off the in-use list. The record is left detached.
void UnloadRecord(SfxRecord* r) {
    for (int s = 0; s < kSfxInstances; ++s) EndSlot(r, s);
    plat::SampleData_Free(r->data);
    r->data = nullptr;
    // The entry is reset only if it still points at this record, so an entry that holds another
    // record is left alone.
    if (ValidEntry(r->owner) && gSfxEntries[r->owner].record == r) {
        gSfxEntries[r->owner].state = SFX_NO_SAMPLE;
        gSfxEntries[r->owner].record = nullptr;
    }
    Unlink(r);
}

// Uses a free record if there is one, else evicts the least recently used record with no busy
// voice. When all 60 records are busy the load fails and nothing is evicted.
bool LoadSample(int entry) {
    SfxRecord* r = s_free;
    if (r) {
        s_free = r->next;
    } else {
        for (SfxRecord* cand = s_lruHead; cand; cand = cand->next) {
            if (RecordBusy(cand)) continue;
            r = cand;
            break;
        }
        if (!r) return false;
        UnloadRecord(r);
    }
    ClearRecord(r);
    SfxEntry& e = gSfxEntries[entry];
    std::vector<unsigned char> bytes;
    if (!e.name || !plat::ReadWholeFile(e.name, &bytes)) {
        DebugLog("SOUND LOAD ERROR ON: %s", e.name ? e.name : "");
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "SOUND LOAD ERROR ON: %s", e.name ? e.name : "");
        ShowStatusMessage(gMessageBuffer);
        // The record goes back to the free list on failure. If it was taken by eviction, the
        // sample it held is gone all the same.
        PushFree(r);
        return false;
    }
    r->data = plat::Sample_Decode(bytes.data(), bytes.size());
    if (!r->data) {
        PushFree(r);
        return false;
    }
    r->size = plat::SampleData_Bytes(r->data);
    r->owner = entry;
    AppendRecent(r);
    e.state = SFX_LOADED;
    e.record = r;
    return true;
}

// The common gate for calls that need a loaded sample: null for a bad index or an entry that is
// not loaded.
SfxRecord* LoadedRecord(int entry) {
    if (!ValidEntry(entry) || gSfxEntries[entry].state != SFX_LOADED) return nullptr;
    return gSfxEntries[entry].record;
}

}  // namespace

void SFXCache_Init() {
    s_block = static_cast<SfxRecord*>(Z4Malloc(kSfxRecords * static_cast<int32_t>(sizeof(SfxRecord))));
    s_free = nullptr;
    s_lruHead = s_lruTail = nullptr;
    // Pushing from last to first leaves record 0 at the front of the free list.
    for (int i = kSfxRecords - 1; i >= 0; --i) PushFree(&s_block[i]);
    for (SfxEntry& e : gSfxEntries) e = SfxEntry{SFX_NO_SAMPLE, nullptr, 0, nullptr};
    std::memset(gSfxVoiceBusy, 0, sizeof gSfxVoiceBusy);
}

void SFXCache_Shutdown() {
    for (SfxEntry& e : gSfxEntries) {
        std::free(e.name);
        e.name = nullptr;
    }
    // UnloadRecord moves the head on each pass, which ends the loop. The records are not pushed to
    // the free list because the whole block is released below.
    while (s_lruHead) {
        SfxRecord* r = s_lruHead;
        UnloadRecord(r);
    }
    for (SfxEntry& e : gSfxEntries) e = SfxEntry{SFX_NO_SAMPLE, nullptr, 0, nullptr};
    std::free(s_block);
    s_block = s_free = nullptr;
}

// Takes the first entry without a name and copies the file name, so the caller's buffer may be
// temporary. The file is not opened here, and registering the same name twice gives two entries.
int SFXCache_Register(const char* fileName, int32_t nativeRate) {
    for (int i = 0; i < kSfxEntries; ++i) {
        SfxEntry& e = gSfxEntries[i];
        if (e.name) continue;
        if (e.record) {
            ShowStatusMessage("SFXCache_GetInstanceRef(): FAIL");
            return -1;
        }
        size_t length = std::strlen(fileName);
        // The zeroed extra byte is the string's terminator; the copy below leaves it out.
        e.name = static_cast<char*>(Z4Calloc(static_cast<int32_t>(length + 1), 1));
        std::memcpy(e.name, fileName, length);
        e.rate = nativeRate;
        e.state = SFX_NO_SAMPLE;
        return i;
    }
    return -1;
}

void DeleteInstance(int entry) {
    if (!ValidEntry(entry)) return;
    SfxEntry& e = gSfxEntries[entry];
    if (!e.name) return;
    if (e.state == SFX_LOADED) {
        if (!e.record) {
            ShowStatusMessage("DeleteInstance: FAIL");
            return;
        }
        SfxRecord* r = e.record;
        UnloadRecord(r);
        PushFree(r);
    }
    std::free(e.name);
    e.name = nullptr;
}

int SFXCache_GetInstanceRef(int entry) {
    if (!ValidEntry(entry)) return -1;
    SfxEntry& e = gSfxEntries[entry];
    if (e.state != SFX_LOADED) {
        if (e.record) {
            ShowStatusMessage("SFXCache_GetInstanceRef(): FAIL");
            return -2;
        }
        if (!LoadSample(entry)) return -3;
    }
    SfxRecord* r = e.record;
    // A slot whose old voice is no longer busy is preferred, since it needs no further voice from
    // the table. Only then is an empty slot given a new one.
    for (int s = 0; s < kSfxInstances; ++s)
        if (r->voice[s] >= 0 && !SlotBusy(r, s)) return s;
    for (int s = 0; s < kSfxInstances; ++s) {
        if (r->voice[s] >= 0) continue;
        int v = TakeVoice();
        if (v < 0) return -2;
        r->voice[s] = v;
        return s;
    }
    return -2;
}

int SFXCache_StartVoice(int entry, int slot, int loop) {
    if (!ValidEntry(entry) || slot < 0 || slot >= kSfxInstances) return -1;
    SfxEntry& e = gSfxEntries[entry];
    if (e.state != SFX_LOADED) return -2;
    SfxRecord* r = e.record;
    if (!r) return -3;
    if (r->voice[slot] < 0) {
        int v = TakeVoice();
        if (v < 0) {
            // Finished voices are collected now so that a later request can find one; this call
            // still reports failure.
            SFXCache_EndDone();
            return -4;
        }
        r->voice[slot] = v;
    } else {
        // The slot is being reused, so its previous sound is ended before the voice gets new data.
        plat::Voice_End(VoiceOf(r, slot));
    }
    plat::Voice v = VoiceOf(r, slot);
    plat::Voice_SetData(v, r->data);
    plat::Voice_SetRate(v, r->rate[slot]);
    plat::Voice_SetLoopCount(v, loop ? 0 : 1);
    plat::Voice_Start(v);
    if (gSoundEAX) plat::Voice_SetEffectsLevel(v, 1.0f);
    if (loop) r->flags |= kSfxFlagLooping;
    // Starting a sound, not just asking for a slot, is what moves a loaded sample away from
    // eviction.
    MakeRecent(r);
    return 0;
}

void SFXCache_StopInstance(int entry, int slot) {
    SfxRecord* r = LoadedRecord(entry);
    if (!r || slot < 0 || slot >= kSfxInstances) return;
    EndSlot(r, slot);
    r->flags &= ~kSfxFlagLooping;
}

int SFXCache_IsPlaying(int entry, int slot) {
    if (!ValidEntry(entry) || slot < 0 || slot >= kSfxInstances) return -1;
    SfxEntry& e = gSfxEntries[entry];
    if (e.state != SFX_LOADED) return -2;
    SfxRecord* r = e.record;
    if (!r || r->voice[slot] < 0) return -3;
    if (VoiceStatus(r, slot) == plat::VOICE_FREE) return -4;
    return 0;
}

SfxRecord* SFXCache_HasVoice(int entry, int slot) {
    SfxRecord* r = LoadedRecord(entry);
    if (!r || slot < 0 || slot >= kSfxInstances || r->voice[slot] < 0) return nullptr;
    return r;
}

void SFXCache_SetPosition(int entry, int slot, float x, float y, float z) {
    SfxRecord* r = SFXCache_HasVoice(entry, slot);
    if (!r) return;
    plat::Voice v = VoiceOf(r, slot);
    plat::Voice_SetPosition(v, x, y, z);
    // The position is relative to the listener, so the negated vector turns the voice to face the
    // listener.
    plat::Voice_SetOrientation(v, -x, -y, -z, 0, 1, 0);
}

void SFXCache_SetRate(int entry, int slot, int32_t outputRate) {
    SfxRecord* r = SFXCache_HasVoice(entry, slot);
    if (!r) return;
    // Scales the native rate by outputRate over the base rate. At half the base rate, an entry of
    // native rate 22050 gets 11025. The product is formed in 64 bits because two sample rates
    // multiplied can exceed 32.
    r->rate[slot] = static_cast<int32_t>(static_cast<int64_t>(outputRate) * gSfxEntries[entry].rate / kSoundBaseRate);
    plat::Voice_SetRate(VoiceOf(r, slot), r->rate[slot]);
}

void SFXCache_SetDistances(int entry, int slot, float minimum, float maximum) {
    SfxRecord* r = SFXCache_HasVoice(entry, slot);
    if (r) plat::Voice_SetDistances(VoiceOf(r, slot), maximum, minimum);
}

void SFXCache_SetVolume(int entry, int slot, float volume) {
    SfxRecord* r = SFXCache_HasVoice(entry, slot);
    if (r) plat::Voice_SetVolume(VoiceOf(r, slot), volume);
}

void SFXCache_Reset() {
    while (s_lruHead) {
        SfxRecord* r = s_lruHead;
        UnloadRecord(r);
        PushFree(r);
    }
    for (SfxEntry& e : gSfxEntries) {
        e.state = SFX_NO_SAMPLE;
        e.record = nullptr;
    }
}

int32_t SFXCache_TotalSize() {
    int32_t total = 0;
    int count = 0;
    for (SfxRecord* r = s_lruHead; r; r = r->next) ++count;
    SfxRecord* r = s_lruHead;
    // The count is fixed beforehand because MakeRecent puts looping records behind the tail, where
    // the walk would meet them again. With a looping A before B, the list becomes B, A and the
    // walk still stops after two records.
    for (int i = 0; i < count && r; ++i) {
        SfxRecord* next = r->next;
        total += r->size;
        if (r->flags & kSfxFlagLooping) MakeRecent(r);
        r = next;
    }
    return total;
}

void SFXCache_Trim(int32_t budget) {
    int32_t total = SFXCache_TotalSize();
    SfxRecord* r = s_lruHead;
    while (r && total >= budget) {
        // The successor is read first, since PushFree reuses the next link for the free list. Busy
        // records are skipped, so the total can stay above the budget.
        SfxRecord* next = r->next;
        if (!RecordBusy(r)) {
            total -= r->size;
            UnloadRecord(r);
            PushFree(r);
        }
        r = next;
    }
}

// Only the voices are given back. The samples stay loaded and the list order is unchanged, so the
// next start needs no file access.
void SFXCache_EndDone() {
    for (SfxRecord* r = s_lruHead; r; r = r->next)
        for (int s = 0; s < kSfxInstances; ++s)
            if (r->voice[s] >= 0 && VoiceStatus(r, s) == plat::VOICE_DONE) EndSlot(r, s);
}

int SFXCache_LoadedCount() {
    int n = 0;
    for (SfxRecord* r = s_lruHead; r; r = r->next) ++n;
    return n;
}

const SfxRecord* SFXCache_LeastRecent() { return s_lruHead; }
