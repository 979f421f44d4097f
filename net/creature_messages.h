// The creature messages: creation and rebuild of a row (with its creature-state record) and
// single changes (equipment, object flags, removal, placement, tint, fire, ice, invulnerable).
// Every sender is a host broadcast: it does nothing unless this machine hosts a network game
// with at least 2 players. Every handler acts only while the local player is in the world.
// The NPC inventory message is net/npc_trade_messages.h.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgNewMonsSize = 1761;
constexpr int32_t kMsgMonRemakeSize = 1241;
constexpr int32_t kMsgMonClearSize = 8;
constexpr int32_t kMsgMonXlateSize = 40;
constexpr int32_t kMsgMonFadeSize = 24;
constexpr int32_t kMsgMonVanRemSize = 8;
constexpr int32_t kMsgMonOnFireSize = 40;
constexpr int32_t kMsgMonEquipSize = 12;
constexpr int32_t kMsgMonOnIceSize = 16;
constexpr int32_t kMsgMonGobjFlagsSize = 16;
constexpr int32_t kMsgVulnerableSize = 12;
constexpr int32_t kNewMonsActiveNPCs = 128;  // active-NPC entries a creation message carries
constexpr int32_t kNewMonsBody = 524;        // where the creature fields start in Z4sys_newmons
constexpr int32_t kMonRemakeBody = 4;        // and in Z4sys_monremake

void NetMsg_NEWMONS(int row);
void NetMsg_MONREMAKE(int row);
void NetMsg_MONEQUIP(int row, int16_t itemId, int16_t equip);
void NetMsg_MONGOBJFLAGS(int row, int32_t kind, int32_t value);
void NetMsg_MONVANREM(int row);
void NetMsg_MONCLEAR(int row);
void NetMsg_MONXLATE(int row);
void NetMsg_MONFADE(int row);
void NetMsg_MONONFIRE(int row);
void NetMsg_MONONICE(int row);
void NetMsg_VULNERABLE(int row, int32_t value);

void ProcMsg_NEWMONS(const uint8_t* msg);
void ProcMsg_MONREMAKE(const uint8_t* msg);
void ProcMsg_MONEQUIP(const uint8_t* msg);
void ProcMsg_MONGOBJFLAGS(const uint8_t* msg);
void ProcMsg_MONVANREM(const uint8_t* msg);
void ProcMsg_MONCLEAR(const uint8_t* msg);
void ProcMsg_MONXLATE(const uint8_t* msg);
void ProcMsg_MONFADE(const uint8_t* msg);
void ProcMsg_MONONFIRE(const uint8_t* msg);
void ProcMsg_MONONICE(const uint8_t* msg);
void ProcMsg_VULNERABLE(const uint8_t* msg);

// Checks shared by the message handlers: a creature row in the table and in use (a change
// for a free row is dropped as a refusal too); a point that is finite and inside the object
// grid; angles (1024ths of a turn) within kNetAngleLimit either way, which keeps every
// conversion to the 16-bit heading defined. Each logs its refusal under `what`.
constexpr float kNetAngleLimit = 32767.0f;
bool NetMsg_CheckRowInUse(int row, const char* what);
bool NetMsg_CheckPoint(const float* point, const char* what);
bool NetMsg_CheckFinite(const float* values, int count, const char* what);
bool NetMsg_CheckAngles(const float* angles, const char* what);
