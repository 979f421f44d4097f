// The NPC dialogue messages: requests from the PC's side to the NPC's script (the host queues
// an action), the lines, reply locks and farewells from the script's machine to the PC's owner,
// the NPC state kept alike on every machine, and the quest, map, heraldry and text requests
// NPC scripts send. A peer's request is checked against what the host sent before an action
// is queued; a bad one is refused with a log line.
#pragma once

#include <cstdint>

constexpr int kNpcTalkTextChars = 81;  // the text a talk message carries
constexpr int32_t kMsgNpcMsgHead = 48;
constexpr int32_t kNpcMsgTextMax = 1023;  // characters of an NPC line message

// Requests to the script's machine.
void NetMsg_NPCINITTALK(int npc, int row);
// Asks the NPC about a keyword (or a typed text, cut to kNpcTalkTextChars).
void NetMsg_NPCTALK(int npc, int row, int argument, int keyword, const char* text);
// The chosen reply of a question: NPC row, PC row, resume address, reply index, first reply.
void NetMsg_REPLY(int npc, int row, int resume, int index, int firstReply);
// A line the script waits for has ended on the PC's machine.
void NetMsg_NPCMDR(int npc, int row, int resume, int key);
void NetMsg_NPCDONETALK(int npc, int row);
void NetMsg_NPCDONETRADE(int npc, int row);
// The PC says farewell (or walked off).
void NetMsg_NPCBYE(int npc, int row);

// From the script's machine to the PC's side.
void NetMsg_NPCMSG(int npc, const char* text, int speaker, int listener, int resume, int replies, int speech, int key,
                   int firstReply, int kind);
void NetMsg_RLOCK(int npc, int row, int resume, int replies, int firstReply);
void NetMsg_NPCKILLMSGQ(int npc, int row);
void NetMsg_NPCADIOS(int npc, int row);
void NetMsg_NPCTALKMODE(int row, int npc);
void NetMsg_NPCKILLSPEECH(int row, int speaker);

// NPC state kept alike on every machine.
void NetMsg_NPCFLAGS(int npc);
void NetMsg_NPCCOUNTFLAG(int npc, int pcIndex, int counter);
void NetMsg_NPCREGS(int reg, int row);

// Requests of NPC scripts and event code to the PC's owner.
void NetMsg_QUESTLOG(int row, int questId);
void NetMsg_MAPTAG(int row, int marker, int value);
void NetMsg_HERALDRY(int row, int value);
void NetMsg_PCQFLAG(int row, int flag, int value);
// Sends quest flag `flag` of party row `row` as its record holds it to player `playerId`
// (the moonbridge page tells the host); nothing without peers or to the local player.
void NetMsg_PCQFLAGTo(int32_t playerId, int row, int flag);
// Shows text `text` to player `playerId` (0: every player, the local one included).
void NetMsg_TEXTMSG(int32_t playerId, int text, int extra);

void ProcMsg_NPCINITTALK(const uint8_t* msg);
void ProcMsg_NPCTALK(const uint8_t* msg);
void ProcMsg_REPLY(const uint8_t* msg);
void ProcMsg_NPCMDR(const uint8_t* msg);
void ProcMsg_NPCDONETALK(const uint8_t* msg);
void ProcMsg_NPCDONETRADE(const uint8_t* msg);
void ProcMsg_NPCBYE(const uint8_t* msg);
void ProcMsg_NPCMSG(const uint8_t* msg);
void ProcMsg_RLOCK(const uint8_t* msg);
void ProcMsg_NPCKILLMSGQ(const uint8_t* msg);
void ProcMsg_NPCADIOS(const uint8_t* msg);
void ProcMsg_NPCTALKMODE(const uint8_t* msg);
void ProcMsg_NPCKILLSPEECH(const uint8_t* msg);
void ProcMsg_NPCFLAGS(const uint8_t* msg);
void ProcMsg_NPCCOUNTFLAG(const uint8_t* msg);
void ProcMsg_NPCREGS(const uint8_t* msg);
void ProcMsg_QUESTLOG(const uint8_t* msg);
void ProcMsg_MAPTAG(const uint8_t* msg);
void ProcMsg_HERALDRY(const uint8_t* msg);
void ProcMsg_PCQFLAG(const uint8_t* msg);
void ProcMsg_TEXTMSG(const uint8_t* msg);
void ProcMsg_PCTALK(const uint8_t* msg);
