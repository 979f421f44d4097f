// The dialog queue: every spoken or narrated line the player reads in the world waits here
// in order; once a frame the first line is formatted into the message log or the speech box,
// its speech is started, timed, ended, and the next line follows.
#pragma once

#include <cstdint>

constexpr int kDialogQueueEntries = 128;
constexpr int kDialogQueueLines = 127;           // a push onto 127 queued lines is ignored
constexpr int32_t kDialogWaitForNpc = 10000000;  // playback state: the NPC system ends the line
constexpr int32_t kDialogHoldMs = 2000;          // the windows stay this long after a line
constexpr int32_t kDialogLineBaseMs = 2000;
constexpr int32_t kDialogLineCharMs = 50;

// Dialog kinds: how a line is formatted, started and ended.
enum : int32_t {
    DIALOG_SYSTEM = 0,     // 0, 1, 2 and unknown kinds: a log line shown once
    DIALOG_NPC = 3,        // 3, 6 and 9: an NPC line in the log, ended by its speech
    DIALOG_NARRATION = 4,  // narration: the narrator speaks the line number given as speaker
    DIALOG_NOTE = 5,
    DIALOG_NPC_ANSWER = 6,
    DIALOG_PC = 7,          // titled with the controlled PC's name
    DIALOG_SPEECH_BOX = 8,  // an NPC line in the speech box
    DIALOG_NPC_QUESTION = 9,
};

struct DialogEntry {
    char* text;       // the queue's own copy, released when the entry is popped
    int32_t speaker;  // NPC lines: the NPC system's handle; narration: the speech number
    int32_t kind;
};

struct DialogQueue {
    int32_t count;  // entry 0 is the line being shown
    DialogEntry entries[kDialogQueueEntries];
    int32_t state;     // of entry 0: 0 not started, > 0 running (ms or kDialogWaitForNpc), -1 finished
    int32_t progress;  // the last narration progress seen for the line
};
extern DialogQueue gDialogQueue;

// Window hold timer (ms): -1 holds the message windows open, > 0 counts down, 0 lets them
// close. Deferred hold: 1 arms a 2000 ms hold when the player is free again, -1 closes at
// once then, 0 nothing deferred.
extern int32_t gDialogHoldTimer;
extern int32_t gDialogDeferredHold;

// Appends a copy of the text; ignored for null or empty text and when 127 lines wait.
void DialogQueue_PushBack(const char* text, int speaker, int kind);
// Inserts a copy right after the line being shown (first when the queue is empty); a
// running line then ends at the next update so the new one follows.
void DialogQueue_PushNext(const char* text, int speaker, int kind);
// Removes the line being shown; fatal on an empty queue.
void DialogQueue_PopFront();
// 2000 ms + 50 ms a character.
int32_t DialogQueue_LineDuration(const char* text);
// Once per simulation tick.
void DialogQueue_Update();
// Empties the queue, the hold words, the speech blocks and the message log (spoke load and
// level start).
void Dialog_Reset();
// As Dialog_Reset, keeping the message log (spoke unload, leaving the world).
void DialogQueue_Clear();
// True while the controlled PC is in a conversation, trading or talking.
bool Dialog_PlayerBusy();
