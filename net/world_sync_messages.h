// A joining machine's copy of the spoke: when it has loaded a spoke it asks the host, and the
// host answers with the spoke's whole dynamic state in a fixed order of packs (the terrain
// window, world objects, creatures, entity poses, switch poses, the party), ending with the
// counts and tables the joiner takes over. The object and creature packs are shared with the
// terrain block transfer (net/terrain_block_messages.h).
//
// The packs are built in place in gNetMsgBuffer behind the header, whose parameter word is
// gNetState.packCount: a pack must be sent before any other message uses the buffer.
#pragma once

#include <cstdint>

class ByteReader;
class ByteWriter;

constexpr int32_t kPackMessageLimit = 16384;   // object and creature pack messages stay below this
constexpr int32_t kObjectPackHeader = 8;       // type, record count
constexpr int32_t kCreaturePackHeader = 16;    // type, record count, creature rows, active NPCs
constexpr int32_t kPackRecordHead = 12;        // index or row, data bytes, tag or active index
constexpr int32_t kSwitchPackRecords = 8191;   // records of one switch pack
constexpr int32_t kSwitchPackRecordSize = 8;   // object index, animation slot
constexpr int32_t kEntityPackRecords = 3276;   // records of one entity pack
constexpr int32_t kEntityPackRecordSize = 20;  // piece, entity, pose, navigation index and blocked
constexpr int32_t kMsgSrqInitSize = 8;
constexpr int32_t kMsgSrqTerrMapSize = 16;
constexpr int32_t kMsgSrqDoneSize = 604;
constexpr int32_t kWorldCountsSize = 540;  // srqdone without the world-tag bases (terrmapbdone)

// The creature activity value the host hands on with the world's counts (1,000 by default),
// and its square.
extern int32_t gCreatureActivity;
extern int32_t gCreatureActivitySq;

// Any machine that has loaded a spoke: sync requested := 1; a joiner of a running game asks
// the host for the spoke's state (Z4sys_srqinit, its own id as parameter).
void NetMsg_SRQINIT();
// Host: answers the joiner the parameter names with the spoke's state, in the order above.
void ProcMsg_SRQINIT(const uint8_t* msg);

// Host with at least 2 players on a terrain spoke: tells joiner `dest` where the terrain
// window stands. The joiner it names moves its window there.
void NetMsg_SRQTERRMAP(int32_t dest, int blockX, int blockZ);
void ProcMsg_SRQTERRMAP(const uint8_t* msg);

// Appends world object `index` to the world-object pack in `buffer` at `offset` (skipped when
// the object does not exist or is one of the terrain file's own); sends the pack first when the record would
// not fit. The new offset.
int32_t NetMsg_ADDGTERPACK(int32_t dest, int index, uint8_t* buffer, int32_t offset);
// Sends the pack (type, count) of `size` bytes to `dest`, also when it holds no record.
void NetMsg_GTERPACK(int32_t dest, uint8_t* buffer, int32_t size);
// The creature pack: as the world-object pack, for creature rows in use, records from 16.
int32_t NetMsg_ADDGMONPACK(int32_t dest, int row, uint8_t* buffer, int32_t offset);
void NetMsg_GMONPACK(int32_t dest, uint8_t* buffer, int32_t size);

// The two pack builders behind the sync and terrain-transfer packs of `type`.
int32_t NetPack_AddObject(int32_t type, int32_t dest, int index, uint8_t* buffer, int32_t offset);
void NetPack_SendObjects(int32_t type, int32_t dest, uint8_t* buffer, int32_t size);
int32_t NetPack_AddCreature(int32_t type, int32_t dest, int row, uint8_t* buffer, int32_t offset);
void NetPack_SendCreatures(int32_t type, int32_t dest, uint8_t* buffer, int32_t size);

// Re-creates the objects of a received world-object pack (sync or terrain transfer). Every
// record's index, tag index and blob is checked; a bad record is skipped with a refusal.
void Net_ApplyObjectPack(const uint8_t* msg);
// Re-creates the creatures of a received creature pack, then takes over the header's
// creature-row and active-NPC counts. Bad header counts drop the pack; bad records are skipped.
void Net_ApplyMonsterPack(const uint8_t* msg);
void ProcMsg_GTERPACK(const uint8_t* msg);
void ProcMsg_GMONPACK(const uint8_t* msg);

// The switch pack: (object index, animation slot) records; the 8,192nd record sends the
// 8,191 before it. Sending puts the count in the parameter word and empties the pack.
void NetMsg_ADDSWITCHPACK(int32_t dest, int index, int slot);
void NetMsg_SWITCHPACK(int32_t dest);
// Shows each record's pose on an existing item or prop whose model has the slot loaded.
void ProcMsg_SWITCHPACK(const uint8_t* msg);
// The entity pack: one BSP entity pose each; 3,276 records a pack.
void NetMsg_ADDGENTPACK(int32_t dest, int piece, int entity, float pose, int navIndex, int navBlocked);
void NetMsg_GENTPACK(int32_t dest);
// Sets each named entity of a loaded piece to its pose, with its navigation point's blocked bit.
void ProcMsg_GENTPACK(const uint8_t* msg);

// Host: the world's counts and tables that end the sync, to `dest`.
void NetMsg_SRQDONE(int32_t dest);
// Joiner: takes over the counts and tables (all checked first), is in the world and no
// longer waits for the sync.
void ProcMsg_SRQDONE(const uint8_t* msg);

// The first 540 bytes of srqdone's body after the header's count: what the terrain transfer's
// end message carries too.
void NetMsg_WriteWorldCounts(ByteWriter& w);
// Reads and checks them (and the 16 world-tag bases when `withTagBases`); stores them only when
// every value fits its table. False (refused under `what`) otherwise.
bool Net_TakeWorldCounts(const uint8_t* msg, bool withTagBases, const char* what);

// The gOBJTag entry whose value is the object's tag, -1 when none is (a scan of every entry).
int WorldTag_FindForObject(int index);
