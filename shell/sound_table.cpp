/*
 * Reads MONSOUND.DAT into a table of rows and ties rows to entries of the sound-effect cache.
 * LoadSOUNDS parses the file, marks every row as unregistered and registers the resident ones;
 * SFX_LoadIndex adds others on demand, and SFX_PlayIndex plays a row through its stored handle.
 * LoadSOUNDS must run before any lookup, because a zeroed handle would read as cache entry 0.
 * Registering only names a sound: its sample is loaded by the cache when it is first played.
 */
#include "shell/sound_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/files.h"
#include "shell/ambient_sound.h"
#include "shell/audio.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/sfx_cache.h"
#include "shell/speech_queue.h"
#include "shell/status_message.h"

MonSoundTable gMonSound;

namespace {

constexpr int kLineChars = 256;  // a line is read up to 255 characters

// Handles are not touched, so cache entries have to be deleted before or their handles reset
// after.
void ClearTable() {
    for (int i = 0; i < MAXIMUM_MSOUNDS; ++i) {
        std::free(gMonSound.name[i]);
        gMonSound.name[i] = nullptr;
        gMonSound.rate[i] = 0;
        gMonSound.resident[i] = 0;
    }
    gMonSound.count = 0;
}

void Report(const char* format, const char* text) {
    std::snprintf(gMessageBuffer, sizeof gMessageBuffer, format, text);
    ShowStatusMessage(gMessageBuffer);
}

// Looking for spaces is enough, because MonSound_Load has already turned tabs and line ends into
// spaces.
const char* SkipBlanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

// Reads a number up to a blank, a comma or the end of the line; stray characters are
// reported and skipped.
const char* ReadNumber(const char* p, int32_t* value) {
    int64_t n = 0;
    while (*p && *p != ' ' && *p != ',') {
        if (*p >= '0' && *p <= '9') {
            // Stops taking digits once nine are held, so the result fits 32 bits: 1234567890123
            // reads as 123456789. A stray character is passed over without ending the number, so
            // 1a2 reads as 12.
            if (n < 100000000) n = n * 10 + (*p - '0');
        } else {
            Report("MSND - Invalid Char in Digit: %s", p);
        }
        ++p;
    }
    *value = static_cast<int32_t>(n);
    return p;
}

// One row line after its number: , "file" [, rate] [, R]
void ParseRow(int32_t row, const char* p, const char* line) {
    p = SkipBlanks(p);
    if (*p == ',') ++p;
    else Report("MSND - Invalid Char: %s", p);
    p = SkipBlanks(p);
    if (*p == '"') ++p;
    else Report("MSND - Invalid Delim: %s", p);
    const char* close = std::strchr(p, '"');
    if (!close) {
        Report("MSND - Missing Delim: %s", line);
        return;
    }
    int limit = gMonSound.count < MAXIMUM_MSOUNDS ? gMonSound.count : MAXIMUM_MSOUNDS;
    if (row < 0 || row >= limit) {
        Report("MSND - Row Out Of Range: %s", line);
        return;
    }
    size_t length = static_cast<size_t>(close - p);
    // A later line for the same row replaces the earlier name.
    std::free(gMonSound.name[row]);
    gMonSound.name[row] = static_cast<char*>(Z4Malloc(static_cast<int32_t>(length + 1)));
    std::memcpy(gMonSound.name[row], p, length);
    gMonSound.name[row][length] = '\0';
    gMonSound.resident[row] = 0;
    gMonSound.rate[row] = kSoundBaseRate;  // a row without a rate plays at the base rate
    p = SkipBlanks(close + 1);
    if (*p != ',') return;
    p = SkipBlanks(p + 1);
    // The rate may be left out: with "wolf.wav", R the base rate stays and the test for R below
    // still applies.
    if (*p >= '0' && *p <= '9') {
        int32_t rate = 0;
        p = SkipBlanks(ReadNumber(p, &rate));
        gMonSound.rate[row] = rate;
        if (*p != ',') return;
        p = SkipBlanks(p + 1);
    }
    if (*p == 'R' || *p == 'r') gMonSound.resident[row] = 1;
}

// The row must have a name. The cache copies the path, so the local buffer is enough. Failure here
// means that no cache entry could be had, and it is fatal.
void RegisterRow(int row) {
    char file[300];
    std::snprintf(file, sizeof file, "sounds/%s", gMonSound.name[row]);
    int handle = SFXCache_Register(file, gMonSound.rate[row]);
    if (handle < 0) {
        char message[400];
        std::snprintf(message, sizeof message, "ZORN4: Unable To Load SFX: %s (%d)", file, handle);
        FatalError(message);
    }
    gMonSound.handle[row] = handle;
}

}  // namespace

void MonSound_Load() {
    FILE* file = plat::OpenFile("MONSOUND.DAT", "rt");
    if (!file) FatalError("ZORN4: MONSOUND.DAT FILE NOT FOUND!");
    bool haveCount = false;
    char line[kLineChars];
    while (std::fgets(line, sizeof line, file)) {
        for (char* c = line; *c; ++c)
            if (*c == '\t' || *c == '\r' || *c == '\n') *c = ' ';
        const char* p = SkipBlanks(line);
        bool negative = false;
        // A minus before the number switches the line off; it is skipped below without a report.
        while (*p == '-') {
            negative = true;
            p = SkipBlanks(p + 1);
        }
        if (*p == '\0' || *p == '*') continue;
        if (*p < '0' || *p > '9') {
            Report("Invalid Char :%s:\n", line);
            continue;
        }
        if (negative) continue;
        int32_t number = 0;
        p = ReadNumber(p, &number);
        // The first number in the file is the row count, and each later one starts a row. The old
        // table is cleared only at this point.
        if (!haveCount) {
            if (number > MAXIMUM_MSOUNDS) {
                std::fclose(file);
                FatalError("MAXIMUM_MSOUNDS EXCEEDED");
            }
            ClearTable();
            gMonSound.count = number;
            haveCount = true;
            continue;
        }
        ParseRow(number, p, line);
    }
    std::fclose(file);
}

void LoadSOUNDS() {
    MonSound_Load();
    // Handles are reset before the resident rows are registered, since -1 is what marks a row as
    // unregistered.
    for (int i = 0; i < MAXIMUM_MSOUNDS; ++i) gMonSound.handle[i] = -1;
    for (int i = 0; i < MAXIMUM_MSOUNDS; ++i)
        if (gMonSound.name[i] && gMonSound.resident[i]) RegisterRow(i);
}

void SFX_LoadIndex(int index) {
    if (index < 0 || index >= gMonSound.count || index >= MAXIMUM_MSOUNDS) return;
    if (gMonSound.handle[index] != -1 || gMonSound.resident[index] || !gMonSound.name[index]) return;
    RegisterRow(index);
}

// Does not register the row: one without a handle stays silent, so SFX_LoadIndex has to come first
// for non-resident rows.
void SFX_PlayIndex(int index, int kind, int emitterIndex, const float* offset) {
    if (index < 0 || index >= MAXIMUM_MSOUNDS) return;
    int handle = gMonSound.handle[index];
    if (handle < 0 || !gMonSound.name[index]) return;
    if (kind == EMIT_LISTENER) Sound_Play(handle, 0);
    else Sound_PlayAt(handle, 0, kind, emitterIndex, offset);
}

// Names and rates stay in the table, so SFX_LoadIndex can register the same rows again.
void SFX_FreeNonResident() {
    for (int i = 0; i < MAXIMUM_MSOUNDS; ++i) {
        if (gMonSound.handle[i] < 0 || gMonSound.resident[i]) continue;
        DeleteInstance(gMonSound.handle[i]);
        gMonSound.handle[i] = -1;
    }
}

void SFX_FreeAll() {
    for (int i = 0; i < MAXIMUM_MSOUNDS; ++i) {
        if (gMonSound.handle[i] >= 0) DeleteInstance(gMonSound.handle[i]);
        gMonSound.handle[i] = -1;
    }
    ClearTable();
}

// Ends voices only; samples stay loaded and handles stay valid, so sounds can be started again at
// once.
void Sound_StopAll() {
    LoopSound_Stop();
    SpeechQueue_Clear();
    for (int entry = 0; entry < kSfxEntries; ++entry)
        for (int slot = 0; slot < kSfxInstances; ++slot)
            if (SFXCache_HasVoice(entry, slot)) SFXCache_StopInstance(entry, slot);
}
