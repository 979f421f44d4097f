// The object-use requests of a player character (inspect, smash, using a switch, picking an
// item up and drinking at a fountain) and their answers.
#pragma once

#include <cstdint>

// The trap a character faces after using a trapped object, waiting for the player's choice.
struct PCTrapPrompt {
    int32_t active;
    int32_t kind;   // the chosen trap kind
    int32_t level;  // the trap's level
    int32_t jam;    // the given-up flag (-1 once the character gave up)
    int32_t object;
};
extern PCTrapPrompt gPCTrapPrompt[8];

constexpr int32_t kMsgInspectSize = 12;
constexpr int32_t kMsgInspectAckSize = 36;

// Party row `row` inspects, or smashes, the object of `tag`; the row is busy until the answer.
// Sent to the host, handled at once in single player.
void NetMsg_INSPECT(int row, int32_t tag);
void NetMsg_SMASH(int row, int32_t tag);

void ProcMsg_INSPECT(const uint8_t* msg);
void ProcMsg_SMASH(const uint8_t* msg);
// Serves the answers of both inspect and smash.
void ProcMsg_INSPECTACK(const uint8_t* msg);

constexpr int32_t kMsgHitSwSize = 12;
// Party row `row` uses the switch of `tag` (a world tag, or a BSP entity reference); the row
// is busy until the answer. Sent to the host, handled at once in single player.
void NetMsg_HITSW(int row, int32_t tag);
constexpr int32_t kMsgHitSwAckSize = 88;
// Host only: a switch reference (a BSP entity, or the BSP bit) goes straight to the switch;
// anything else through its trap record first, then the switch. Answered to the owner.
void ProcMsg_HITSW(const uint8_t* msg);
// Restores the PC's action state and trap prompt as the inspect answer does.
void ProcMsg_HITSWACK(const uint8_t* msg);

constexpr int32_t kMsgReqItemSize = 16;
// Party row `row` picks up the world item of `tag`; `value` travels with the request. Not
// sent when the world object does not exist.
void NetMsg_REQITEM(int row, int32_t tag, int value);
// Host only: the trap of the item first, else the pick-up; answered to the owner.
void ProcMsg_REQITEM(const uint8_t* msg);
void ProcMsg_REQITEMACK(const uint8_t* msg);

constexpr int32_t kMsgFountainSize = 12;
// Party row `row` drinks at the fountain of `tag`; marks the row as having used an object.
void NetMsg_FOUNTAIN(int row, int32_t tag);
constexpr int32_t kMsgFountainAckSize = 16;
// Host only: the party row drinks at the fountain (the request marks the row as having used
// an object); the four action-state words are answered to the owner.
void ProcMsg_FOUNTAIN(const uint8_t* msg);
void ProcMsg_FOUNTAINACK(const uint8_t* msg);
