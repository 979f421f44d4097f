// The speech queue: file names by kind, parts in order, speaker states.
#include <gtest/gtest.h>

#include <string>

#include "creatures/monster_data.h"
#include "script/active_npcs.h"
#include "shell/audio.h"
#include "shell/sfx_cache.h"
#include "shell/speech_queue.h"
#include "tools/kit/sound_files.h"

namespace {
// Gives each test the demo sound files, an open audio layer, an empty cache and an empty queue.
void OpenSpeech() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    InitSFXQ();
}
std::string Playing(int i) {
    const SpeechLine& l = gSpeechQueue.lines[i];
    // A line that has not started has entry -1, and a freed cache entry has a null name; both give
    // an empty string instead of an invalid access.
    return l.entry >= 0 && gSfxEntries[l.entry].name ? gSfxEntries[l.entry].name : "";
}
// Ends the part the line plays, as if it had been heard to the end.
void Finish(int i) { Sound_Stop(gSpeechQueue.lines[i].entry, gSpeechQueue.lines[i].instance); }
}  // namespace

TEST(SpeechQueue, NarrationPlaysItsPartsThenEnds) {
    OpenSpeech();
    SpeechQueue_Add(kNarratorSlot, 1234, 'N');
    SpeechQueue_Update();
    EXPECT_EQ(Playing(0), "SPEECH/000-1611wav/EN001234_000.wav");
    EXPECT_EQ(gNarrationPart, 0);
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_SPEAKING);
    SpeechQueue_Update();  // still playing
    EXPECT_EQ(gSpeechQueue.lines[0].part, 0);
    // Moving to the next part takes two updates: the first notices the end, advances the part and
    // reports the pause between parts, the second starts the new file.
    Finish(0);
    SpeechQueue_Update();
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_BETWEEN_PARTS);
    EXPECT_EQ(gNarrationPart, 1);
    SpeechQueue_Update();
    EXPECT_EQ(Playing(0), "SPEECH/000-1611wav/EN001234_001.wav");
    Finish(0);
    SpeechQueue_Update();
    // Running out of parts is how a narration ends. Since earlier parts were heard, the speaker
    // goes back to silent and not to SPEECH_NOT_FOUND.
    SpeechQueue_Update();  // part 2 is missing: the line ends
    EXPECT_EQ(gSpeechQueue.count, 0);
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_SILENT);
    EXPECT_EQ(gNarrationPart, -1);
}

TEST(SpeechQueue, LinesOfOneSpeakerPlayInOrder) {
    OpenSpeech();
    Monster[3].inUse = 1;
    // The first two lines use the same file on purpose of the check below: only the falling count
    // tells the second playing from the first.
    SpeechQueue_Add(3, 42, 'P');
    SpeechQueue_Add(3, 42, 'P');
    SpeechQueue_Add(3, 99, 'P');  // no such file
    SpeechQueue_Update();
    EXPECT_EQ(Playing(0), "pctalk/wav/pct00042.wav");
    EXPECT_EQ(gSpeechQueue.lines[1].entry, -1);  // waits for the speaker
    EXPECT_EQ(gSfxEntries[gSpeechQueue.lines[0].entry].rate, 22050);
    Finish(0);
    // Unlike narration parts, a finished line and the start of the next fit in one update. The
    // remaining lines move down, so the second line is now at index 0.
    SpeechQueue_Update();  // the first ends, the second starts
    EXPECT_EQ(gSpeechQueue.count, 2);
    EXPECT_EQ(Playing(0), "pctalk/wav/pct00042.wav");
    EXPECT_EQ(gSpeechState[3], SPEECH_SPEAKING);
    Finish(0);
    SpeechQueue_Update();
    SpeechQueue_Update();
    EXPECT_EQ(gSpeechQueue.count, 0);
    EXPECT_EQ(gSpeechState[3], SPEECH_NOT_FOUND);  // the last line had no file
}

TEST(SpeechQueue, FileNamesByKindAndLimits) {
    OpenSpeech();
    Monster[20].npcNumber = 12;
    SpeechLine c{20, 0, 'C', 42, 1, -1, 0};
    SpeechLine k{9, 0, 'K', 7, 0, -1, 0};
    char name[300];
    SpeechQueue_FileName(c, name, sizeof name);
    EXPECT_STREQ(name, "SPEECH/012-1622wav/EC004201_012.wav");
    SpeechQueue_FileName(k, name, sizeof name);
    EXPECT_STREQ(name, "SPEECH/K01-1611wav/EK000700_001.wav");

    // One line more than the queue holds: the extra one is dropped and the lines already waiting
    // keep their places.
    for (int i = 0; i < 33; ++i) SpeechQueue_Add(100, i, 'P');
    EXPECT_EQ(gSpeechQueue.count, kSpeechQueueLines);
    EXPECT_EQ(gSpeechQueue.lines[31].line, 31);
    InitSFXQ();
    // Speaker slots out of range are refused, so the queue stays empty.
    SpeechQueue_Add(-1, 1, 'P');
    SpeechQueue_Add(241, 1, 'P');
    SpeechQueue_Add(5000, 1, 'P');
    EXPECT_EQ(gSpeechQueue.count, 0);
}

TEST(SpeechQueue, NpcWaitsWhileItsPartnerSpeaks) {
    OpenSpeech();
    Monster[40].inUse = Monster[41].inUse = 1;
    Monster[40].npcNumber = 54;
    Monster[41].npcNumber = 55;
    gActiveNPCCount = 1;
    // Slot 40 is an active NPC and its state is set by hand, with no sound behind it. That alone
    // is enough to hold back the line of slot 41.
    gActiveNPCs[0] = 40;
    gSpeechState[40] = SPEECH_SPEAKING;
    SpeechQueue_Add(41, 1, 'C');
    SpeechQueue_Update();
    EXPECT_EQ(gSpeechQueue.count, 1);
    // Still silent and not SPEECH_NOT_FOUND: the line has no file, but a waiting line has not
    // looked for one yet.
    EXPECT_EQ(gSpeechState[41], SPEECH_SILENT);
    gSpeechState[40] = SPEECH_SILENT;
    SpeechQueue_Update();  // its turn: no file, the line ends
    EXPECT_EQ(gSpeechQueue.count, 0);
    EXPECT_EQ(gSpeechState[41], SPEECH_NOT_FOUND);
}
