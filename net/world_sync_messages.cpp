// The initial sync of a joining machine: its request, the host's packs of objects, creatures,
// entity and switch poses, and the counts that end it; with their handlers.
#include "net/world_sync_messages.h"

#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/creature_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/world_entry_messages.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "script/active_npcs.h"
#include "script/entity_moves.h"
#include "script/switch_rules.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

// The two values change together: Net_TakeWorldCounts stores the host's value and recomputes the
// square from it. Code that sets one must set the other.
int32_t gCreatureActivity = 1000;
int32_t gCreatureActivitySq = 1000 * 1000;

namespace {

constexpr int32_t kTerrainFileKind = 0x20;   // kind flag of the terrain file's own objects: every machine loads them
constexpr float kBigObjectRadius = 4096.0f;  // bounding radius of the terrain's big objects
constexpr int32_t kObjectKinds = OBJTAG_ITEM | OBJTAG_PROP;
// 46340 squared is 2,147,395,600, just under the 32-bit limit of 2,147,483,647; 46341 squared
// would overflow the multiplication in Net_TakeWorldCounts.
constexpr int32_t kActivityLimit = 46340;  // its square still fits 32 bits
constexpr int kSecondsPerDay = 86400;
constexpr uint16_t kNavBlocked = 0x1;
constexpr int32_t kObjectBlobPlace = 8;    // an object blob's base and angles: after its record and class
constexpr int32_t kCreatureBlobPlace = 5;  // a creature blob's position and angles: after number, look, variant

// One blob at a time: the largest a store writes.
uint8_t sBlob[kTerrObjBlobBuffer];

// Writes the low byte first, one byte at a time, so neither the machine's byte order nor the
// alignment of `at` matters: 0x01020304 goes out as 04 03 02 01. The cast to unsigned keeps the
// shifts well defined for negative values such as the -1 of a missing tag index.
void PutI32(uint8_t* at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

void PutRecordHead(uint8_t* at, int32_t a, int32_t b, int32_t c) {
    PutI32(at, a);
    PutI32(at + 4, b);
    PutI32(at + 8, c);
}

bool HostWithPeers() { return NetMsg_HostBroadcasts(); }

// Appends a record {head, blob} of `n` bytes; sends the pack first when it would not fit.
int32_t AppendRecord(int32_t type, int32_t dest, uint8_t* buffer, int32_t offset, int32_t header, int32_t head,
                     int32_t n, int32_t extra, void (*send)(int32_t, int32_t, uint8_t*, int32_t)) {
    // Tested against an empty pack, because sending first cannot help a record this large. With
    // the object header of 8 bytes, 8 + 12 + n must stay below 16384, so 16363 is the largest blob
    // that passes. The record is dropped and the offset stays where it was.
    if (header + kPackRecordHead + n >= kPackMessageLimit) {
        DebugLog("NET: pack type %d: record %d of %d bytes never fits a pack; not sent", type, head, n);
        return offset;
    }
    // The limit itself counts as full: at offset 16000 a blob of 372 bytes makes 16384, so the
    // pack goes out and the record starts a new one behind the header. The send callback also
    // zeroes packCount, so the increment below counts this record as the first of the new pack.
    if (offset + n + kPackRecordHead >= kPackMessageLimit) {
        send(type, dest, buffer, offset);
        offset = header;
    }
    PutRecordHead(buffer + offset, head, n, extra);
    // The caller must have stored the blob in sBlob just before the call; the bytes are copied
    // here, so the next record may reuse the buffer.
    std::memcpy(buffer + offset + kPackRecordHead, sBlob, static_cast<size_t>(n));
    ++gNetState.packCount;
    return offset + kPackRecordHead + n;
}

// The index of `row` in gActiveNPCs, -1 when it has no NPC record or is not listed.
int ActiveIndexOf(int row) {
    // The row is used unchecked as an index; NetPack_AddCreature has tested its range before it
    // asks.
    if (!Monster[row].npc) return -1;
    const int count = gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs;
    for (int i = 0; i < count; ++i)
        if (gActiveNPCs[i] == row) return i;
    return -1;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A heading as the 16-bit target heading: its integer part, 0 when it is no number it can hold.
int16_t HeadingWord(float heading) {
    // Converting a float outside the 16-bit range, or a NaN, to an integer is undefined, so those
    // become 0 first. Other headings lose their fraction toward zero: 359.9 gives 359.
    if (!std::isfinite(heading) || std::fabs(heading) > 32767.0f) return 0;
    return static_cast<int16_t>(heading);
}

// The position and angles a blob carries at `at` (six floats): a point of the object grid and
// angles in range, or refused under `what`.
bool BlobPlaceFits(const uint8_t* data, int32_t n, int32_t at, const char* what) {
    // Six floats take 24 bytes, so an object blob needs at least 32 bytes and a creature blob at
    // least 29. The length is tested before the reader is built, which keeps it inside the blob.
    if (n < at + 24) return false;
    ByteReader r(data + at, 24);
    float place[6];
    for (float& v : place) v = r.f32();
    return NetMsg_CheckPoint(place, what) && NetMsg_CheckAngles(place + 3, what);
}

// An object blob's extension (when it has one) names rows, objects and items of their tables,
// and puts what rides the object on the object grid around the blob's base.
bool ExtensionFits(const uint8_t* data, int32_t n, const char* what) {
    // The exact size is what marks an extension. Blobs of other sizes pass here and are left to
    // TerrQuad_FetchObjectData to accept or reject.
    if (n != kTerrObjBlobExtBytes) return true;
    ByteReader r(data + kObjectBlobPlace, 12);
    float base[3];
    for (float& v : base) v = r.f32();
    // The extension is read word by word and then copied into the struct, since its place in the
    // message need not be aligned for an ObjectExt.
    ByteReader words(data + kTerrObjBlobBytes, sizeof(ObjectExt));
    int32_t raw[sizeof(ObjectExt) / 4];
    for (int32_t& w : raw) w = words.i32();
    ObjectExt ext;
    std::memcpy(&ext, raw, sizeof ext);
    // The sign tells which way the offset is measured. With a base x of 1000 and an offset of 50,
    // a mover's rider is tested at 950 and a carried creature at 1050.
    auto carried = [&base](const float* offset, float sign) {
        float at[3];
        for (int k = 0; k < 3; ++k) at[k] = base[k] + sign * offset[k];
        return OLIST_PointInGrid(at);
    };
    bool fits = true;
    switch (ext.kind) {
        case OBJEXT_MOVER:
            // Rider 0 stands for an empty place, so its offset is not tested. Once one rider
            // fails, the short circuit skips the tests of the remaining ones.
            for (int i = 0; i < kObjectExtRiders; ++i)
                fits = fits && InRange(ext.mover.riders[i], 0, MAX_WORLDOBJECTS - 1) &&
                       (ext.mover.riders[i] == 0 || carried(ext.mover.riderOffset[i], -1.0f));
            break;
        case OBJEXT_CREATURE:
            fits = InRange(ext.creature.row, -1, MAX_MONSTER - 1) && carried(ext.creature.offset, 1.0f);
            break;
        case OBJEXT_ITEM:
            fits = InRange(ext.item.itemId, 0, gNumItems);
            break;
        default:
            fits = false;
    }
    if (!fits) NetMsg_Refuse("%s: object extension of kind %d refused", what, ext.kind);
    return fits;
}

void ApplyObjectRecord(int32_t index, int32_t n, int32_t tagIndex, const uint8_t* data, const char* what) {
    // The top index is one below the table's last, so index + 1 still fits the largest object
    // count that Net_TakeWorldCounts accepts. A tag index of -1 means the host has no tag entry
    // for the object.
    if (!InRange(index, 0, MAX_WORLDOBJECTS - 2) || !InRange(tagIndex, -1, MAX_WORLDTAGS - 1)) {
        NetMsg_Refuse("%s: object %d with tag index %d refused", what, index, tagIndex);
        return;
    }
    // Both tests run before the old object is destroyed, so a blob refused here leaves the local
    // object as it was. The place comes first because ExtensionFits reads the same base.
    if (!BlobPlaceFits(data, n, kObjectBlobPlace, what) || !ExtensionFits(data, n, what)) return;
    // The host's object takes the index whatever stood there.
    if (gTerrObj[index]) {
        // The index leaves the big-object list while its object still exists; afterwards it could
        // name a different object or none.
        RemoveBigTerrObject(index);
        DestroyTerrObject(index);
    }
    if (TerrQuad_FetchObjectData(data, n, index) != index || !gTerrObj[index]) {
        NetMsg_Refuse("%s: object %d: blob of %d bytes refused", what, index, n);
        return;
    }
    const GOBJ* o = gTerrObj[index];
    if (o->boundRadius >= kBigObjectRadius) AddBigTerrObject(index);
    // The entry is rebuilt from this index plus its kind bit, the value WorldTag_FindForObject
    // looks for: prop 12 gives 12 + OBJTAG_PROP. The prop bit is tested first and wins if both are
    // set. Objects of neither kind leave the entry alone.
    if (tagIndex == -1) return;
    if (o->tag & OBJTAG_PROP)
        gOBJTag[tagIndex] = index + OBJTAG_PROP;
    else if (o->tag & OBJTAG_ITEM)
        gOBJTag[tagIndex] = index + OBJTAG_ITEM;
}

void ApplyCreatureRecord(int32_t row, int32_t n, int32_t active, const uint8_t* data, int32_t rows, int32_t actives,
                         const char* what) {
    // Rows below kPartyRows belong to the party, whose heroes arrive in their own message, so a
    // creature record may not overwrite them. The upper bounds come from the pack's header, not
    // from this machine's current counts.
    if (!InRange(row, kPartyRows, rows - 1) || !InRange(active, -1, actives - 1)) {
        NetMsg_Refuse("%s: creature row %d with active index %d refused", what, row, active);
        return;
    }
    if (!BlobPlaceFits(data, n, kCreatureBlobPlace, what)) return;
    // A blob longer than the basic size carries an NPC section. When the host gives no active
    // index for it, the list here must still have room for one more entry, or the record is
    // refused before the old creature is removed.
    const bool npcSection = n > kTerrMonsterBlobBytes;
    if (!TerrQuad_MonsterBlobFits(data, n) || (npcSection && active == -1 && gActiveNPCCount + 1 >= kMaxActiveNPCs)) {
        NetMsg_Refuse("%s: creature row %d: blob of %d bytes refused", what, row, n);
        return;
    }
    if (Monster[row].inUse) RemoveMonster(row);
    if (TerrQuad_FetchMonsterData(data, row, n, active) != row) {
        NetMsg_Refuse("%s: creature row %d: blob of %d bytes refused", what, row, n);
        return;
    }
    MonsterData& m = Monster[row];
    // The creature's destination becomes the spot where it stands and its target heading the way
    // it faces, so it neither walks nor turns toward leftover values before the host's next order.
    std::memcpy(m.destination, m.position, sizeof m.destination);
    m.netHeading = HeadingWord(m.angles[1]);
}

// Sends the fixed-record pack in gNetMsgBuffer (count in the parameter word) and empties it.
void SendCountedPack(int32_t type, int32_t dest, int32_t recordSize, int32_t cap) {
    // A count outside 0 to `cap` is taken as 0, which bounds the message size. An empty pack still
    // goes out as a bare header, and the count is cleared even when this machine does not
    // broadcast.
    const int32_t count = InRange(gNetState.packCount, 0, cap) ? gNetState.packCount : 0;
    PutI32(gNetMsgBuffer, type);
    PutI32(gNetMsgBuffer + 4, count);
    if (HostWithPeers()) NetMsg_SendGuaranteed(dest, type, gNetMsgBuffer, kNetMsgHeaderSize + count * recordSize);
    gNetState.packCount = 0;
}

// Where the next record of a fixed-record pack goes; a full pack is sent first.
uint8_t* CountedPackRecord(int32_t type, int32_t dest, int32_t recordSize, int32_t cap) {
    // A full pack is sent when the next record is asked for, not when its last one is written, so
    // the caller has time to fill that record. At a cap of 8191, a count of 8191 falls outside 0
    // to 8190 and triggers the send.
    if (!InRange(gNetState.packCount, 0, cap - 1)) SendCountedPack(type, dest, recordSize, cap);
    // The old count gives the address and is then raised: with two 20-byte records present, the
    // third starts 40 bytes past the header. The caller must fill the record before the pack is
    // sent.
    return gNetMsgBuffer + kNetMsgHeaderSize + gNetState.packCount++ * recordSize;
}

// The loaded piece's entity, or false (nothing is moved for an entity this machine lacks).
bool EntityKnown(int piece, int entity) {
    const BSPMap* map = InRange(piece, 0, MAX_BSP_PIECES - 1) ? BSPMapTable[piece].map : nullptr;
    if (!map || !InRange(entity, 0, MAX_ENTITY_IDS - 1)) return false;
    const int index = map->entityLookup[entity];
    return index >= 0 && index < map->numEntities;
}

}  // namespace

// --- The request ---------------------------------------------------------------------------

void NetMsg_SRQINIT() {
    // The flag is raised on hosts and lone machines too, although they send no request. On a
    // joiner ProcMsg_SRQDONE clears it once the host's counts are accepted.
    gNetState.syncFlag = 1;
    if (!Net_IsJoiner()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_srqinit, gNetState.localPlayerId);
    NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), Z4sys_srqinit, gNetMsgBuffer, NetMsg_Finish(w));
}

// The order is part of the protocol. The terrain window goes first, so that the joiner's window
// stands where the host's does before objects arrive, and NetMsg_SRQDONE goes last, because its
// counts and tables replace what the packs left and put the joiner in the world.
void ProcMsg_SRQINIT(const uint8_t* msg) {
    if (!Net_IsNetworkHost()) return;
    const int32_t joiner = ByteReader(msg + 4, 4).i32();
    if (gSpokeNumber < kTerrainSpokes && g_TerrMap) NetMsg_SRQTERRMAP(joiner, gTerrWindowX, gTerrWindowZ);

    // The stages share packCount, so it is zeroed before each of them. A leftover 3 would make the
    // header announce three records too many, and would shift a fixed-record pack by three
    // records.
    gNetState.packCount = 0;
    int32_t offset = kObjectPackHeader;
    for (int index = gFirstTerrObject; index < gTerrObjCount && index < MAX_WORLDOBJECTS; ++index)
        offset = NetMsg_ADDGTERPACK(joiner, index, gNetMsgBuffer, offset);
    // Sends what is left after the last automatic send, even when that is no record at all.
    NetMsg_GTERPACK(joiner, gNetMsgBuffer, offset);

    gNetState.packCount = 0;
    offset = kCreaturePackHeader;
    for (int row = kPartyRows; row < gMonsterCount && row < MAX_MONSTER; ++row)
        offset = NetMsg_ADDGMONPACK(joiner, row, gNetMsgBuffer, offset);
    NetMsg_GMONPACK(joiner, gNetMsgBuffer, offset);

    gNetState.packCount = 0;
    Scene_SendEntityStates(joiner);
    gNetState.packCount = 0;
    Scene_SendPropStates(joiner);
    gNetState.packCount = 0;
    NetMsg_SRQPARTY(joiner);
    NetMsg_SRQDONE(joiner);
}

void NetMsg_SRQTERRMAP(int32_t dest, int blockX, int blockZ) {
    if (!HostWithPeers() || gSpokeNumber >= kTerrainSpokes) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_srqterrmap, dest);
    w.i32(blockX);
    w.i32(blockZ);
    NetMsg_SendGuaranteed(dest, Z4sys_srqterrmap, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_SRQTERRMAP(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgSrqTerrMapSize - 4);
    const int32_t dest = r.i32(), blockX = r.i32(), blockZ = r.i32();
    // The parameter word names the joiner the window is meant for, so another machine that gets
    // the message leaves its own window alone.
    if (dest != gNetState.localPlayerId || gSpokeNumber >= kTerrainSpokes) return;
    if (!InRange(blockX, 0, kTerrWindowMaxOrigin) || !InRange(blockZ, 0, kTerrWindowMaxOrigin)) {
        NetMsg_Refuse("ProcMsg_SRQTERRMAP: window block %d, %d refused", blockX, blockZ);
        return;
    }
    TerrQuad_CheckMapBlocking(blockX, blockZ);
}

// --- World objects and creatures -----------------------------------------------------------

int32_t NetPack_AddObject(int32_t type, int32_t dest, int index, uint8_t* buffer, int32_t offset) {
    if (!InRange(index, 0, MAX_WORLDOBJECTS - 1)) return offset;
    const GOBJ* o = gTerrObj[index];
    // Objects of the terrain file are left out because the joiner has loaded them itself; the
    // others exist nowhere but in the host's memory.
    if (!o || (o->kindCode & kTerrainFileKind)) return offset;
    const int32_t n = TerrQuad_StoreObjectData(sBlob, index);
    return AppendRecord(type, dest, buffer, offset, kObjectPackHeader, index, n, WorldTag_FindForObject(index),
                        NetPack_SendObjects);
}

void NetPack_SendObjects(int32_t type, int32_t dest, uint8_t* buffer, int32_t size) {
    // The header is filled in at sending time, when the record count is final. The count is then
    // zeroed even if nothing was broadcast, so the next pack starts clean.
    PutI32(buffer, type);
    PutI32(buffer + 4, gNetState.packCount);
    if (HostWithPeers()) NetMsg_SendGuaranteed(dest, type, buffer, size);
    gNetState.packCount = 0;
}

int32_t NetPack_AddCreature(int32_t type, int32_t dest, int row, uint8_t* buffer, int32_t offset) {
    if (!InRange(row, 0, MAX_MONSTER - 1) || !Monster[row].inUse) return offset;
    const int32_t n = TerrQuad_StoreMonsterData(sBlob, row, 0);
    return AppendRecord(type, dest, buffer, offset, kCreaturePackHeader, row, n, ActiveIndexOf(row),
                        NetPack_SendCreatures);
}

void NetPack_SendCreatures(int32_t type, int32_t dest, uint8_t* buffer, int32_t size) {
    // Both counts go into every creature pack, so when the creatures are split over several
    // messages the receiver can check the records of each one by itself. NetPack_SendObjects fills
    // in the two words before them.
    PutI32(buffer + 8, gMonsterCount);
    PutI32(buffer + 12, gActiveNPCCount);
    NetPack_SendObjects(type, dest, buffer, size);
}

int32_t NetMsg_ADDGTERPACK(int32_t dest, int index, uint8_t* buffer, int32_t offset) {
    return NetPack_AddObject(Z4sys_gterpack, dest, index, buffer, offset);
}
void NetMsg_GTERPACK(int32_t dest, uint8_t* buffer, int32_t size) {
    NetPack_SendObjects(Z4sys_gterpack, dest, buffer, size);
}
int32_t NetMsg_ADDGMONPACK(int32_t dest, int row, uint8_t* buffer, int32_t offset) {
    return NetPack_AddCreature(Z4sys_gmonpack, dest, row, buffer, offset);
}
void NetMsg_GMONPACK(int32_t dest, uint8_t* buffer, int32_t size) {
    NetPack_SendCreatures(Z4sys_gmonpack, dest, buffer, size);
}

void Net_ApplyObjectPack(const uint8_t* msg) {
    const char* what = ProcMsg_CurrentType() == Z4sys_tmbobjpack ? "ProcMsg_TMBOBJPACK" : "ProcMsg_GTERPACK";
    // The gate matched the records to the message's size.
    ByteReader r(msg, kPackMessageLimit - 1);
    r.seek(4);
    const int32_t count = r.i32();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = r.i32(), n = r.i32(), tagIndex = r.i32();
        // A negative length would turn into a huge size_t, so it is caught before the cast.
        // Without a valid length the start of the next record is unknown and the loop ends,
        // whereas a record refused by ApplyObjectRecord has already been read past.
        const uint8_t* data = n >= 0 ? r.view(static_cast<size_t>(n)) : nullptr;
        if (!data) break;
        ApplyObjectRecord(index, n, tagIndex, data, what);
    }
}

void Net_ApplyMonsterPack(const uint8_t* msg) {
    const char* what = ProcMsg_CurrentType() == Z4sys_tmbmonpack ? "ProcMsg_TMBMONPACK" : "ProcMsg_GMONPACK";
    ByteReader r(msg, kPackMessageLimit - 1);
    r.seek(4);
    const int32_t count = r.i32(), rows = r.i32(), actives = r.i32();
    // Checked before the loop, because the two counts bound the rows and active indices of the
    // records that follow.
    if (!InRange(rows, kPartyRows, MAX_MONSTER) || !InRange(actives, 0, kMaxActiveNPCs - 1)) {
        NetMsg_Refuse("%s: creature rows %d or active NPCs %d refused", what, rows, actives);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = r.i32(), n = r.i32(), active = r.i32();
        const uint8_t* data = n >= 0 ? r.view(static_cast<size_t>(n)) : nullptr;
        if (!data) break;
        ApplyCreatureRecord(row, n, active, data, rows, actives, what);
    }
    // The counts are stored after the records, so the host's values replace whatever removing and
    // creating creatures did to them.
    gMonsterCount = rows;
    gActiveNPCCount = actives;
}

void ProcMsg_GTERPACK(const uint8_t* msg) { Net_ApplyObjectPack(msg); }
void ProcMsg_GMONPACK(const uint8_t* msg) { Net_ApplyMonsterPack(msg); }

// --- Switch and entity poses ---------------------------------------------------------------

void NetMsg_ADDSWITCHPACK(int32_t dest, int index, int slot) {
    // `dest` matters here only when the pack is already full and has to go out before this record.
    uint8_t* at = CountedPackRecord(Z4sys_switchpack, dest, kSwitchPackRecordSize, kSwitchPackRecords);
    PutI32(at, index);
    PutI32(at + 4, slot);
}

void NetMsg_SWITCHPACK(int32_t dest) {
    SendCountedPack(Z4sys_switchpack, dest, kSwitchPackRecordSize, kSwitchPackRecords);
}

void ProcMsg_SWITCHPACK(const uint8_t* msg) {
    ByteReader r(msg + 4, NETMSG_SEND_BUFFERSIZE - 4);
    const int32_t count = r.i32();
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const int32_t index = r.i32(), slot = r.i32();
        // Both words of the record have been read by now, so `continue` lands on the start of the
        // next one.
        if (!InRange(index, 0, MAX_WORLDOBJECTS - 1)) {
            NetMsg_Refuse("ProcMsg_SWITCHPACK: object %d refused", index);
            continue;
        }
        // An object this machine lacks, or one without a model, shows no pose.
        GOBJ* o = gTerrObj[index];
        // The slot is checked on the model before it is set, since this machine may not have that
        // animation loaded.
        if (o && (o->tag & kObjectKinds) && o->model && CheckZEMModelAnimation(o->model, slot))
            SetZEMModelBaseAnimation(o->model, slot, 0, 0, 1.0f);
    }
}

void NetMsg_ADDGENTPACK(int32_t dest, int piece, int entity, float pose, int navIndex, int navBlocked) {
    uint8_t* at = CountedPackRecord(Z4sys_gentpack, dest, kEntityPackRecordSize, kEntityPackRecords);
    int32_t poseBits;
    // The pose travels as its bit pattern, without rounding: 1.0 is 0x3F800000 and goes out as 00
    // 00 80 3F.
    std::memcpy(&poseBits, &pose, sizeof poseBits);
    PutI32(at, piece);
    PutI32(at + 4, entity);
    PutI32(at + 8, poseBits);
    PutI32(at + 12, navIndex);
    PutI32(at + 16, navBlocked);
}

void NetMsg_GENTPACK(int32_t dest) { SendCountedPack(Z4sys_gentpack, dest, kEntityPackRecordSize, kEntityPackRecords); }

void ProcMsg_GENTPACK(const uint8_t* msg) {
    ByteReader r(msg + 4, NETMSG_SEND_BUFFERSIZE - 4);
    const int32_t count = r.i32();
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        const int32_t piece = r.i32(), entity = r.i32();
        const float pose = r.f32();
        const int32_t navIndex = r.i32(), navBlocked = r.i32();
        if (!EntityKnown(piece, entity) || !std::isfinite(pose) || !InRange(navBlocked, 0, 1)) {
            NetMsg_Refuse("ProcMsg_GENTPACK: piece %d entity %d refused", piece, entity);
            continue;
        }
        MOVEENTITY(piece, entity, pose, 1, 3, nullptr);
        BSPMap* map = BSPMapTable[piece].map;
        // An index of 0 or below, or one past the map's points, means no navigation point to
        // change; the entity has still been moved.
        if (navIndex > 0 && navIndex < map->numNavPoints) {
            uint16_t& flags = map->navPoints[navIndex].flags;
            // Just the blocked bit changes: flags of 0x5 become 0x4 when unblocked, and 0x4
            // becomes 0x5 when blocked.
            flags = navBlocked ? (flags | kNavBlocked) : (flags & ~kNavBlocked);
        }
    }
}

// --- The end of the sync -------------------------------------------------------------------

void NetMsg_WriteWorldCounts(ByteWriter& w) {
    w.i32(gFirstTerrObject);
    w.i32(gMonsterCount);
    w.i32(gCreatureActivity);
    // Hour and minute share one decimal number: 14:05 is sent as 1405.
    w.i32(gWorldClock.hour * 100 + gWorldClock.minute);
    w.i32(gActiveNPCCount);
    // The whole table is written, whatever the active count, so the message keeps a fixed size and
    // the tag bases after it a fixed place.
    for (int32_t row : gActiveNPCs) w.i32(row);
}

bool Net_TakeWorldCounts(const uint8_t* msg, bool withTagBases, const char* what) {
    // Reading starts behind the type word, so the first value is the header's parameter, where the
    // sender put its object count. The 16 tag bases are the 64 bytes between the two sizes, 604 -
    // 540.
    ByteReader r(msg + 4, static_cast<size_t>((withTagBases ? kMsgSrqDoneSize : kWorldCountsSize) - 4));
    const int32_t terrObjects = r.i32(), first = r.i32(), rows = r.i32(), activity = r.i32(), hhmm = r.i32(),
                  actives = r.i32();
    int32_t active[kMaxActiveNPCs];
    // Values are gathered in locals and judged together, so a refused message changes no count or
    // table. The time must split into a real hour and minute: 2359 passes, 1260 and 2400 do not.
    bool fits = InRange(terrObjects, 0, MAX_WORLDOBJECTS - 1) && InRange(first, 0, MAX_WORLDOBJECTS - 1) &&
                InRange(rows, kPartyRows, MAX_MONSTER) && InRange(activity, -kActivityLimit, kActivityLimit) &&
                InRange(hhmm / 100, 0, 23) && InRange(hhmm % 100, 0, 59) && hhmm >= 0 &&
                InRange(actives, 0, kMaxActiveNPCs - 1);
    for (int32_t& row : active) {
        // Entries are read even after a test has failed, which keeps the reader in step. An entry
        // may be -1, for no row.
        row = r.i32();
        fits = fits && InRange(row, -1, MAX_MONSTER - 1);
    }
    int32_t bases[MAX_WORLDTAG_SECTIONS] = {};
    if (withTagBases)
        for (int32_t& base : bases) {
            base = r.i32();
            fits = fits && InRange(base, 0, MAX_WORLDTAGS);
        }
    if (!fits || !r.ok()) {
        NetMsg_Refuse("%s: world counts refused (objects %d first %d rows %d active NPCs %d)", what, terrObjects, first,
                      rows, actives);
        return false;
    }
    gTerrObjCount = terrObjects;
    gFirstTerrObject = first;
    gMonsterCount = rows;
    gCreatureActivity = activity;
    gCreatureActivitySq = activity * activity;
    // The day number stays this machine's own and the time of day becomes the host's. With 200,000
    // seconds on the clock the day is 2, so a received 1405 gives 21405.
    SetWorldTime(static_cast<int32_t>(gWorldClock.seconds / kSecondsPerDay) * 10000 + hhmm);
    gActiveNPCCount = actives;
    std::memcpy(gActiveNPCs, active, sizeof active);
    if (withTagBases) std::memcpy(gWorldTagBase, bases, sizeof bases);
    return true;
}

void NetMsg_SRQDONE(int32_t dest) {
    if (!HostWithPeers()) return;
    ByteWriter w;
    // The object count rides in the parameter word; Net_TakeWorldCounts reads it before the body.
    NetMsg_Begin(w, Z4sys_srqdone, gTerrObjCount);
    NetMsg_WriteWorldCounts(w);
    for (int32_t base : gWorldTagBase) w.i32(base);
    NetMsg_SendGuaranteed(dest, Z4sys_srqdone, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_SRQDONE(const uint8_t* msg) {
    // Refused counts leave the location unchanged and syncFlag raised, so the machine still counts
    // as waiting.
    if (!Net_TakeWorldCounts(msg, true, "ProcMsg_SRQDONE")) return;
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    if (slot >= 0) gNetPlayerTable.location[slot] = PLOC_WORLD;
    gNetState.syncFlag = 0;
}

int WorldTag_FindForObject(int index) {
    const GOBJ* o = InRange(index, 0, MAX_WORLDOBJECTS - 1) ? gTerrObj[index] : nullptr;
    if (!o) return -1;
    // Compares the full tag value and returns the lowest matching entry. The packs send this index
    // so that the joiner can fill the same gOBJTag entry.
    for (int i = 0; i < MAX_WORLDTAGS; ++i)
        if (gOBJTag[i] == o->tag) return i;
    return -1;
}
