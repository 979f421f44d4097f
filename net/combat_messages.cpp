// The hit-reaction and status messages: senders and handlers.
#include "net/combat_messages.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/combat_services.h"
#include "creatures/combat_sounds.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "render/model_manager.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/player_move.h"
#include "shell/status_lines.h"

namespace {

constexpr int16_t kBlockingState = 5;  // body or action state of a raised guard

// Without a network game every party row counts as local; in one, the row's owner must be this
// machine's player. The row indexes gPCData unchecked, so callers test its range first.
bool OwnedHere(int row) { return !gNetState.running || gPCData[row].owner == gNetState.localPlayerId; }

}  // namespace

// The force goes out before the direction, the order ProcMsg_BLASTPC reads them in. With 4 bytes
// of type, 4 of row and four floats the message is the 24 bytes of kMsgBlastPCSize.
void NetMsg_BLASTPC(int row, const float* direction, float force) {
    if (row < 0 || row >= kPartySize || !direction) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_blastpc, row);
    w.f32(force);
    for (int i = 0; i < 3; ++i) w.f32(direction[i]);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_BLASTPC(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgBlastPCSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_BLASTPC");
    if (row < 0) return;
    float push[4];  // force, then the direction
    for (float& v : push) v = r.f32();
    // The row was range-checked above, which OwnedHere needs. A push for another machine's hero is
    // refused, since only the owner applies it.
    if (!OwnedHere(row)) {
        NetMsg_Refuse("ProcMsg_BLASTPC: party row %d is not ours", row);
        return;
    }
    if (!NetMsg_CheckFinite(push, 4, "ProcMsg_BLASTPC") || !NetMsg_CheckRowInUse(row, "ProcMsg_BLASTPC")) return;
    // push[0] is the force and push + 1 points at the three direction floats.
    ApplyCreatureImpulse(row, push + 1, push[0]);
}

// The row travels as the message parameter, and PCAnswer_WriteActionState supplies the rest. Its
// layout has to match PCAnswer_ReadActionState, which the handler uses.
void NetMsg_BLOCKEND(int32_t playerId, int row) {
    if (!Net_HasPeers() || playerId == gNetState.localPlayerId || row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_blockend, row);
    PCAnswer_WriteActionState(w, row);
    NetMsg_SendGuaranteed(playerId, Z4sys_blockend, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_BLOCKEND(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgBlockEndSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_BLOCKEND");
    if (row < 0 || !NetMsg_CheckSenderSpeaksForRow(row, "ProcMsg_BLOCKEND") ||
        !NetMsg_CheckRowInUse(row, "ProcMsg_BLOCKEND"))
        return;
    MonsterData& m = Monster[row];
    // A row that has already left the block in both its body and its action state ignores the
    // message, so a late answer cannot overwrite a newer action.
    if (m.bodyState != kBlockingState && m.actionState != kBlockingState) return;
    // Kept so that the host, or a single player, can put its own body state back after the
    // received action state is read in; a joiner takes the received one.
    const int16_t bodyState = m.bodyState;
    PCAnswer_ReadActionState(r, row);
    if (!Net_IsJoiner()) m.bodyState = bodyState;
    if (row == gControlPC) Move_RestoreInput();
}

void NetMsg_AFFLI(int row) {
    if (!Net_HasPeers() || !Monster_RowInTable(row)) return;
    if (row >= kPartySize && Net_IsJoiner()) return;  // a creature's statuses come from the host
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_affli, row);
    // The statuses take 64 bytes, the two speeds 8 and the timer 4; with 8 bytes of type and row
    // that makes the 84 of kMsgAffliSize. A change to kMonsterStatuses changes the size too.
    for (const MonsterStatus& s : m.statuses) w.i32(s.value);
    w.f32(m.animSpeed[0]);
    w.f32(m.animSpeed[1]);
    w.i32(m.poisonTimer);
    NetMsg_SendGuaranteed(0, Z4sys_affli, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_AFFLI(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgAffliSize - 4);
    const int row = r.i32();
    if (!NetMsg_CheckRowInUse(row, "ProcMsg_AFFLI")) return;
    if (!NetMsg_CheckSenderSpeaksForCreature(row, "ProcMsg_AFFLI")) return;
    int32_t statuses[kMonsterStatuses];
    for (int32_t& v : statuses) v = r.i32();
    // The braces guarantee that the two reads run left to right, so the first speed sent lands in
    // speeds[0].
    float speeds[2] = {r.f32(), r.f32()};
    const int32_t statusWord = r.i32();
    // Everything is read into locals and the speeds are tested before the first write, so a
    // refused message leaves the creature unchanged.
    if (!NetMsg_CheckFinite(speeds, 2, "ProcMsg_AFFLI")) return;
    MonsterData& m = Monster[row];
    for (int i = 0; i < kMonsterStatuses; ++i) m.statuses[i].value = statuses[i];
    m.animSpeed[0] = speeds[0];
    m.animSpeed[1] = speeds[1];
    m.poisonTimer = statusWord;
    // The instance keeps one speed: the first.
    if (m.obj && m.obj->model) m.obj->model->speed = m.animSpeed[0];
    // Rows from kPartySize up are creatures without a party record. For a hero the statuses and
    // the timer are copied to gPCData as well, so that record and creature row agree.
    if (row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    // The memcpy below moves the whole block, so both arrays must have the same size.
    static_assert(sizeof pc.statuses == sizeof statuses);
    std::memcpy(pc.statuses, statuses, sizeof statuses);
    pc.poisonTimer = statusWord;
}

void NetMsg_STATMSG(int row, const char* text) {
    if (row < 0 || row >= kPartySize || !text) return;
    // The scan stops at 255 characters: a text of 300 is sent as its first 255, and the NUL is
    // added separately.
    const size_t length = strnlen(text, kStatusTextMax);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_statmsg, row);
    w.bytes(text, length);
    w.u8(0);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_STATMSG(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    if (NetMsg_PartyRow(ByteReader(msg + 4, 4).i32(), "ProcMsg_STATMSG") < 0) return;
    char text[kStatusTextMax + 1];
    const char* in = reinterpret_cast<const char*>(msg + kMsgStatMsgHeadSize);
    // The search for the NUL is bounded, so a text without one is cut at 255 characters and still
    // fits the 256-byte buffer with its own NUL.
    const size_t length = strnlen(in, kStatusTextMax);
    std::memcpy(text, in, length);
    text[length] = 0;
    StatusText_Add(text);
}

void NetMsg_FALLDAM(int row, int amount, int flags, int timeMs, const float* position) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse || !position) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_falldam, row);
    // The order on the wire is amount, time, flags, which differs from the parameter order of this
    // function. ProcMsg_FALLDAM reads it the same way.
    w.i32(amount);
    w.i32(timeMs);
    w.i32(flags);
    for (int i = 0; i < 3; ++i) w.f32(position[i]);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_FALLDAM(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ProcMsg_FALLDAM: not the host");
        return;
    }
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgFallDamSize - 4);
    const int row = r.i32();
    const int32_t amount = r.i32(), timeMs = r.i32(), flags = r.i32();
    float position[3];
    for (float& v : position) v = r.f32();
    if (!NetMsg_CheckRowInUse(row, "ProcMsg_FALLDAM") || !NetMsg_CheckFinite(position, 3, "ProcMsg_FALLDAM")) return;
    // For a party row the sender must own the hero; rows from kPartySize up skip this test.
    if (row < kPartySize && !NetMsg_CheckSenderOwnsRow(row, "ProcMsg_FALLDAM")) return;
    // Sound -1 is passed when the flags do not ask for a hurt sound.
    const int sound = (flags & FALLDAM_HURT_SOUND) ? PickHurtSoundId(amount) : -1;
    if (!(flags & FALLDAM_NO_DAMAGE))
        DamageMonster(row, amount, -1, nullptr, sound, (flags & FALLDAM_HEAVY) ? DMODE_HEAVY : DMODE_PLAIN, 0);
    // Each flag acts by itself: 0x16 (stun, react, no damage) deals nothing, yet still pushes the
    // creature and may stun it.
    if (flags & FALLDAM_REACT) ReactMonsterToHit(-1, row, amount, position);
    // A stun never shortens a running one: with timeMs 1500 a body timer of 500 is replaced by a
    // stun of 1.5 seconds, while a timer of 2000 stays.
    if ((flags & FALLDAM_STUN) && Monster[row].bodyTimer < timeMs)
        SetMonsterHitStun(row, static_cast<float>(timeMs) / 1000.0f);
}
