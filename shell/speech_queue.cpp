/*
 * Plays queued voice lines from numbered sound files, one part after another. SpeechQueue_Add
 * appends a line in state 0, and each SpeechQueue_Update walks the queue: a due line starts its
 * part, a playing line is polled until its sound ends, and a line with no file left is removed.
 * The outcome is published per speaker in gSpeechState, which also holds back other lines through
 * MustWait. Several lines can play in the same tick when their speakers don't block each other.
 */
#include "shell/speech_queue.h"

#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "platform/sys/files.h"
#include "script/active_npcs.h"
#include "shell/audio.h"
#include "shell/entry.h"
#include "shell/game_paths.h"
#include "shell/sfx_cache.h"

SpeechQueue gSpeechQueue;
int8_t gSpeechState[kSpeakerSlots];
int32_t gNarrationPart = -1;

namespace {

constexpr int kNameBytes = 300;

int NpcNumberOf(int row) { return row >= 0 && row < MAX_MONSTER ? Monster[row].npcNumber : 0; }

// True while an active NPC with this number is speaking.
bool NpcSpeaking(int npcNumber) {
    // The count is capped so that the scan stays inside gActiveNPCs.
    int count = gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs;
    for (int i = 0; i < count; ++i) {
        int row = gActiveNPCs[i];
        // Only SPEECH_SPEAKING is above zero; the between-parts and not-found values are negative.
        // The row is range-checked first because it indexes both tables.
        if (row >= 0 && row < MAX_MONSTER && Monster[row].npcNumber == npcNumber && gSpeechState[row] > 0)
            return true;
    }
    return false;
}

// A speaker plays one file at a time. NPC 55 also waits for 54, and 59 for 58, but not the other
// way round.
bool MustWait(const SpeechLine& l) {
    if (gSpeechState[l.speaker] > 0) return true;
    int npc = NpcNumberOf(l.speaker);
    if (npc == 55 && NpcSpeaking(54)) return true;
    if (npc == 59 && NpcSpeaking(58)) return true;
    return false;
}

void RemoveLine(int i) {
    // Closes the gap and keeps the order: with 5 lines and i = 2, the 2 lines behind move down. A
    // reference to lines[i] then means the next line.
    std::memmove(&gSpeechQueue.lines[i], &gSpeechQueue.lines[i + 1],
                 sizeof(SpeechLine) * static_cast<size_t>(gSpeechQueue.count - i - 1));
    --gSpeechQueue.count;
}

// The speaker's head, where a speaker's voice comes from.
void HeadOffset(int row, float* offset) {
    offset[0] = offset[2] = 0.0f;
    offset[1] = row >= 0 && row < MAX_MONSTER ? Monster[row].height : 0.0f;
}

// Looks for the due part's file and starts it; false when the line ends here.
bool StartPart(SpeechLine& l) {
    char name[kNameBytes];
    SpeechQueue_FileName(l, name, sizeof name);
    if (l.kind == 'N') gNarrationPart = l.part;
    int entry = plat::FileExists(name) ? SFXCache_Register(name, kSoundBaseRate) : -1;
    if (entry < 0) {
        // No part count is stored, so a missing file is how a line ends. On part 0 it means the
        // line has no voice at all, which is reported as SPEECH_NOT_FOUND.
        gSpeechState[l.speaker] = l.part == 0 ? SPEECH_NOT_FOUND : SPEECH_SILENT;
        if (l.kind == 'N') gNarrationPart = -1;
        return false;
    }
    l.entry = entry;
    // A 'P' file name carries no part number, so asking for part 1 would play the same file again;
    // state 1 ends after one file.
    l.state = l.kind == 'P' ? 1 : 3;
    gSpeechState[l.speaker] = SPEECH_SPEAKING;
    if (l.kind == 'C' || l.kind == 'P') {
        float head[3];
        HeadOffset(l.speaker, head);
        l.instance = Sound_PlayAt(entry, 0, EMIT_SPEAKER, l.speaker, head);
    } else {
        l.instance = Sound_PlayAt(entry, 0, EMIT_SPEECH_FLAT, l.speaker, nullptr);
    }
    return true;
}

bool PartFinished(const SpeechLine& l) { return Sound_IsPlaying(l.entry, l.instance) == -1; }

}  // namespace

void SpeechQueue_FileName(const SpeechLine& l, char* out, int size) {
    const char* speech = gPathTable[PATH_SPEECH];
    const char* narrator = gPathTable[PATH_NARRATOR];
    switch (l.kind) {
    case 'C': {
        int npc = NpcNumberOf(l.speaker);
        std::snprintf(out, static_cast<size_t>(size), "%s%03d-%02d%02dwav/%c%c%04d%02d_%03d.wav", speech, npc, 16, 22,
                      gLanguage, 'C', l.line, l.part, npc);
        break;
    }
    case 'K':
        // The number in the name is the speaker's slot less 8, so speaker 10 uses folder
        // "K02-1611wav".
        std::snprintf(out, static_cast<size_t>(size), "%sK%02d-1611wav/%c%c%04d%02d_%03d.wav", speech, l.speaker - 8,
                      gLanguage, 'K', l.line, l.part, l.speaker - 8);
        break;
    case 'N':
        std::snprintf(out, static_cast<size_t>(size), "%s000-1611wav/%c%c%06d_%03d.wav", narrator, gLanguage, 'N',
                      l.line, l.part);
        break;
    default: std::snprintf(out, static_cast<size_t>(size), "pctalk/wav/pct%05d.wav", l.line); break;
    }
}

void InitSFXQ() {
    // Zeroing frees no cache entries; SpeechQueue_Clear deletes those first.
    std::memset(&gSpeechQueue, 0, sizeof gSpeechQueue);
    std::memset(gSpeechState, 0, sizeof gSpeechState);
}

void SpeechQueue_Clear() {
    for (int i = 0; i < gSpeechQueue.count; ++i) {
        const SpeechLine& l = gSpeechQueue.lines[i];
        // Lines of several parts hold a cache entry too; it is freed with the rest.
        if ((l.state == 1 || l.state == 3) && l.entry >= 0) DeleteInstance(l.entry);
    }
    InitSFXQ();
}

void SpeechQueue_Add(int speaker, int line, int kind) {
    if (speaker < 0 || speaker >= kSpeakerSlots) return;
    if (gSpeechQueue.count >= kSpeechQueueLines) return;
    SpeechLine& l = gSpeechQueue.lines[gSpeechQueue.count++];
    l = SpeechLine{static_cast<int16_t>(speaker), 0, static_cast<int16_t>(kind), static_cast<int16_t>(line), 0, -1, 0};
}

void SpeechQueue_Update() {
    int i = 0;
    // After a removal the next line sits at i, so those paths continue without advancing.
    while (i < gSpeechQueue.count) {
        SpeechLine& l = gSpeechQueue.lines[i];
        if (l.speaker < 0 || l.speaker >= kSpeakerSlots) {
            RemoveLine(i);
            continue;
        }
        switch (l.state) {
        case 0:
        case 2:
            if (MustWait(l)) break;
            if (!StartPart(l)) {
                RemoveLine(i);
                continue;
            }
            break;
        case 1:
            if (!PartFinished(l)) break;
            DeleteInstance(l.entry);
            gSpeechState[l.speaker] = SPEECH_SILENT;
            RemoveLine(i);
            continue;
        case 3:
            if (!PartFinished(l)) break;
            DeleteInstance(l.entry);
            // The entry was just deleted, so it is forgotten. The next part starts on a later
            // update, from state 2.
            l.entry = -1;
            ++l.part;
            gSpeechState[l.speaker] = SPEECH_BETWEEN_PARTS;
            l.state = 2;
            if (l.kind == 'N') gNarrationPart = l.part;
            break;
        default: break;
        }
        ++i;
    }
}
