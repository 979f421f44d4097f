// The world state file "Z4WORLD.DAT": the world clock, the NPC script state, the event
// switches and four reserved blocks, 19,656 bytes in a fixed order. The same fields, split
// by the spawn-zone rows, are part of a savegame's world-state block.
#pragma once

#include <cstdint>

#include "script/npc_data.h"
#include "script/scene.h"

class ByteReader;
class ByteWriter;

constexpr char kWorldDatName[] = "Z4WORLD.DAT";
constexpr int kWorldDatSize = 19656;
constexpr int32_t kWorldStartTime = 1000;  // day 0, 10:00 (DDHHMM)

// Memory blocks that nothing but the world state file and the savegame reads or writes.
struct WorldReservedBlocks {
    uint8_t block256[256];
    uint8_t block768[768];
    uint8_t block32[32];
    uint8_t block96[96];
};
extern WorldReservedBlocks gWorldReserved;

// The fields of the file, as read, before any of them is applied.
struct WorldDatFields {
    uint32_t seconds;
    int32_t encounterHoldMs;
    int16_t scriptCounters[kNpcNumbers];
    uint32_t scriptBits[kNpcNumbers];
    uint8_t switchState[kSceneSpokes][kSpokeSwitches];
    int32_t timers[32];
    int32_t globalFlags[256];
    WorldReservedBlocks reserved;
};

// Fills the fields from memory, and puts them back (the clock through WorldTime_SetSeconds).
void WorldDat_Capture(WorldDatFields* f);
void WorldDat_Apply(const WorldDatFields& f);
// The first seven fields (clock to global flags) and the four reserved blocks, each in file
// order and width; the savegame puts the spawn-zone rows between the two.
void WorldDat_PutScriptFields(ByteWriter& w, const WorldDatFields& f);
void WorldDat_PutReserved(ByteWriter& w, const WorldDatFields& f);
void WorldDat_TakeScriptFields(ByteReader& r, WorldDatFields* f);
void WorldDat_TakeReserved(ByteReader& r, WorldDatFields* f);
// The whole file's bytes from memory.
void WorldDat_Bytes(ByteWriter& w);
// True when `size` bytes are a whole world state file (then `out` holds its fields).
bool WorldDat_Parse(const uint8_t* data, size_t size, WorldDatFields* out);

// The message requester the saved-game files show their failures with (MsgReq_Show; tests
// put a recorder in its place). The text is also logged.
extern void (*gSaveNotice)(const char* text);
// Formats system text `id` with one name (the text is never a printf format) and shows it.
void SaveNotice_Show(int id, const char* name);

// Writes the file whole (replacing the old one only once the new one is on disk): 0, or -1
// with system text 3003 shown and the reason logged.
int WorldDat_Write();
// Reads the file: 0. A missing file starts the world fresh (clock at the start time, script
// state, switches and reserved blocks cleared; the encounter hold keeps its value), writes
// it and returns -1; a file of another size is reported in the status box and the log and
// then treated the same way.
int WorldDat_Read();
