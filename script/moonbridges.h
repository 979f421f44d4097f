// Moonbridge spawn events: monsters that arrive one after another at a point of the spoke,
// each announced by a scripted bolt and spawned after a delay. Event command 94 starts an
// event; the scene's frame update advances every active one (single player and host only).
// An event runs for a counted number of arrivals, while a switch stays on, or in waves that
// wait until their monsters have died; a creature in the event's block area holds it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMoonbridgeEvents = 16;       // events running at once
constexpr int kMoonbridgeWaveMax = 25;      // spawned rows one wave tracks
constexpr int kMoonbridgeOperands = 19;     // operand words of command 94
constexpr int kMoonbridgePropRecord = 506;  // the moonbridge prop: a bolt object of it lifts the spawn point

// Entry flags.
constexpr int32_t kMoonbridgeActive = 0x1;
constexpr int32_t kMoonbridgeArmed = 0x2;  // the bolt has flown; the spawn waits for its delay
// Mode bit of a wave whose monsters have all been spawned.
constexpr int16_t kMoonbridgeWaveComplete = 0x2;

// One event. Stored raw in the spoke's segment state (16 entries of 144 bytes).
struct MoonbridgeEvent {
    int32_t flags;
    int32_t blockArea;   // bound area number; no bolt and no spawn while a creature stands in it
    int32_t monster;     // monster record spawned next
    int32_t remaining;   // arrivals left in counted mode
    float point[3];      // spawn point, world units
    float angles[3];     // 0, heading, 0
    float clearance;     // radius handed to the placement test
    int32_t spawnFlags;  // 0x80: spawn without placement tests
    int32_t sound;       // arrival sound handed to the spawn
    int32_t boltKind;    // missile kind of the arrival bolt, -1 for none
    int32_t boltSound;
    int32_t boltObject;  // world tag of the object the bolt rises from, 0 for the spawn point
    int32_t boltHeight;
    int32_t armedDelay;  // ms from the bolt to the spawn
    int32_t timer;       // ms left in the current wait
    int32_t restDelay;   // ms from a spawn to the next bolt
    int32_t switchNum;   // switch of the current spoke, 0 for none
    int16_t tracked;     // spawned rows listed
    int16_t waveSize;    // 0 no waves, else 1..25
    int16_t mode;        // 0 counted or switch mode, else waves (kMoonbridgeWaveComplete when done)
    int16_t spawned;     // monsters spawned in wave mode
    int16_t spawnedRows[kMoonbridgeWaveMax];  // -1 free
    int16_t padding;
};
static_assert(sizeof(MoonbridgeEvent) == 144);
static_assert(offsetof(MoonbridgeEvent, point) == 16 && offsetof(MoonbridgeEvent, switchNum) == 80 &&
              offsetof(MoonbridgeEvent, tracked) == 84 && offsetof(MoonbridgeEvent, spawnedRows) == 92 &&
              offsetof(MoonbridgeEvent, padding) == 142);

extern MoonbridgeEvent gMoonbridgeEvents[kMoonbridgeEvents];

// Reads the 19 operand words at `offset` (each selecting a parameter of `params`), starts an
// event from them and returns the offset behind the operands. All entries busy: entry 0 is
// taken over. A BSP piece that is not loaded is fatal.
int32_t Moonbridge_Start(int32_t offset, int32_t* params);
// One frame of an active entry.
void MoonbridgeEvent_Update(MoonbridgeEvent& event);
// Advances every active entry (once per frame).
void Moonbridges_Update();
// Ends every entry (scene load).
void Moonbridges_Reset();
// 1 when no living, counted creature stands inside bound area `area`'s box (bounds included),
// else 0. A number that names none of the spoke's areas blocks nothing: 1.
int BoundArea_IsEmpty(int area);
// The monster an event spawns after `monster`: a follow-up of its record on the record's
// chance, else `monster` itself. `count` gets the arrivals the follow-up brings (its group
// maximum, or 1), 0 when the same monster comes back.
int Moonbridge_NextMonster(int monster, int* count);
