// The effect, missile and object messages: sounds, spell visuals, weapon trails, burning
// weapons, bone emitters, the moon-bridge teleport request, moving BSP entities, ridden
// objects, game status, missiles, attachments and object tweaks. Each sender follows the
// pattern named beside it; every handler acts only while the local player is in the world.
#pragma once

#include <cstdint>

struct GOBJ;

// Message sizes, header included.
constexpr int32_t kMsgSfxSize = 28;
constexpr int32_t kMsgEfxSize = 88;
constexpr int32_t kMsgFireSwordSize = 44;
constexpr int32_t kMsgSwTrailStartSize = 20;
constexpr int32_t kMsgSwTrailEndSize = 12;
constexpr int32_t kMsgBoneEmitStartSize = 36;
constexpr int32_t kMsgBoneEmitEndSize = 12;
constexpr int32_t kMsgMbTeleportSize = 24;
constexpr int32_t kMsgMoventHeaderSize = 28;
constexpr int32_t kMsgMoventRecordSize = 28;
constexpr int32_t kMoventMaxRecords = 584;  // moved objects one entity message carries
constexpr int32_t kMsgRideObjSize = 32;
constexpr int32_t kMsgGameStatusSize = 12;
constexpr int32_t kMsgNewMissileSize = 12;
constexpr int32_t kMsgMslMoveSize = 32;
constexpr int32_t kMsgMslAttachSize = 16;
constexpr int32_t kMsgNewAttachSize = 16;
constexpr int32_t kMsgObjTwidSize = 20;

// Local, then broadcast.
void NetMsg_SFX(int sound, int emitterKind, int emitterValue, const float* offset);
void NetMsg_PLAYSFX2D(int sound);
void NetMsg_EFX(int type, const float* start, const int32_t* params, const float* target, int32_t ownerTag,
                int32_t targetTag, int32_t value, int32_t extra, int32_t flags);
void NetMsg_FIRESWORD(int row, const int32_t* params);
void NetMsg_SWTRAILSTART(int row, int32_t key, int32_t colour, int32_t width);
void NetMsg_SWTRAILEND(int row, int32_t key);
void NetMsg_BONEEMITSTART(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t value);
void NetMsg_BONEEMITEND(int row, int32_t key);
// Host or single player: local, then broadcast; a joiner does nothing.
void NetMsg_RIDEOBJ(int32_t tag, const float* move);
void NetMsg_GAMESTATUS(int kind, int value);
void NetMsg_OBJTWID(int objectIndex, int kind, int a, int b);
// Request.
void NetMsg_MBTELEPORT(int spoke, int entry, const float* point);
// Host broadcasts.
void NetMsg_MOVENT(int piece, int entity, float pose, int navIndex, int navBlocked, const GOBJ* movedChain);
void NetMsg_NEWMISSILE(int objectIndex, int visible);
void NetMsg_MSLATTACH(int objectIndex, int row, int32_t key);
void NetMsg_NEWATTACH(int row, int32_t itemRecord, int32_t attachCode);
// Host with at least 2 players: adds the missile to the object stream.
void NetMsg_MISSILESTREAM(int objectIndex);

void ProcMsg_SFX(const uint8_t* msg);
void ProcMsg_EFX(const uint8_t* msg);
void ProcMsg_FIRESWORD(const uint8_t* msg);
void ProcMsg_SWTRAILSTART(const uint8_t* msg);
void ProcMsg_SWTRAILEND(const uint8_t* msg);
void ProcMsg_BONEEMITSTART(const uint8_t* msg);
void ProcMsg_BONEEMITEND(const uint8_t* msg);
void ProcMsg_MBTELEPORT(const uint8_t* msg);
void ProcMsg_MOVENT(const uint8_t* msg);
void ProcMsg_RIDEOBJ(const uint8_t* msg);
void ProcMsg_GAMESTATUS(const uint8_t* msg);
void ProcMsg_NEWMISSILE(const uint8_t* msg);
void ProcMsg_MSLMOVE(const uint8_t* msg);
void ProcMsg_MSLATTACH(const uint8_t* msg);
void ProcMsg_NEWATTACH(const uint8_t* msg);
void ProcMsg_OBJTWID(const uint8_t* msg);
