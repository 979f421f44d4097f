// Game messages the event code sends alongside the creature, effect, object and NPC messages
// it gets through the headers included here: the creature state of a row and the removal of
// a world object. The push-pack list entry waits for the world-state streams (its send is
// noted).
#pragma once

#include <cstdint>

#include "net/character_messages.h"
#include "net/creature_messages.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/npc_messages.h"

struct ItemInstance;

constexpr int32_t kMsgDelTerroSize = 8;
constexpr int32_t kMsgPManSize = 8 + 352;

// Removes world object `objectIndex` here, then on the peers when at least 2 players are
// present.
void NetMsg_DELTERRO(int objectIndex);
// In the world: DestroyTerrObject for an index of the object table.
void ProcMsg_DELTERRO(const uint8_t* msg);
// With at least 2 players: creature row `row`'s whole state to every other machine. A row
// not in use only shows "ZORN4: ERROR - NetMsg_PMAN Monster==NULL" (not waited on).
void NetMsg_PMAN(int row);
// A row's state from a peer, for a row in use (a hero's only from its owner or the host); a
// record that fails the creature-state check changes nothing.
void ProcMsg_PMAN(const uint8_t* msg);
