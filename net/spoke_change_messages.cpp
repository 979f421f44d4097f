// The segment-load states of a change of spoke and the load position of a loaded network
// game: senders and handlers.
#include "net/spoke_change_messages.h"

#include <cmath>
#include <cstring>

#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "shell/stay.h"

namespace {

// The spoke, flag and position a segment-load or load-position message carries.
struct LoadPlace {
    // Holds the number exactly as received until CheckPlace has confined it to 0 through
    // kMaxSpoke.
    int32_t spoke;
    int32_t useLoadPosition;
    float position[3];
};

// Callers test the result for a negative value before they index the player table with it.
int LocalSlot() { return Multi_GetPlayerIndex(gNetState.localPlayerId); }

void SetOwnState(int32_t state) {
    const int slot = LocalSlot();
    if (slot >= 0) gNetPlayerTable.segmentLoad[slot] = static_cast<uint8_t>(state);
}

// Where the party stands: what the states other than 2 carry.
void PartyPosition(float* out) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(gPartyPosition[i]);
}

// The reads follow the order in which NetMsg_SEGLOAD writes, and the reader must already stand
// past the sender and the state. The load-position answer can't be read with this, as its entry
// number lies between spoke and flag.
LoadPlace ReadPlace(ByteReader& r) {
    LoadPlace p;
    p.spoke = r.i32();
    p.useLoadPosition = r.i32();
    for (float& v : p.position) v = r.f32();
    return p;
}

// A spoke and load position from the host: the spoke in the table, the flag 0 or 1, the
// position finite and, where a terrain spoke starts from it, inside the world.
bool CheckPlace(const LoadPlace& p, const char* what) {
    if (p.spoke < 0 || p.spoke > kMaxSpoke) {
        NetMsg_Refuse("%s: spoke %d refused", what, p.spoke);
        return false;
    }
    if (p.useLoadPosition != 0 && p.useLoadPosition != 1) {
        NetMsg_Refuse("%s: load-position flag %d refused", what, p.useLoadPosition);
        return false;
    }
    if (!NetMsg_CheckFinite(p.position, 3, what)) return false;
    // The world bounds matter only when flag and terrain spoke come together: with flag 0, or with
    // a spoke from kTerrainSpokes up, a finite position is enough.
    return !(p.useLoadPosition && p.spoke < kTerrainSpokes) || NetMsg_CheckPoint(p.position, what);
}

// A message a joiner takes only from the host of its session.
bool FromHost(const char* what) {
    // A message handled locally, not received, has no sender to compare and passes.
    if (!ProcMsg_IsReceived() || ProcMsg_Sender() == NetMsg_HostPlayerId()) return true;
    NetMsg_Refuse("%s: not from the host", what);
    return false;
}

}  // namespace

void NetMsg_SEGLOAD(int state, int spoke, int useLoadPosition, const float* position) {
    // Leaves before anything is stored, so without peers a joiner's own state stays unchanged too.
    if (!gNetState.running || !Net_HasPeers()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_segload, gNetState.localPlayerId);
    w.i32(state);
    w.i32(spoke);
    w.i32(useLoadPosition);
    for (int i = 0; i < 3; ++i) w.f32(position ? position[i] : 0.0f);
    const int32_t size = NetMsg_Finish(w);
    if (!gNetState.isHost) {
        // Stored here because the host doesn't echo a joiner's report back.
        SetOwnState(state);
        NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), Z4sys_segload, gNetMsgBuffer, size);
        return;
    }
    // The joiners store state 0 without answering it, so the host has to clear their entries
    // itself; otherwise a 3 from this change would still stand there at the next one.
    if (state == SEGLOAD_RUNNING) std::memset(gNetPlayerTable.segmentLoad, 0, sizeof gNetPlayerTable.segmentLoad);
    NetMsg_Broadcast(gNetMsgBuffer, size);
}

void ProcMsg_SEGLOAD(const uint8_t* msg) {
    // After the 4-byte header come seven 4-byte fields: sender, state, spoke, flag and three
    // floats, 28 bytes in all, which makes 32.
    ByteReader r(msg + 4, kMsgSegLoadSize - 4);
    const int32_t sender = r.i32();
    const int32_t state = r.i32();
    // Tested before the state is narrowed to a byte, where 256 would turn into 0 and pass for
    // running.
    if (state < SEGLOAD_RUNNING || state > SEGLOAD_LOADED) {
        NetMsg_Refuse("ProcMsg_SEGLOAD: state %d refused", state);
        return;
    }
    if (gNetState.isHost) {
        // A joiner reports only its own state.
        const int slot = Multi_GetPlayerIndex(sender);
        // The id inside the message must be that of its actual sender and have a row in the table,
        // since the slot is used as an index below. The host's own id is refused as well.
        if (slot < 0 || sender != ProcMsg_Sender() || sender == gNetState.localPlayerId) {
            NetMsg_Refuse("ProcMsg_SEGLOAD: player 0x%x refused", static_cast<uint32_t>(sender));
            return;
        }
        gNetPlayerTable.segmentLoad[slot] = static_cast<uint8_t>(state);
        return;
    }
    if (!FromHost("ProcMsg_SEGLOAD")) return;
    const LoadPlace place = ReadPlace(r);
    // Only state 2 uses the place, so only then is it checked. This comes before the state is
    // stored: a refused place leaves both the state and the pending change as they were.
    if (state == SEGLOAD_KNOWN && !CheckPlace(place, "ProcMsg_SEGLOAD")) return;
    SetOwnState(state);
    if (state == SEGLOAD_READY) {
        const int slot = LocalSlot();
        if (slot >= 0) gNetPlayerTable.partySynced[slot] = 0;
        float at[3];
        PartyPosition(at);
        // On a joiner this goes to the host alone, which stores the state and returns before
        // reading the place, so the answer causes no further answer and the zero spoke and flag
        // have no effect there.
        NetMsg_SEGLOAD(SEGLOAD_READY, 0, 0, at);
    } else if (state == SEGLOAD_KNOWN) {
        // The world loop sees the requested spoke differ from the current one and changes.
        gSpokeChange.spoke = place.spoke;
        gSpokeChange.exactEntry = place.useLoadPosition;
        std::memcpy(gSpokeChange.point, place.position, sizeof gSpokeChange.point);
        // Overwrites what an earlier change request may have left in these fields, so that it
        // can't mix with the new spoke.
        gSpokeChange.piece = -1;
        gSpokeChange.switchIndex = -1;
        gSpokeChange.switchValue = 0;
    }
}

void NetMsg_MPLOADPOS() {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mploadpos, gNetState.localPlayerId);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

namespace {

// Sets the current and the requested values together. If only the requested spoke were written,
// the world loop would see the two differ and start a change of spoke.
void TakeLoadPlace(int32_t entry, const LoadPlace& p) {
    gSpokeNumber = gSpokeChange.spoke = p.spoke;
    gEntryNumber = gSpokeChange.entry = entry;
    gLoadAtPosition = gSpokeChange.exactEntry = p.useLoadPosition;
    std::memcpy(gLoadPosition, p.position, sizeof gLoadPosition);
    std::memcpy(gSpokeChange.point, p.position, sizeof gSpokeChange.point);
    // Written last, when the values it announces are in place. It holds the spoke number, and 0 is
    // a valid one.
    gLoadPositionAnswer = p.spoke;
}

}  // namespace

void ProcMsg_MPLOADPOS(const uint8_t* msg) {
    if (Net_IsJoiner()) return;
    ByteReader r(msg + 4, kMsgMpLoadPosSize - 4);
    const int32_t asker = r.i32();
    if (ProcMsg_IsReceived() && (asker != ProcMsg_Sender() || Multi_GetPlayerIndex(asker) < 0)) {
        NetMsg_Refuse("ProcMsg_MPLOADPOS: player 0x%x refused", static_cast<uint32_t>(asker));
        return;
    }
    DebugLog("ProcMsg_MPLOADPOS HOST SENDING POSITION MPLOADPOSACK SPOKE: %d", gSpokeNumber);
    LoadPlace here{gSpokeNumber, gLoadAtPosition, {gLoadPosition[0], gLoadPosition[1], gLoadPosition[2]}};
    // The host's own request needs no message: its current values are copied to the requested ones
    // and the answer is set at once.
    if (!ProcMsg_IsReceived()) {
        TakeLoadPlace(gEntryNumber, here);
        return;
    }
    ByteWriter w;
    // The spoke takes the first field after the header, where the request carries the asker's id.
    // With entry, flag and three floats that gives 4 + 6 * 4 = 28 bytes.
    NetMsg_Begin(w, Z4sys_mploadposack, here.spoke);
    w.i32(gEntryNumber);
    w.i32(here.useLoadPosition);
    for (float v : here.position) w.f32(v);
    NetMsg_SendGuaranteed(asker, Z4sys_mploadposack, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MPLOADPOSACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgMpLoadPosAckSize - 4);
    LoadPlace place;
    place.spoke = r.i32();
    const int32_t entry = r.i32();
    place.useLoadPosition = r.i32();
    for (float& v : place.position) v = r.f32();
    if (gNetState.isHost) {
        DebugLog("ProcMsg_MPLOADPOSACK HOST RECEIVED POSITION MPLOADPOSACK (IGNORING SPOKE: %d)", place.spoke);
        return;
    }
    if (!FromHost("ProcMsg_MPLOADPOSACK") || !CheckPlace(place, "ProcMsg_MPLOADPOSACK")) return;
    TakeLoadPlace(entry, place);
}
