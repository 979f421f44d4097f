// The queue of waiting event commands: entity moves and timed waits advanced once per frame;
// the interrupted code continues at the resume offset when the command completes.
#pragma once

#include <cstdint>

constexpr int MAX_QEVENTS = 128;

// One waiting command, 28 bytes as the spoke's saved state stores it. Where a pointer to the
// parameter block would be, the record keeps the index of the trigger that owns the block.
struct QEvent {
    int32_t offset;      // offset of the waiting instruction in the event code
    int32_t trigger;     // trigger whose parameter block the code runs with
    int32_t timer;       // ms left of a timed wait
    int32_t reserved[3];
    uint8_t active;
    uint8_t started;     // a timed wait has loaded its timer
    int16_t activator;
};
static_assert(sizeof(QEvent) == 28);

extern QEvent gQEvent[MAX_QEVENTS];
extern int16_t gQEventNext[MAX_QEVENTS];
extern int16_t gQEventPrev[MAX_QEVENTS];
extern int32_t qEventHEAD;
extern int32_t qEventTAIL;

// Entity sound kinds: start and stop sounds of the move commands.
constexpr int kEntitySoundKinds = 6;
struct EntitySoundKind {
    int16_t start;
    int16_t stop;
};
extern const EntitySoundKind gEntitySoundKind[kEntitySoundKinds];

void QEvent_Reset();
// Appends an entry for the instruction at `offset`; false (nothing queued) when `params` is
// not the parameter block of a loaded trigger. A full queue is fatal.
bool AddQEvent(int32_t offset, int32_t activator, int32_t* params);
void QEvent_Unlink(int index);
// Unlinks every queued move of the entity without continuing its code.
void PurgeQEvent(int32_t entityId);
// 0 while a move of the entity is queued, 1 otherwise.
int CheckQEvent(int32_t entityId);
// The int32 after the instruction's operand words; -1 when it lies outside the code.
int32_t QEvent_ResumeOffset(int32_t offset);
// Completes the entry: unlinks it and continues its code at the resume offset.
void QEventDone(int index, int32_t offset);
// One frame of every queued command (single player or host).
void ProcessEvQueue();

void EntitySound_Update(int piece, int entity, int kind, int phase, int32_t* params);
int32_t EntitySound_PlayAt(int piece, int entity, int sound);
void EntitySound_Stop(int sound, int32_t handle);
void EntitySound_Preload(int kind);
