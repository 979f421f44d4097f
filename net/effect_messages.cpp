// Sounds, spell visuals, weapon trails, burning weapons, bone emitters, the moon-bridge
// teleport request and the game status.
#include "net/effect_messages.h"

#include <cstdio>
#include <cstring>

#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "objects/bone_emitters.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_effects.h"
#include "script/party_teleport.h"
#include "shell/byte_io.h"
#include "shell/game_loop.h"
#include "shell/sound_table.h"
#include "shell/spoke.h"
#include "shell/stay.h"

namespace {

// These values travel as the first word behind the message type, so all machines in a game must
// agree on them.
constexpr int kGameStatusRevival = 1, kGameStatusEndGame = 2, kGameStatusLeave = 3;

// Reads the word behind the 4-byte type, which holds the row in the row-addressed messages.
int32_t Param(const uint8_t* msg) {
    ByteReader r(msg + 4, 4);
    return r.i32();
}

// The creature row a row-addressed effect names, when it is in use (a row outside the
// table is refused).
int RowInUse(const uint8_t* msg, const char* what) {
    // Returns -1 both outside the world and for a refused row, so callers need one test for either
    // case.
    if (!Net_LocalInWorld()) return -1;
    const int32_t row = Param(msg);
    return NetMsg_CheckRowInUse(row, what) ? row : -1;
}

// Common exit of the senders here, apart from the teleport request. The message is also handled on
// this machine, so a sender starts no sound or effect itself; doing so would start it twice.
void LocalThenBroadcast(const ByteWriter& w) { NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w)); }

}  // namespace

// --- Sounds --------------------------------------------------------------------------------

void NetMsg_SFX(int sound, int emitterKind, int emitterValue, const float* offset) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_sfx, sound);
    w.i32(emitterKind);
    w.i32(emitterValue);
    // A null offset is sent as three zeros, which keeps the message length fixed.
    for (int i = 0; i < 3; ++i) w.f32(offset ? offset[i] : 0.0f);
    LocalThenBroadcast(w);
}

void NetMsg_PLAYSFX2D(int sound) {
    static const float kNoOffset[3] = {0, 0, 0};
    // Uses the ordinary sound message with emitter kind 0 and value -1, so the handler needs no
    // second form.
    NetMsg_SFX(sound, 0, -1, kNoOffset);
}

void ProcMsg_SFX(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgSfxSize - 4);
    // Declarators in one statement are evaluated left to right, so these reads follow the order in
    // which NetMsg_SFX wrote them. Moved into the arguments of a single call, their order would no
    // longer be certain.
    const int32_t sound = r.i32(), kind = r.i32(), value = r.i32();
    float offset[3];
    for (float& v : offset) v = r.f32();
    // The slot comes from the message, so it is bounded before it is used as an index.
    if (sound < 0 || sound >= MAXIMUM_MSOUNDS) {
        NetMsg_Refuse("ProcMsg_SFX: sound slot %d refused", sound);
        return;
    }
    if (!NetMsg_CheckFinite(offset, 3, "ProcMsg_SFX")) return;
    SFX_PlayIndex(sound, kind, value, offset);
}

// --- Spell visuals, trails, burning weapons, bone emitters ---------------------------------

void NetMsg_EFX(int type, const float* start, const int32_t* params, const float* target, int32_t ownerTag,
                int32_t targetTag, int32_t value, int32_t extra, int32_t flags) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_efx, type);
    // Both points must be given; only params may be null and is then sent as zeros.
    for (int i = 0; i < 3; ++i) w.f32(start[i]);
    for (int i = 0; i < 3; ++i) w.f32(target[i]);
    for (int i = 0; i < kEffectParams; ++i) w.i32(params ? params[i] : 0);
    w.i32(ownerTag);
    w.i32(targetTag);
    w.i32(value);
    w.i32(extra);
    w.i32(flags);
    LocalThenBroadcast(w);
}

void ProcMsg_EFX(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgEfxSize - 4);
    const int32_t type = r.i32();
    // Start and target are read as one run, 0 to 2 and 3 to 5, so a single finite check covers
    // both.
    float points[6];
    for (float& v : points) v = r.f32();
    int32_t params[kEffectParams];
    for (int32_t& v : params) v = r.i32();
    const int32_t owner = r.i32(), target = r.i32(), value = r.i32(), extra = r.i32(), flags = r.i32();
    if (!NetMsg_CheckFinite(points, 6, "ProcMsg_EFX")) return;
    // The spell row is checked against the spell table here; SPELLEFF_Start refuses a bad type.
    if (value < -1 || value >= kNumSpells) {
        NetMsg_Refuse("ProcMsg_EFX: effect %d spell %d refused", type, value);
        return;
    }
    // The first nine parameter words are the bit patterns of floats: the word 0x3F800000 becomes
    // 1.0f. The copy takes 36 bytes, so kEffectParams must not drop below 9.
    float orientation[9];
    std::memcpy(orientation, params, sizeof orientation);
    SPELLEFF_Start(nullptr, type, points, orientation, points + 3, owner, target, value, extra, flags);
}

void NetMsg_FIRESWORD(int row, const int32_t* params) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_firesword, row);
    // The caller's array must hold kFireSwordParams words; unlike in NetMsg_EFX, null isn't
    // accepted.
    for (int i = 0; i < kFireSwordParams; ++i) w.i32(params[i]);
    LocalThenBroadcast(w);
}

void ProcMsg_FIRESWORD(const uint8_t* msg) {
    const int row = RowInUse(msg, "ProcMsg_FIRESWORD");
    if (row < 0) return;
    // Starts at byte 8, as RowInUse has already read the row at byte 4.
    ByteReader r(msg + 8, kMsgFireSwordSize - 8);
    int32_t params[kFireSwordParams];
    for (int32_t& v : params) v = r.i32();
    StartFireSwordWords(row, params);
}

void NetMsg_SWTRAILSTART(int row, int32_t key, int32_t colour, int32_t width) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_swtrailstart, row);
    // The attachment is named by its key and not by its slot, so the slot numbers on two machines
    // need not match.
    w.i32(key);
    w.i32(colour);
    w.i32(width);
    LocalThenBroadcast(w);
}

void ProcMsg_SWTRAILSTART(const uint8_t* msg) {
    const int row = RowInUse(msg, "ProcMsg_SWTRAILSTART");
    if (row < 0) return;
    ByteReader r(msg + 8, 12);
    const int32_t key = r.i32(), colour = r.i32(), width = r.i32();
    // Each machine looks up its own slot for the key. When it finds none the trail is dropped, and
    // the object and attachment are followed only behind that test.
    const int slot = FindAttachSlot(row, key);
    if (slot >= 0) StartWeaponTrail(Monster[row].obj->attach[slot]->object, Monster[row].obj, colour, width);
}

void NetMsg_SWTRAILEND(int row, int32_t key) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_swtrailend, row);
    w.i32(key);
    LocalThenBroadcast(w);
}

void ProcMsg_SWTRAILEND(const uint8_t* msg) {
    const int row = RowInUse(msg, "ProcMsg_SWTRAILEND");
    if (row < 0) return;
    ByteReader r(msg + 8, 4);
    // The same lookup as at the start of the trail; an end whose attachment is already gone does
    // nothing.
    const int slot = FindAttachSlot(row, r.i32());
    if (slot >= 0) StopWeaponTrail(Monster[row].obj->attach[slot]->object);
}

void NetMsg_BONEEMITSTART(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t value) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_boneemitstart, row);
    w.i32(preset);
    w.i32(key);
    // A fixed number of textures is sent, so the caller's array must hold kBoneEmitterTextures
    // entries.
    for (int i = 0; i < kBoneEmitterTextures; ++i) w.i32(textures[i]);
    w.i32(sound);
    w.i32(value);
    LocalThenBroadcast(w);
}

void ProcMsg_BONEEMITSTART(const uint8_t* msg) {
    const int row = RowInUse(msg, "ProcMsg_BONEEMITSTART");
    if (row < 0) return;
    ByteReader r(msg + 8, kMsgBoneEmitStartSize - 8);
    const int32_t preset = r.i32(), key = r.i32();
    int32_t textures[kBoneEmitterTextures];
    for (int32_t& t : textures) t = r.i32();
    const int32_t sound = r.i32(), value = r.i32();
    // A second start for the same row and key is ignored, even with another preset or sound: the
    // running emitter stays until it is ended.
    if (!IsBoneEmitterActive(row, key)) StartBoneEmitter(row, preset, key, textures, sound, value);
}

void NetMsg_BONEEMITEND(int row, int32_t key) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_boneemitend, row);
    w.i32(key);
    LocalThenBroadcast(w);
}

void ProcMsg_BONEEMITEND(const uint8_t* msg) {
    const int row = RowInUse(msg, "ProcMsg_BONEEMITEND");
    if (row < 0) return;
    ByteReader r(msg + 8, 4);
    // Addressed by the same row and key that the start message used.
    StopBoneEmitters(row, r.i32());
}

// --- Moon-bridge teleport and game status --------------------------------------------------

void NetMsg_MBTELEPORT(int spoke, int entry, const float* point) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mbteleport, spoke);
    w.i32(entry);
    for (int i = 0; i < 3; ++i) w.f32(point[i]);
    // Sent as a request and not through LocalThenBroadcast, because only the machine with world
    // authority acts on it.
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MBTELEPORT(const uint8_t* msg) {
    // Only the world's authority moves the party; a joiner that receives the request drops it.
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ZORN4: *ERROR* Non-Controller Received MBTELEPORT!");
        return;
    }
    // Comes after the authority test, so a machine without authority logs its refusal even while
    // it is outside the world.
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgMbTeleportSize - 4);
    const int32_t spoke = r.i32(), entry = r.i32();
    float point[3];
    for (float& v : point) v = r.f32();
    if (spoke < 0 || spoke > kMaxSpoke) {
        NetMsg_Refuse("ProcMsg_MBTELEPORT: spoke %d refused", spoke);
        return;
    }
    if (!NetMsg_CheckFinite(point, 3, "ProcMsg_MBTELEPORT")) return;
    // The teleport is only noted here and nothing moves yet. All fields are overwritten together,
    // so a second request arriving before the first is picked up replaces it.
    gPendingPartyTeleport.pending = 1;
    gPendingPartyTeleport.spoke = spoke;
    gPendingPartyTeleport.entry = entry;
    std::memcpy(gPendingPartyTeleport.point, point, sizeof point);
}

void NetMsg_GAMESTATUS(int kind, int value) {
    // Without authority the call does nothing, on this machine as well, since the local handling
    // is part of the send.
    if (!Net_HasWorldAuthority()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_gamestatus, kind);
    w.i32(value);
    LocalThenBroadcast(w);
}

void ProcMsg_GAMESTATUS(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, 8);
    const int32_t kind = r.i32(), value = r.i32();
    // Only the revival case uses the value. An unknown kind is ignored without a log line.
    switch (kind) {
        case kGameStatusRevival:
            // Reduced to 0 or 1: a received 5 is stored as 1.
            gReviveItemRule = value != 0 ? 1 : 0;
            break;
        case kGameStatusEndGame:
            gEndMovieRequest = 1;
            break;
        case kGameStatusLeave:
            // Changes the game state directly, where the end-game case above only raises a request
            // flag.
            gGameState = GS_HOSTQUIT;
            break;
        default:
            break;
    }
}
