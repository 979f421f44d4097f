// The timed game-event queue: blows, launches, spell effects, thefts, bashes, sounds,
// weapon trails and attachment changes that land when their delay runs out. Single player
// or host only; events are never saved.
#pragma once

#include <cstdint>

constexpr int ZEMEVENT_QUEUESIZE = 255;  // queued events at most; the newest is dropped

// Event types.
enum ZEMEventType : int32_t {
    ZEMEV_MELEEHIT = 1,
    ZEMEV_MONSTERLAUNCH = 2,
    ZEMEV_PCLAUNCH = 3,
    ZEMEV_BASH = 4,
    ZEMEV_THROW = 5,
    ZEMEV_STEALGOLD = 6,
    ZEMEV_SPELLEFFECT = 7,
    ZEMEV_FEETVISUAL = 20,
    ZEMEV_TRAILSTART = 40,
    ZEMEV_TRAILEND = 41,
    ZEMEV_EMITTEREND = 43,
    ZEMEV_SOUND = 50,
    ZEMEV_ATTACH = 60,
};

struct ZEMEvent {
    int32_t source;  // acting creature row or -1
    int32_t target;  // row acted on, or a type's own value
    int32_t type;
    int32_t parameter;  // type's own; often two 16-bit halves
    int32_t delay;      // ms until due
    int32_t word5;
    int32_t word6;
    int32_t word7;  // types 3, 7 and 50: above 0 waits for the caster's hold time
};

extern ZEMEvent gZEMEvents[ZEMEVENT_QUEUESIZE];
extern int32_t gZEMEventCount;

// Appends an event due in `seconds` (whole ms); a full queue drops it with a warning.
void ZEMEvent_AddEvent(int source, int target, int type, int parameter, float seconds, int word5, int word6, int word7);
// Removes every event of the row except trail and emitter ends.
void ZEMEvent_RemoveMonsterEvents(int row);
// Removes the row's events of `type` whose word 6 is `key` (-1: any).
void ZEMEvent_RemoveEvents(int row, int type, int key);
void ZEMEvent_ClearQueue();
// Counts the delays down by the frame time and fires every due event, once per tick.
void ZEMEvent_ProcessQueue();
