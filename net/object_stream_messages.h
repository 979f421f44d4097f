// The host's object-motion streams: where the items and props that moved this frame now stand.
// The push pack (Z4sys_pushpack, guaranteed) carries the objects the event code and the scripted
// props move; the object stream (Z4sys_objstream, not guaranteed) the ones that fall, are
// pushed, spun or walked, and missiles in flight. Each stream owns a buffer of one message of
// at most kMotionStreamRecords records of kMotionRecordSize bytes:
//   int32 object tag, float x, y, z base position, three float angles (1024ths).
// A stream holds one record per object: adding an object already queued overwrites its record
// with the current placement, so a message never carries two records of one object. A full
// stream sends itself before taking the next object. The simulation tick flushes both at its end.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int32_t kMotionStreamRecords = 584;
constexpr int32_t kMotionRecordSize = 28;

// Queues the object's placement in the push pack. Objects whose tag has no item or prop bit
// (0x48000000) are not taken.
void NetMsg_ADDPUSHPACK(const GOBJ* obj);
// With at least 2 players: NetMsg_ADDPUSHPACK for every object of the moved chain from `head`
// (its movedNext links).
void NetMsg_ADDPUSHPACKLIST(const GOBJ* head);
// The host of a session of at least 2 players sends the queued records to every other player
// (guaranteed) when there are any; the queue is emptied in every case.
void NetMsg_PUSHPACK();

// The same three operations for the object stream, which is sent not guaranteed.
void NetMsg_ADDOBJSTREAM(const GOBJ* obj);
void NetMsg_ADDOBJSTREAMLIST(const GOBJ* head);
void NetMsg_OBJSTREAM();

// Receivers in the world place each record's object (grid, world geometry, emitter 64 units
// above the base, riders of a mover). A tag without an item or prop bit shows a warning and
// is skipped; a record naming no world object, a point outside the object grid or angles out
// of range is refused and skipped. The records after it still apply.
void ProcMsg_PUSHPACK(const uint8_t* msg);
void ProcMsg_OBJSTREAM(const uint8_t* msg);
