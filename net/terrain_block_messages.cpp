// The terrain map block transfer: the lock, the window move with its release list, the packs of
// entering objects and creatures, the party's places, the counts and the acknowledgements.
#include "net/terrain_block_messages.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/world_sync_messages.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/camera.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

constexpr float kSettleReach = 2048.0f;  // a re-placed member's height is settled this far up and down

bool TerrainSpoke() { return gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes; }

// The host of a network game with another player, on a terrain spoke.
bool HostSends() { return TerrainSpoke() && NetMsg_HostBroadcasts(); }

// A joiner in the world on a terrain spoke: where the transfer's messages apply.
bool JoinerApplies() { return TerrainSpoke() && Net_LocalInWorld(); }

void SendTypeWord(int32_t type, int32_t dest) {
    // The message is the bare type word with no parameter after it, which is why it is written by
    // hand instead of through NetMsg_Begin.
    ByteWriter w;
    w.i32(type);
    NetMsg_SendGuaranteed(dest, type, gNetMsgBuffer, NetMsg_Finish(w));
}

// Removes what one release record names, when it is there; an index outside its table is
// refused, another kind is no release.
void Release(int32_t index, int32_t kind) {
    // Props and items share one object table and one range check. A slot that is already empty is
    // passed over silently, so a release naming something this machine has removed does no harm.
    if (kind == TOBJ_PROP || kind == TOBJ_ITEM) {
        if (index < 0 || index >= MAX_WORLDOBJECTS) {
            NetMsg_Refuse("ProcMsg_TERRMAPBLOCK: release of object %d refused", index);
        } else if (gTerrObj[index]) {
            // A prop is taken out by RemoveBigTerrObject first, while its table entry still
            // exists; DestroyTerrObject then ends the entry for props and items alike.
            if (kind == TOBJ_PROP) RemoveBigTerrObject(index);
            DestroyTerrObject(index);
        }
    } else if (kind == TOBJ_CREATURE) {
        // Rows below kPartyRows are refused along with those past the table, so a release record
        // cannot remove a creature in the party's rows.
        if (index < kPartyRows || index >= MAX_MONSTER)
            NetMsg_Refuse("ProcMsg_TERRMAPBLOCK: release of creature row %d refused", index);
        else if (Monster[index].inUse)
            RemoveMonster(index);
    }
}

// Puts party row `row` back on the ground at its position.
void PutOnGround(int row) {
    // The order matters. The object leaves its list before its coordinates change, the height is
    // settled with the object already at the floor point, and only then is it linked again, so
    // that it is filed under its final position. The second GOBJ_SetPosition passes on whatever
    // the settling did to that position. The caller must have checked that the row has an object,
    // since m.obj is used without a test.
    MonsterData& m = Monster[row];
    DropPointToFloor(gWorldGrid, m.position, 0.0f);
    OLIST_Unlink(m.obj);
    std::memcpy(m.obj->base, m.position, sizeof m.position);
    GOBJ_SetPosition(m.obj, m.position);
    SettleCreatureHeight(row, kSettleReach, kSettleReach);
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
    SyncMonsterObject(row);
}

bool PartyRowPresent(int row) { return Monster[row].inUse && Monster[row].obj; }

}  // namespace

// --- The lock ------------------------------------------------------------------------------

void NetMsg_TMBLOCK() {
    if (!HostSends()) return;
    gNetState.transferLock = 1;
    // Every occupied slot is marked and every empty one cleared, so marks from an earlier transfer
    // do not linger. With the host in slot 0, one joiner in slot 1 and the rest empty, the marks
    // end as 0, 1, 0 and so on.
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        gNetPlayerTable.transferPending[slot] = gNetPlayerTable.playerId[slot] != 0 ? 1 : 0;
    const int own = Multi_GetPlayerIndex(gNetState.localPlayerId);
    // The host sends itself no acknowledgement, so its own mark would stay set for good.
    if (own >= 0) gNetPlayerTable.transferPending[own] = 0;
    SendTypeWord(Z4sys_tmblock, 0);
}

void ProcMsg_TMBLOCK(const uint8_t*) {
    if (JoinerApplies()) gNetState.transferLock = 1;
}

void NetMsg_TMBEND() {
    // Unlike the lock, the end is not tied to a terrain spoke; it goes out wherever the host is by
    // then.
    if (!NetMsg_HostBroadcasts()) return;
    DebugLog("HOST SEND NetMsg_TMBEND()");
    SendTypeWord(Z4sys_tmbend, 0);
}

void ProcMsg_TMBEND(const uint8_t*) {
    // Being a joiner is enough here. One that has left the world or the terrain spoke since it was
    // locked must still be unlocked.
    if (Net_IsJoiner()) gNetState.transferLock = 0;
}

// --- The window move -----------------------------------------------------------------------

void NetMsg_TERRMAPBLOCK(int blockX, int blockZ) {
    if (!HostSends()) return;
    // A negative count is taken as an empty list, and the upper limit keeps the loop below inside
    // gTerrReleaseList.
    int32_t count = gTerrReleaseCount < 0 ? 0 : gTerrReleaseCount;
    if (count > kTerrBlockListMax) count = kTerrBlockListMax;
    // A record is two words, 8 bytes, so the full 8,190 records take 16 + 65,520 = 65,536 bytes
    // with the head.
    if (kMsgTerrMapBlockHead + 8 * count >= NETMSG_SEND_BUFFERSIZE) {
        NetMsg_Warn("TERRMAPBLOCK RELEASE LIST TOO BIG FOR TERRMAPBLOCK() MSG!");
        count = kTerrMapBlockMaxRecords;
    }
    DebugLog("HOST SEND NetMsg_TERRMAPBLOCK( %d, %d ) RELEASE: %d", blockX, blockZ, count);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_terrmapblock, blockX);
    w.i32(blockZ);
    w.i32(count);
    for (int i = 0; i < count; ++i) {
        w.i32(gTerrReleaseList[i].index);
        w.i32(gTerrReleaseList[i].kind);
    }
    NetMsg_SendGuaranteed(0, Z4sys_terrmapblock, gNetMsgBuffer, NetMsg_Finish(w));

    // The object and creature packs share packCount and the message buffer, so the counter is
    // reset before each kind. The buffer can be reused here because the release message has
    // already been handed over for sending. Each add returns the offset at which the next one
    // continues, starting just past the pack's header.
    gNetState.packCount = 0;
    int32_t offset = kObjectPackHeader;
    for (int i = 0; i < gTerrBlockNewObjectCount && i < kTerrBlockListMax; ++i)
        offset = NetMsg_ADDTMBOBJPACK(gTerrBlockNewObjects[i], gNetMsgBuffer, offset);
    NetMsg_TMBOBJPACK(gNetMsgBuffer, offset);

    gNetState.packCount = 0;
    offset = kCreaturePackHeader;
    for (int i = 0; i < gTerrBlockNewMonsterCount && i < kTerrBlockListMax; ++i)
        offset = NetMsg_ADDTMBMONPACK(gTerrBlockNewMonsters[i], gNetMsgBuffer, offset);
    NetMsg_TMBMONPACK(gNetMsgBuffer, offset);

    // The party follows the packs, and the done message comes last because it is the one a joiner
    // answers with its acknowledgement.
    NetMsg_TMBPARTY(0);
    NetMsg_TERRMAPBDONE();
}

void ProcMsg_TERRMAPBLOCK(const uint8_t* msg) {
    if (!JoinerApplies()) return;
    // The reader's limit is that of the largest message, 12 + 65,520 = 65,532 bytes after the type
    // word, and not the length of this one. The loop has to stop at the count.
    ByteReader r(msg + 4, static_cast<size_t>(kMsgTerrMapBlockHead - 4 + 8 * kTerrMapBlockMaxRecords));
    const int32_t blockX = r.i32(), blockZ = r.i32(), count = r.i32();
    // Set here as well as by the lock message, so the packs that follow find the lock on even if
    // this is the first message of the transfer to take effect.
    gNetState.transferLock = 1;
    // The gate matched the count to the message's size.
    for (int32_t i = 0; i < count && i < kTerrMapBlockMaxRecords; ++i) {
        const int32_t index = r.i32(), kind = r.i32();
        Release(index, kind);
    }
    // Both axes must lie in 0 to kTerrWindowMaxOrigin before the origin reaches the terrain code.
    if (blockX < 0 || blockZ < 0 || blockX > kTerrWindowMaxOrigin || blockZ > kTerrWindowMaxOrigin) {
        NetMsg_Refuse("ProcMsg_TERRMAPBLOCK: window block %d, %d refused", blockX, blockZ);
        return;
    }
    DebugLog("RECEIVE ProcMsg_TERRMAPBLOCK( %d, %d )", blockX, blockZ);
    TerrQuad_CheckMapBlocking(blockX, blockZ);
}

// --- Entering objects and creatures --------------------------------------------------------

int32_t NetMsg_ADDTMBOBJPACK(int index, uint8_t* buffer, int32_t offset) {
    return NetPack_AddObject(Z4sys_tmbobjpack, 0, index, buffer, offset);
}
void NetMsg_TMBOBJPACK(uint8_t* buffer, int32_t size) { NetPack_SendObjects(Z4sys_tmbobjpack, 0, buffer, size); }
int32_t NetMsg_ADDTMBMONPACK(int row, uint8_t* buffer, int32_t offset) {
    return NetPack_AddCreature(Z4sys_tmbmonpack, 0, row, buffer, offset);
}
void NetMsg_TMBMONPACK(uint8_t* buffer, int32_t size) { NetPack_SendCreatures(Z4sys_tmbmonpack, 0, buffer, size); }

void ProcMsg_TMBOBJPACK(const uint8_t* msg) {
    if (!JoinerApplies()) return;
    // The missing lock only brings a warning; the pack is applied all the same.
    if (!gNetState.transferLock) NetMsg_Warn("PLAYER: RECEIVED TMB_TERROBJPACK WITHOUT TERRMAPBLOCK WAIT");
    Net_ApplyObjectPack(msg);
}

void ProcMsg_TMBMONPACK(const uint8_t* msg) {
    if (!JoinerApplies()) return;
    if (!gNetState.transferLock) NetMsg_Warn("PLAYER: RECEIVED TMB_MONSTERPACK WITHOUT TERRMAPBLOCK WAIT");
    Net_ApplyMonsterPack(msg);
}

// --- The party's places --------------------------------------------------------------------

void NetMsg_TMBPARTY(int32_t dest) {
    // Single player passes this test too: the sent mark and the re-placing below are wanted
    // without a network, and only the send at the end depends on having peers.
    if (!Net_HasWorldAuthority()) return;
    gNetState.terrPartySent = 1;
    const bool replace = gNetState.terrPartyReplace != 0;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_tmbparty, gNetState.terrPartyReplace);
    for (int row = 0; row < kPartySize; ++row) {
        const bool present = PartyRowPresent(row);
        // Re-placing changes Monster[row].position, so it has to be finished before the second
        // loop writes the positions out.
        if (present && replace) PutOnGround(row);
        w.u8(present ? 1 : 0);
    }
    // Absent rows are written as zeros to keep the size fixed: 8 bytes of type and parameter, 8
    // presence bytes and 8 rows of 12 bytes make 112.
    for (int row = 0; row < kPartySize; ++row)
        for (float v : Monster[row].position) w.f32(PartyRowPresent(row) ? v : 0.0f);
    const int32_t size = NetMsg_Finish(w);
    if (gNetState.running && Net_HasPeers()) NetMsg_SendGuaranteed(dest, Z4sys_tmbparty, gNetMsgBuffer, size);
}

void ProcMsg_TMBPARTY(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgTmbPartySize - 4);
    const int32_t replace = r.i32();
    uint8_t present[kPartySize];
    r.bytes(present, sizeof present);
    if (replace) gCameraReset = 1;
    for (int row = 0; row < kPartySize; ++row) {
        float point[3];
        // The point is read before the row is judged; skipping an absent row without reading its
        // 12 bytes would shift every later row.
        for (float& v : point) v = r.f32();
        if (!present[row]) continue;
        // A row that is missing here, or whose point fails the check, is skipped alone; the other
        // rows are still placed.
        if (!PartyRowPresent(row)) {
            NetMsg_Refuse("ProcMsg_TMBPARTY: party row %d not in use", row);
            continue;
        }
        if (!NetMsg_CheckPoint(point, "ProcMsg_TMBPARTY")) continue;
        MonsterData& m = Monster[row];
        // Unlinked before the coordinates change and linked again after, so the object list is
        // never left holding the object under a position it has left.
        OLIST_Unlink(m.obj);
        std::memcpy(m.position, point, sizeof point);
        std::memcpy(m.obj->base, point, sizeof point);
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
        SyncMonsterObject(row);
        // A re-placed member stands on the ground, so a fall begun at the old place must not carry
        // on from the new one.
        if (replace) {
            m.flags &= ~MONF_FALLING;
            m.fallStart = 0.0f;
        }
    }
}

// --- The end and the acknowledgements ------------------------------------------------------

void NetMsg_TERRMAPBDONE() {
    if (!HostSends()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_terrmapbdone, gTerrObjCount);
    NetMsg_WriteWorldCounts(w);
    NetMsg_SendGuaranteed(0, Z4sys_terrmapbdone, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_TERRMAPBDONE(const uint8_t* msg) {
    // The acknowledgement goes out whatever this machine's state: the host holds the session
    // until it has one from every player.
    uint8_t counts[kWorldCountsSize];
    // Copied first because the acknowledgement is built in the shared message buffer, and the
    // counts must survive that if the message lies there.
    std::memcpy(counts, msg, sizeof counts);
    NetMsg_TMBACK();
    if (JoinerApplies()) Net_TakeWorldCounts(counts, false, "ProcMsg_TERRMAPBDONE");
}

void NetMsg_TMBACK() {
    if (!Net_IsJoiner()) return;
    DebugLog("SEND NetMsg_TMBACK( %d ) ID:0x%x", Multi_GetPlayerIndex(gNetState.localPlayerId),
             static_cast<uint32_t>(gNetState.localPlayerId));
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_tmback, gNetState.localPlayerId);
    NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), Z4sys_tmback, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_TMBACK(const uint8_t*) {
    if (!Net_IsNetworkHost()) return;
    // The slot comes from the message's sender and not from the id it carries, so a player can
    // clear only its own mark. A sender without a slot is ignored.
    const int slot = Multi_GetPlayerIndex(ProcMsg_Sender());
    if (slot < 0) return;
    DebugLog("RECEIVE ProcMsg_TMBACK( %d ) ID:0x%x", slot, static_cast<uint32_t>(ProcMsg_Sender()));
    gNetPlayerTable.transferPending[slot] = 0;
}
