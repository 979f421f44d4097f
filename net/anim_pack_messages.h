// The animation pack (Z4sys_animpack, guaranteed): the animations the starters began this frame,
// replayed on the other machines. Any machine of a network game sends its own. The pack owns a
// buffer of tagged records that stays below kAnimPackBytes bytes; the tag is the record's type:
//   Z4sys_endpartanim   (10 bytes) int32 tag, int16 creature row, float seconds
//   Z4sys_endpartloopan (10 bytes) int32 tag, int16 creature row, float seconds
//   Z4sys_actionanim    (16 bytes) int32 tag, int16 creature row, int16 action code, float extra, float speed
//   Z4sys_baseanim      (12 bytes) int32 tag, int16 creature row, int16 state code, float speed
//   Z4sys_propanim      (12 bytes) int32 tag, int16 world object index, int16 prop code, float speed
// Each ADD does nothing outside a network game and sends the pack first when the record would
// bring it to kAnimPackBytes. The simulation tick flushes it at its end.
#pragma once

#include <cstdint>

constexpr int32_t kAnimPackBytes = 4096;  // the records stay below this
constexpr int32_t kAnimEndPartSize = 10;
constexpr int32_t kAnimActionSize = 16;
constexpr int32_t kAnimBaseSize = 12;
constexpr int32_t kAnimPropSize = 12;

void NetMsg_ADDENDPARTANIM(int row, float seconds);
void NetMsg_ADDENDPARTLOOPAN(int row, float seconds);
void NetMsg_ADDACTIONANIM(int row, int action, float extra, float speed);
void NetMsg_ADDBASEANIM(int row, int state, float speed);
void NetMsg_ADDPROPANIM(int objectIndex, int code, float speed);
// In a network game of at least 2 players sends the queued records to every other player
// when there are any; the pack is emptied in every case.
void NetMsg_ANIMPACK();

// A receiver in the world starts each record's animation with the broadcast flag clear. A
// record of a creature row not in use or of a world object that does not exist is skipped; a
// row or index outside its table, a value that is not finite, or a hero's record from a joiner
// that does not own the hero is refused and skipped; an unknown tag ends the pack.
void ProcMsg_ANIMPACK(const uint8_t* msg);
