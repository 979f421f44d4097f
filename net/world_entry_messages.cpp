// Heroes entering and leaving the world of a network game, and the party's placement that
// the host sends with them.
#include "net/world_entry_messages.h"

#include <algorithm>
#include <cstring>

#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/party_messages.h"
#include "net/pc_full_messages.h"
#include "net/pc_quest_transfer.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "screens/savegame_file.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/spoke_tables.h"

namespace {

// One hero's placement as the party messages carry it (kPartyPlacementBytes on the wire).
struct PartyPlacement {
    // The members stand in wire order, but the struct is filled field by field and is not copied
    // from the message as a block.
    float position[3];
    float pitch;    // the first of the hero's view angles
    float heading;  // the creature's heading
    float roll;     // the third of the hero's view angles
    uint32_t flags;
    int16_t riddenMount, mountIndex;
    // Carried as raw bits, so the float arrives exactly as it was sent.
    uint32_t objValue;  // the body's fall timer bits
    uint16_t frameFlags;
    uint16_t objFlags;  // the body's motion state
};
// The sum is 12 + 12 + 4 + 2 + 2 + 4 + 2 + 2 = 40 bytes a row.
static_assert(3 * 4 + 3 * 4 + 4 + 2 + 2 + 4 + 2 + 2 == kPartyPlacementBytes);

// A party message read whole: which rows it names, and where they stand.
struct PartyMessage {
    int32_t param;
    uint8_t present[kPartySize];
    PartyPlacement placement[kPartySize];
};
// Type and parameter take 8 bytes, the presence bytes 8 and the placements 8 * 40 = 320, which
// makes 336 for either message.
static_assert(8 + kPartySize + kPartySize * kPartyPlacementBytes == kMsgAddPartySize);
static_assert(kMsgSrqPartySize == kMsgAddPartySize);

uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

bool IsPartyMember(int row) {
    // The count is clamped so that the search stays inside gPartyList: a count of 9 searches 8
    // entries, and a negative one searches none, so that no row is a member.
    const int count = std::clamp(gPartyCount, 0, kPartySize);
    return std::find(gPartyList, gPartyList + count, row) != gPartyList + count;
}

// Party rows holding a hero of `playerId`.
bool OwnedRow(int row, int32_t playerId) { return IsPartyMember(row) && gPCData[row].owner == playerId; }

void WritePlacement(ByteWriter& w, int row) {
    // The fields go out in the order in which ReadPartyMessage takes them back; a change to one
    // needs the same change in the other. A creature without a body sends 0 for the fall timer and
    // the motion state.
    const MonsterData& m = Monster[row];
    for (float v : m.position) w.f32(v);
    w.f32(PCViewAngles[row].pitch);
    w.f32(m.angles[1]);
    // The roll is kept as an integer but travels as a float; ApplyPlacement turns it back.
    w.f32(static_cast<float>(PCViewAngles[row].roll));
    w.u32(m.flags);
    w.i16(m.riddenMount);
    w.i16(m.mountIndex);
    w.u32(m.obj ? FloatBits(m.obj->fallTimer) : 0);
    w.u16(m.liquidFlags);
    w.u16(m.obj ? m.obj->motionState : 0);
}

// Sends `type` with the placement of every party hero in use (of `owner` alone unless it is
// 0) to `dest`.
void SendPlacements(int32_t type, int32_t param, int32_t dest, int32_t owner) {
    // Presence is settled once for all rows, so the presence bytes and the placements below cannot
    // disagree.
    bool present[kPartySize] = {};
    for (int row = 0; row < kPartySize; ++row)
        present[row] = IsPartyMember(row) && Monster[row].inUse && (owner == 0 || gPCData[row].owner == owner);
    ByteWriter w;
    NetMsg_Begin(w, type, param);
    for (bool p : present) w.u8(p ? 1 : 0);
    // Rows left out still take their 40 bytes as zeros, which fixes the place of each row: row 2
    // starts at byte 16 + 2 * 40 = 96.
    for (int row = 0; row < kPartySize; ++row) {
        if (present[row])
            WritePlacement(w, row);
        else
            w.zeros(kPartyPlacementBytes);
    }
    NetMsg_SendGuaranteed(dest, type, gNetMsgBuffer, NetMsg_Finish(w));
}

// Reads a party message and checks every row it names before anything is applied.
bool ReadPartyMessage(const uint8_t* msg, PartyMessage* out, const char* what) {
    // Nothing in the game is changed here, and a single bad row fails the whole message, so a
    // caller that applies rows only on true never leaves the party half placed.
    ByteReader r(msg + 4, kMsgAddPartySize - 4);
    out->param = r.i32();
    r.bytes(out->present, sizeof out->present);
    for (PartyPlacement& p : out->placement) {
        for (float& v : p.position) v = r.f32();
        p.pitch = r.f32();
        p.heading = r.f32();
        p.roll = r.f32();
        p.flags = r.u32();
        p.riddenMount = r.i16();
        p.mountIndex = r.i16();
        p.objValue = r.u32();
        p.frameFlags = r.u16();
        p.objFlags = r.u16();
    }
    for (int row = 0; row < kPartySize; ++row) {
        if (out->present[row] > 1) {
            NetMsg_Refuse("%s: presence byte %d of row %d refused", what, out->present[row], row);
            return false;
        }
        // The contents of an absent row are not checked, so callers must not use them.
        if (!out->present[row]) continue;
        const PartyPlacement& p = out->placement[row];
        // Membership is judged by this machine's own party list, which therefore has to name the
        // heroes before their placements arrive.
        if (!IsPartyMember(row)) {
            NetMsg_Refuse("%s: party row %d is not in the party", what, row);
            return false;
        }
        float fall;
        // The bits are later copied straight into the body's fall timer, so they are checked as a
        // float here.
        std::memcpy(&fall, &p.objValue, sizeof fall);
        const float angles[3] = {p.pitch, p.heading, p.roll};
        if (!NetMsg_CheckPoint(p.position, what) || !NetMsg_CheckAngles(angles, what) ||
            !NetMsg_CheckFinite(&fall, 1, what))
            return false;
        // -1 is accepted in both fields as no mount; other values must be valid indices into their
        // tables.
        if (p.riddenMount < -1 || p.riddenMount >= MAX_MONSTER || p.mountIndex < -1 || p.mountIndex >= kMaxMounts) {
            NetMsg_Refuse("%s: mount %d/%d refused", what, p.riddenMount, p.mountIndex);
            return false;
        }
    }
    return true;
}

// Puts party row `row`'s creature where the placement says, with its actions reset.
void ApplyPlacement(int row, const PartyPlacement& p) {
    // The body leaves the object list before the position changes and is linked again at the new
    // one. The matrix is rebuilt only after position and heading are both set.
    MonsterData& m = Monster[row];
    if (m.obj) OLIST_Unlink(m.obj);
    std::memcpy(m.position, p.position, sizeof m.position);
    PCViewAngles[row].pitch = p.pitch;
    PCViewAngles[row].roll = static_cast<int32_t>(p.roll);
    m.angles[1] = p.heading;
    UpdateMonsterMatrix(row);
    if (m.obj) {
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    SyncMonsterObject(row);
    ResetMonsterActions(row);
    // The flags, mounts and fall state are written after ResetMonsterActions, so that the values
    // sent stand whatever the reset does to them.
    m.flags = p.flags;
    m.riddenMount = p.riddenMount;
    m.mountIndex = p.mountIndex;
    m.liquidFlags = p.frameFlags;
    if (m.obj) {
        std::memcpy(&m.obj->fallTimer, &p.objValue, sizeof m.obj->fallTimer);
        m.obj->motionState = p.objFlags;
    }
}

uint8_t* LocalPartySynced() {
    // Gives null when the local player has no slot in the table; both callers test for it.
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    return slot >= 0 ? &gNetPlayerTable.partySynced[slot] : nullptr;
}

// A joiner's message to the host that names only itself.
void SendToHost(int32_t type) {
    ByteWriter w;
    NetMsg_Begin(w, type, gNetState.localPlayerId);
    NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), type, gNetMsgBuffer, NetMsg_Finish(w));
}

}  // namespace

void NetMsg_PENTRY() {
    if (!Net_IsJoiner()) return;
    // The wait ends when ProcMsg_ADDPARTY gets a party message that carries this player's id.
    gNetState.entryWait = 1;
    SendToHost(Z4sys_pentry);
}

void ProcMsg_PENTRY(const uint8_t*) {
    if (Net_IsJoiner()) return;
    int32_t sender = 0;
    if (!ProcMsg_PlayerSender("ProcMsg_PENTRY", &sender)) return;
    if (!Net_LocalInWorld()) {
        NetMsg_Refuse("ProcMsg_PENTRY: the host is not in the world");
        return;
    }
    // In a game with netSave set the save code places the sender's heroes. Otherwise their
    // creature slots are set up first, because Party_PlaceMembers works on heroes that must
    // already have a creature.
    if (gNetState.netSave) {
        SaveGame_PlacePlayerPCs(sender);
    } else {
        for (int row = 0; row < kPartySize; ++row)
            if (OwnedRow(row, sender)) InitPCMonsterSlot(row);
        Party_PlaceMembers(sender);
    }
    // Sent last, since it reads the placements just made. It goes to all players, so the others
    // see the heroes enter and the sender learns that its wait is over.
    NetMsg_ADDPARTY(sender);
}

void NetMsg_PCEXIT() {
    if (!Net_IsJoiner()) return;
    const int32_t id = gNetState.localPlayerId;
    DebugLog("CLIENT SEND NetMsg_PCEXIT( MyID: %d ) ID:0x%x", Multi_GetPlayerIndex(id), static_cast<uint32_t>(id));
    // Leaving uses the same wait word as entering; here ProcMsg_DELPARTY clears it when the
    // message names the local player.
    gNetState.entryWait = 1;
    SendToHost(Z4sys_pexit);
}

void ProcMsg_PCEXIT(const uint8_t*) {
    if (Net_IsJoiner()) return;
    int32_t leaver = 0;
    if (!ProcMsg_PlayerSender("ProcMsg_PCEXIT", &leaver)) return;
    if (!Net_LocalInWorld()) {
        NetMsg_Warn("ZORN4: ERROR - PCEXIT Controller Not In Spoke!");
        return;
    }
    DebugLog("HOST RECEIVE ProcMsg_PCEXIT( From Player: %d ) ID:0x%x", Multi_GetPlayerIndex(leaver),
             static_cast<uint32_t>(leaver));
    // The quest items and flags stay in the game with the host's hero.
    const int receiver = gControlPC;
    // Nothing is handed over when the controlled row is out of range or belongs to the leaver. The
    // handover comes before the removal below, while the leaver's heroes are still in the world.
    if (receiver >= 0 && receiver < kPartySize && !OwnedRow(receiver, leaver))
        for (int row = 0; row < kPartySize; ++row)
            if (OwnedRow(row, leaver)) Multi_TransferPCQuestData(&gPCData[row], receiver);
    Multi_RemovePlayerPCFromWorld(leaver);
}

void Multi_RemovePlayerPCFromWorld(int32_t playerId) {
    if (!Net_LocalInWorld()) return;
    DebugLog("VX5150 Host::Multi_RemovePlayerPCFromWorld( pID=0x%x )", static_cast<uint32_t>(playerId));
    // The leaving rows are noted once, and the steps below all work from that list.
    bool leaving[kPartySize] = {};
    for (int row = 0; row < kPartySize; ++row) {
        leaving[row] = OwnedRow(row, playerId);
        if (leaving[row]) gPCFullReceived[row] = 0;
    }
    // Creatures aiming at a leaving hero lose their target before the heroes are removed, so none
    // is left pointing at a row that is no longer in use.
    for (MonsterData& m : Monster) {
        if (!m.inUse || m.targetRow < 0 || m.targetRow >= kPartySize || !leaving[m.targetRow]) continue;
        m.targetRow = -1;
        m.engaged = 0;
    }
    for (int row = 0; row < kPartySize; ++row)
        if (leaving[row] && Monster[row].inUse) PCMonsterRemove(row);
    // NetMsg_DELPARTY works out its marks afresh from the party list and the owners, so both must
    // still name the player's rows at this point.
    NetMsg_DELPARTY(playerId);
}

void NetMsg_ADDPARTY(int32_t playerId) {
    if (!NetMsg_HostBroadcasts()) return;
    // The id serves twice: as the parameter it tells the joiner that the answer is its own, and as
    // the owner it limits the placements to that player's heroes. The 0 between them addresses
    // everyone.
    SendPlacements(Z4sys_addparty, playerId, 0, playerId);
}

void ProcMsg_ADDPARTY(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_ADDPARTY")) return;
    const uint8_t* synced = LocalPartySynced();
    // The mark is set by ProcMsg_SRQPARTY. Until the whole party has been taken over once,
    // placements of single players are ignored.
    if (!synced || *synced != 1) {
        NetMsg_Refuse("ProcMsg_ADDPARTY: before the party sync, ignored");
        return;
    }
    static PartyMessage party;
    if (!ReadPartyMessage(msg, &party, "ProcMsg_ADDPARTY")) return;
    for (int row = 0; row < kPartySize; ++row) {
        if (!party.present[row]) continue;
        // The slot is set up again even if it is in use, and the placement goes on top of the
        // fresh state.
        InitPCMonsterSlot(row);
        ApplyPlacement(row, party.placement[row]);
    }
    if (party.param == gNetState.localPlayerId) gNetState.entryWait = 0;
}

void NetMsg_SRQPARTY(int32_t dest) {
    if (!NetMsg_HostBroadcasts()) return;
    // Owner 0 selects the heroes of all players, so that one machine gets the whole party at once.
    SendPlacements(Z4sys_srqparty, 0, dest, 0);
}

void ProcMsg_SRQPARTY(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_SRQPARTY")) return;
    static PartyMessage party;
    if (!ReadPartyMessage(msg, &party, "ProcMsg_SRQPARTY")) return;
    for (int row = 0; row < kPartySize; ++row) {
        if (!party.present[row]) continue;
        // Noted before the slot is set up, because InitPCMonsterSlot would make every row look as
        // if it had existed. A new row gets a full set-up; an existing one keeps its creature and
        // only has its equipment recalculated after being placed.
        const bool existed = Monster[row].inUse != 0;
        // The quiet flag is raised only around the set-up and the equipment step and is down again
        // while the placement is applied.
        gMonsterAnimQuiet = 1;
        if (!existed) InitPCMonsterSlot(row);
        gMonsterAnimQuiet = 0;
        ApplyPlacement(row, party.placement[row]);
        if (existed) {
            gMonsterAnimQuiet = 1;
            PC_RecalcEquipment(row, 0);
            gMonsterAnimQuiet = 0;
        }
    }
    // Set only after the rows are applied; a refused message returns earlier and leaves the mark
    // as it was.
    if (uint8_t* synced = LocalPartySynced()) *synced = 1;
}

void NetMsg_DELPARTY(int32_t playerId) {
    if (!NetMsg_HostBroadcasts()) return;
    DebugLog("HOST SEND NetMsg_DELPARTY( To Player: %d ) ID:0x%x", Multi_GetPlayerIndex(playerId),
             static_cast<uint32_t>(playerId));
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_delparty, playerId);
    for (int row = 0; row < kPartySize; ++row) w.u8(OwnedRow(row, playerId) ? 1 : 0);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DELPARTY(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_DELPARTY")) return;
    ByteReader r(msg + 4, kMsgDelPartySize - 4);
    const int32_t playerId = r.i32();
    uint8_t marked[kPartySize];
    r.bytes(marked, sizeof marked);
    // All marks are checked before the first hero is removed, so a refused message removes nobody.
    for (int row = 0; row < kPartySize; ++row) {
        if (marked[row] > 1) {
            NetMsg_Refuse("ProcMsg_DELPARTY: mark %d of row %d refused", marked[row], row);
            return;
        }
    }
    DebugLog("RECEIVE ProcMsg_DELPARTY( Player: %d ) ID:0x%x Remove Party", Multi_GetPlayerIndex(playerId),
             static_cast<uint32_t>(playerId));
    // The leaver's own machine clears every party creature in use, the others only the marked
    // rows. If the owner of row 2 leaves, the rest of the players lose row 2, while the leaver
    // drops the whole party.
    const bool local = playerId == gNetState.localPlayerId;
    for (int row = 0; row < kPartySize; ++row) {
        if (!Monster[row].inUse || !(local || marked[row])) continue;
        // The precision limits the name to its array less one byte, so a name without a terminator
        // is not read past its end.
        DebugLog("Process ProcMsg_DELPARTY Remove PC: %d %.*s", row, static_cast<int>(sizeof gPCData[row].name) - 1,
                 gPCData[row].name);
        PCMonsterRemove(row);
    }
    if (local) gNetState.entryWait = 0;
}
