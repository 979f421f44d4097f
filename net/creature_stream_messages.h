// The host's creature streams, filled by the creature update (creatures/monster_update.cpp) and
// sent not guaranteed.
//
// PC pack (Z4sys_pcpack): a 24-byte header (type, record count, int32 world game seconds,
// int32 encounter hold-off, float slow-motion scale, int32 slow-motion state), then one
// kPCPackRecordSize record per party row and per mount a hero rides:
//   int16 creature row, uint16 frame flag word (the row's liquid flags), uint16 body-object
//   motion state, float x 3 position, float x 3 angles, float swim pitch (party rows; 0 for a
//   mount), int16 x 4 body, action, movement and action sub-state, int32 body timer, int32
//   action timer.
// Monster stream (Z4sys_mdpack): an 8-byte header (type, record count), then up to
// kMotionStreamRecords records of kMonsterStreamRecordSize bytes:
//   int16 creature row (8 and up), uint16 target (0x8000 none; else bits 0..12 the target
//   row, bit 13 engaged, bit 14 the row's faces-target flag), float x 3 position, float
//   heading, int16 x 3 body, action and movement state, uint8 the NPC record's talk state (255
//   without one), one unused byte.
// Both apply on a receiver only while it is in the world, synchronised, not changing spoke and
// not held by a terrain-block transfer.
#pragma once

#include <cstdint>

constexpr int32_t kPCPackHeaderSize = 24;
constexpr int32_t kPCPackRecordSize = 50;
constexpr int32_t kPCPackRecords = 16;  // the eight heroes and the mounts they ride
constexpr int32_t kMonsterStreamRecordSize = 28;

// Host of a network game: appends the row's motion to the PC pack (sending the pack first
// when it is full).
void NetMsg_ADDPCPACK(int row);
// Host of a session of at least 2 players with records queued: sends the PC pack to every
// other player. The pack is emptied in every case.
void NetMsg_PCPACK();
// Appends the motion of creature row `row` (8 and up) to the monster stream, sending the
// stream first when it holds kMotionStreamRecords records. A party row is refused with the
// warning "NetMsg_ADDMONSTERSTREAM: PC Monster in MONSTERSTREAM!".
void NetMsg_ADDMONSTERSTREAM(int row);
// As NetMsg_PCPACK, for the monster stream.
void NetMsg_MONSTERSTREAM();

// A joiner takes the host's world time, encounter hold-off and slow motion, and places each
// record's row. The hero this machine controls keeps its own position (its timers are taken),
// and while it has no pending order also its orientation and state words, as does the mount
// it rides.
void ProcMsg_PCPACK(const uint8_t* msg);
// A joiner takes each monster's target, heading and state words; a moving monster glides to
// the received position, a standing one is placed there at once.
void ProcMsg_MONSTERSTREAM(const uint8_t* msg);

// Shared by the stream handlers: true while a joiner applies the creature streams (in the
// world, synchronised, its spoke loaded, no terrain-block transfer running).
bool NetStream_CreaturesApply();
// Moves creature row `row` to `position`: its body is linked in the object grid there and
// placed (SyncMonsterObject). The row must be in use.
void NetStream_PlaceCreature(int row, const float* position);
// True when the three state words lie in the ranges the creature code knows; refuses under
// `what` otherwise.
bool NetStream_CheckStates(int16_t body, int16_t action, int16_t move, const char* what);
