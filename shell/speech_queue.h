// The speech queue: spoken lines (NPC talk, narration, the party's remarks) played part
// after part from files named by the line's kind and number, and the speech state of
// every speaker that the dialogue code waits on.
#pragma once

#include <cstdint>

constexpr int kSpeechQueueLines = 32;
constexpr int kSpeakerSlots = 241;      // creature rows 0..239 and the narrator, 240
constexpr int kNarratorSlot = 240;

enum : int8_t {
    SPEECH_SILENT = 0,
    SPEECH_SPEAKING = 1,
    SPEECH_BETWEEN_PARTS = -2,
    SPEECH_NOT_FOUND = -1,
};

struct SpeechLine {
    int16_t speaker;   // creature row (240: the narrator)
    int16_t state;     // 0 first part due, 1 one-part file playing, 2 next part due, 3 part playing
    int16_t kind;      // 'C', 'K', 'N' or 'P'
    int16_t line;
    int16_t part;
    int32_t entry;     // cache entry, -1 when no file is loaded
    int32_t instance;
};

struct SpeechQueue {
    int32_t count;
    SpeechLine lines[kSpeechQueueLines];
};
extern SpeechQueue gSpeechQueue;
extern int8_t gSpeechState[kSpeakerSlots];
extern int32_t gNarrationPart;   // part of the narration line playing, -1 when none

void InitSFXQ();
void SpeechQueue_Clear();
// Appends a line; ignored for a speaker outside 0..240 or when 32 lines wait.
void SpeechQueue_Add(int speaker, int line, int kind);
// Once per simulation tick.
void SpeechQueue_Update();
// The file a line's part plays from (for checks).
void SpeechQueue_FileName(const SpeechLine& line, char* out, int size);
