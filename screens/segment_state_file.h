// The segment state file "Z4SEGnn.GAM": what a left spoke keeps of its changed state (world
// objects, monsters, NPCs and their message queue, moved BSP entities, switch and trap states,
// the scene records and the waiting event commands). Written whole when the party leaves a
// spoke or a savegame is made, read back while the spoke loads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteWriter;

// Header words: (offset, count) of each section, then the message queue's offset.
enum SegHeaderWord : int {
    SEGH_SWITCH_TIMERS = 0,
    SEGH_TRAP_STATES = 2,
    SEGH_ENTITY_STATES = 4,
    SEGH_OBJECTS = 6,
    SEGH_RESERVED = 8,
    SEGH_NPCS = 10,
    SEGH_MONSTERS = 12,
    SEGH_GLOBALS = 14,
    SEGH_TRIGGERS = 16,
    SEGH_BOUND_AREAS = 18,
    SEGH_SPECIALS = 20,
    SEGH_SWITCHES = 22,
    SEGH_TRAPS = 24,
    SEGH_NPC_MSGQ = 26,
    kSegHeaderWords = 27,
};
constexpr int kSegHeaderBytes = kSegHeaderWords * 4;

// The header of the file being written or last read.
extern int32_t gSegHeader[kSegHeaderWords];

// gSaveGameLoading (screens/savegame_file.h), set by the savegame loader around the level
// set-up, keeps the stunned and resting creatures in the states the file stored.

// Writes the current spoke's state file whole (a new file renamed over the old one once it is
// complete). `leaving` 1: the party leaves the spoke, so the NPC message queue and the NPCs'
// talk state are not kept. A terrain spoke first stores its terrain objects. When the file
// cannot be written the status box says so, the old file stays and the result is -1; 0 when
// it was written.
int SegWrite_Segment(const char* name, int leaving);
// Reads the file and replaces the loaded spoke's initial state with it: 0 when it was
// applied, -1 when the file is missing or damaged (then nothing has changed, the damage is
// in the status box and the log, and the caller loads the initial state).
int SegRead_Segment(const char* name);

// The spoke's state as the file's bytes (what SegWrite_Segment writes).
std::string SegState_Build(int leaving);
// Checks a file image whole against the loaded spoke's tables without changing anything;
// false with the reason in `why` when it is damaged.
bool SegState_Check(const uint8_t* data, size_t size, std::string* why);
// Checks and, when sound, applies a file image; false (nothing changed) when damaged.
bool SegState_Apply(const uint8_t* data, size_t size, std::string* why);

// One moved-entity record of the file being written (counted in the header).
void SegWrite_EventRecord(ByteWriter* file, int32_t piece, int32_t entity, float pose, int32_t navIndex,
                          int32_t navBlocked);
