/*
 * Keeps the creatures of a network game alike on all machines: the host writes a change into the
 * shared message buffer and broadcasts it, and a handler on the receiving side applies it to the
 * same row of the Monster table. Each message has a writer and a handler that must agree on field
 * order and widths, since nothing in the data labels a field. The two creation messages share one
 * body, which is read whole and checked before the row is touched, then applied after the row has
 * been set up again. The smaller messages name a row, check it and change a few fields. Objects
 * are taken out of the object grid before they move or are freed, and linked again at the new
 * position.
 */
#include "net/creature_messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "net/creature_state.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/npc_trade_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/active_npcs.h"
#include "script/npc_dialog_rec.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"

namespace {

constexpr int kCarriedFirst = 10;  // item slots the creation rules use; the rest follow apart
constexpr int kNpcValueOffset = 54, kItemsOffset = 58, kActiveIndexOffset = 826;

// The creature fields both creation messages carry, in their order.
struct CreatureBody {
    int16_t row, monster, variant;
    uint32_t flags;
    int32_t npcValue;  // the NPC record's purse
    ItemInstance items[kCarriedItems];
    int16_t activeIndex;
    uint8_t npcBytes[3];  // exit mode, hostile-to, can-trade
    float position[3], angles[3];
    int16_t riddenMount, mountIndex;
    uint32_t objValue;  // the body's fall timer bits
    uint16_t frameFlags;
    uint16_t objFlags;  // the body's motion state
    CreatureStateRecord state;
    // Four raw words of mixed meaning: word 0 is the drown damage as an integer, words 1 to 3 are
    // the bits of the three model offset floats.
    uint32_t offsetGroup[4];
    uint8_t objByte;  // the body's visible byte
};

// Copies the bits instead of converting the number, so 1.0f becomes 0x3F800000 and the receiver
// gets exactly the same float back.
uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

int ActiveIndexOf(int row) {
    // The count is capped at the table size so that the search cannot run past the array.
    const int count = std::min(gActiveNPCCount, kMaxActiveNPCs);
    for (int i = 0; i < count; ++i)
        if (gActiveNPCs[i] == row) return i;
    return -1;
}

// Writes the body in the exact order ReadCreatureBody takes it; a field added, widened or moved
// here must change there too. A creature without an NPC record or body object still sends those
// fields, as zeros, so the layout never shifts.
void WriteCreatureBody(ByteWriter& w, int row) {
    const MonsterData& m = Monster[row];
    w.i16(static_cast<int16_t>(row));
    w.i16(m.monsterNumber);
    w.i16(m.variant);
    w.u32(m.flags);
    // Filler that the reader skips with the same count of 44; it holds the later fields at their
    // places.
    w.zeros(44);
    w.i32(m.npc ? m.npc->gold : 0);
    w.bytes(m.items, sizeof m.items);
    // -1 stands both for a creature without an NPC record and for one missing from the active
    // list.
    w.i16(static_cast<int16_t>(m.npc ? ActiveIndexOf(row) : -1));
    w.i8(m.npc ? m.npc->exitMode : 0);
    w.i8(m.npc ? m.npc->hostileTo : 0);
    w.i8(m.npc ? m.npc->canTrade : 0);
    for (float v : m.position) w.f32(v);
    for (float v : m.angles) w.f32(v);
    w.i16(m.riddenMount);
    w.i16(m.mountIndex);
    w.u32(m.obj ? FloatBits(m.obj->fallTimer) : 0);
    w.u16(m.liquidFlags);
    w.u16(m.obj ? m.obj->motionState : 0);
    CreatureStateRecord rec;
    NetMsg_PackCreatureState(&rec, row);
    w.bytes(rec.bytes, sizeof rec.bytes);
    w.i32(m.drownDamage);
    for (float v : m.modelOffset) w.f32(v);
    w.u8(m.obj ? m.obj->visible : 0);
    w.zeros(1);
}

void ReadCreatureBody(ByteReader& r, CreatureBody* b) {
    b->row = r.i16();
    b->monster = r.i16();
    b->variant = r.i16();
    b->flags = r.u32();
    r.skip(44);
    b->npcValue = r.i32();
    r.bytes(b->items, sizeof b->items);
    b->activeIndex = r.i16();
    r.bytes(b->npcBytes, 3);
    for (float& v : b->position) v = r.f32();
    for (float& v : b->angles) v = r.f32();
    b->riddenMount = r.i16();
    b->mountIndex = r.i16();
    b->objValue = r.u32();
    b->frameFlags = r.u16();
    b->objFlags = r.u16();
    r.bytes(b->state.bytes, sizeof b->state.bytes);
    for (uint32_t& v : b->offsetGroup) v = r.u32();
    b->objByte = r.u8();
}

// Everything a creation message names is checked before the row is touched.
bool CheckCreatureBody(const CreatureBody& b, const char* what) {
    // The party's rows come first in the table and cannot be created or remade by a message.
    if (b.row < kPartyRows || b.row >= MAX_MONSTER) {
        NetMsg_Refuse("%s: creature row %d refused", what, b.row);
        return false;
    }
    if (!MonRec_CanLoad(b.monster)) {
        NetMsg_Refuse("%s: monster number %d refused", what, b.monster);
        return false;
    }
    for (const ItemInstance& item : b.items) {
        // Id 0 is accepted here, unlike in ProcMsg_MONEQUIP, where an item has to be named.
        if (item.itemId < 0 || item.itemId > kMaxItemId) {
            NetMsg_Refuse("%s: item id %d refused", what, item.itemId);
            return false;
        }
    }
    if (b.activeIndex < -1 || b.activeIndex >= kMaxActiveNPCs) {
        NetMsg_Refuse("%s: active NPC index %d refused", what, b.activeIndex);
        return false;
    }
    // -1 means no mount for both fields. The first is otherwise bounded as a creature row, the
    // second as an index into the mounts.
    if (b.riddenMount < -1 || b.riddenMount >= MAX_MONSTER || b.mountIndex < -1 || b.mountIndex >= kMaxMounts) {
        NetMsg_Refuse("%s: mount %d/%d refused", what, b.riddenMount, b.mountIndex);
        return false;
    }
    float offsets[3];
    // The offsets were read as raw words, so they are copied into floats before they can be tested
    // for NaN and infinity.
    std::memcpy(offsets, &b.offsetGroup[1], sizeof offsets);
    if (!NetMsg_CheckPoint(b.position, what) || !NetMsg_CheckAngles(b.angles, what) ||
        !NetMsg_CheckFinite(offsets, 3, what))
        return false;
    if (const char* bad = NetMsg_CheckCreatureState(b.state)) {
        NetMsg_Refuse("%s: creature state refused (%s)", what, bad);
        return false;
    }
    return true;
}

// What both creation handlers do once the row holds its creature again.
void ApplyCreatureBody(const CreatureBody& b, bool link) {
    // Runs after InitMonsterFromMonRec, so that the host's state has the last word over the values
    // a fresh creature starts with. `link` decides whether the body object enters the object grid;
    // the object's own fields are set either way.
    MonsterData& m = Monster[b.row];
    NetMsg_UnpackCreatureState(b.row, b.state);
    m.riddenMount = b.riddenMount;
    m.mountIndex = b.mountIndex;
    m.liquidFlags = b.frameFlags;
    m.drownDamage = static_cast<int32_t>(b.offsetGroup[0]);
    std::memcpy(m.modelOffset, &b.offsetGroup[1], sizeof m.modelOffset);
    if (m.obj) {
        std::memcpy(&m.obj->fallTimer, &b.objValue, 4);
        m.obj->motionState = b.objFlags;
        m.obj->visible = b.objByte;
        if (link) {
            ADDOLIST(m.obj, b.position);
            GOBJ_SetPosition(m.obj, b.position);
        }
    }
}

void ApplyNpcFields(MonsterData& m, const CreatureBody& b) {
    if (!m.npc) return;
    m.npc->gold = b.npcValue;
    // The bytes were read unsigned; the cast brings the sign back, so 255 becomes -1 again.
    m.npc->exitMode = static_cast<int8_t>(b.npcBytes[0]);
    m.npc->hostileTo = static_cast<int8_t>(b.npcBytes[1]);
    m.npc->canTrade = static_cast<int8_t>(b.npcBytes[2]);
}

// Makes the creature's own position its goal, so it does not set off towards a place it was
// steering to before the message. The heading keeps whole units only: 90.7 becomes 90.
void SetMoveTarget(MonsterData& m) {
    std::memcpy(m.steerGoal, m.position, sizeof m.steerGoal);
    m.netHeading = static_cast<int16_t>(m.angles[1]);
}

// The row a single-change message names, when it is in use; else the message is refused.
MonsterData* RowInUse(const uint8_t* msg, const char* what) {
    if (!Net_LocalInWorld()) return nullptr;
    ByteReader r(msg + 4, 4);
    const int32_t row = r.i32();
    return NetMsg_CheckRowInUse(row, what) ? &Monster[row] : nullptr;
}

void Send(ByteWriter& w) { NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w)); }

}  // namespace

bool NetMsg_CheckRowInUse(int row, const char* what) {
    // The range test has to come first, because the next test indexes Monster with the row.
    if (!Monster_RowInTable(row)) {
        NetMsg_Refuse("%s: creature row %d refused", what, row);
        return false;
    }
    if (Monster[row].inUse) return true;
    NetMsg_Refuse("%s: creature row %d not in use", what, row);
    return false;
}

bool NetMsg_CheckFinite(const float* values, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            NetMsg_Refuse("%s: value not finite refused", what);
            return false;
        }
    }
    return true;
}

bool NetMsg_CheckAngles(const float* angles, const char* what) {
    for (int i = 0; i < 3; ++i) {
        // Written as a negated "within the limit" because every comparison with NaN is false: NaN
        // is refused here, while a plain "greater than" test would let it through.
        if (!(std::fabs(angles[i]) <= kNetAngleLimit)) {
            NetMsg_Refuse("%s: angle out of range refused", what);
            return false;
        }
    }
    return true;
}

bool NetMsg_CheckPoint(const float* point, const char* what) {
    if (OLIST_PointInGrid(point)) return true;
    NetMsg_Refuse("%s: position outside the object grid refused", what);
    return false;
}

// --- Creation ------------------------------------------------------------------------------

void NetMsg_NEWMONS(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_newmons, gMonsterCount);
    w.i32(gActiveNPCCount);
    // The message has a fixed number of list slots; those beyond the local table's size are filled
    // with 0.
    for (int i = 0; i < kNewMonsActiveNPCs; ++i) w.i32(i < kMaxActiveNPCs ? gActiveNPCs[i] : 0);
    WriteCreatureBody(w, row);
    Send(w);
    // Follows the creation message, as the row must hold its creature before an inventory can be
    // loaded for it.
    NetMsg_LOADNPCINV(0, row);
}

// Builds the creature from nothing: the old object is released, the row cleared, the record
// loaded, the model made, and then the host's values are laid over the defaults. All refusals come
// before the first write to the counts, the active list or the row.
void ProcMsg_NEWMONS(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg, kMsgNewMonsSize);
    r.skip(4);
    const int32_t monsterCount = r.i32();
    const int32_t activeCount = r.i32();
    int32_t active[kNewMonsActiveNPCs];
    for (int32_t& v : active) v = r.i32();
    CreatureBody b;
    ReadCreatureBody(r, &b);
    if (monsterCount < kPartyRows || monsterCount > MAX_MONSTER || activeCount < 0 || activeCount > kMaxActiveNPCs) {
        NetMsg_Refuse("ProcMsg_NEWMONS: counts %d/%d refused", monsterCount, activeCount);
        return;
    }
    for (int i = 0; i < activeCount; ++i) {
        if (!Monster_RowInTable(active[i])) {
            NetMsg_Refuse("ProcMsg_NEWMONS: active NPC row %d refused", active[i]);
            return;
        }
    }
    if (!CheckCreatureBody(b, "ProcMsg_NEWMONS")) return;

    gMonsterCount = monsterCount;
    gActiveNPCCount = activeCount;
    for (int i = 0; i < kMaxActiveNPCs; ++i) gActiveNPCs[i] = active[i];

    MonsterData& m = Monster[b.row];
    if (m.obj) {
        // Unlinked before it is freed, or the grid would keep a pointer to a dead object. Both
        // must happen before the row is cleared below, which drops the only pointer used here.
        OLIST_Unlink(m.obj);
        GOBJ_Free(m.obj);
    }
    m = MonsterData{};
    m.rec = LoadMonRec(b.monster);
    m.appearance = MonRec_AppearanceByte(m.rec);
    CreateMonsterModel(b.row, GetMonRecKind(b.row));
    InitMonsterFromMonRec(b.row, b.position, b.angles, b.monster, b.variant);
    // Set a second time so that the record's value stands whatever the initialisation in between
    // leaves in the field.
    m.appearance = MonRec_AppearanceByte(m.rec);
    // Must precede ApplyCreatureBody below, which links the object into the grid only when these
    // flags lack MONF_INACTIVE.
    m.flags = b.flags;
    // Slots 0 to 9 are filled before the equipment visuals are worked out, the remaining slots
    // only afterwards, so the visuals are built without the host's contents of the later slots.
    std::memcpy(m.items, b.items, sizeof(ItemInstance) * kCarriedFirst);
    SetMonsterEquipmentVisuals(b.row);
    std::memcpy(m.items + kCarriedFirst, b.items + kCarriedFirst,
                sizeof(ItemInstance) * (kCarriedItems - kCarriedFirst));
    // Comes before ApplyNpcFields, which does nothing while the row has no NPC record.
    if (m.npcNumber != 0) NPC_Activate(b.row, b.activeIndex);
    ApplyCreatureBody(b, (m.flags & MONF_INACTIVE) == 0);
    ApplyNpcFields(m, b);
    SetMoveTarget(m);
}

void NetMsg_MONREMAKE(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    ByteWriter w;
    // Only the id goes in front of the body: the row is the body's first field, in 16 bits, not a
    // separate 32-bit word as in the smaller messages.
    w.i32(Z4sys_monremake);
    WriteCreatureBody(w, row);
    Send(w);
    NetMsg_LOADNPCINV(0, row);
}

// Resets a creature in place: unlike ProcMsg_NEWMONS it neither frees the object nor clears the
// row, and it takes over only the first ten item slots.
void ProcMsg_MONREMAKE(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg, kMsgMonRemakeSize);
    r.skip(4);
    CreatureBody b;
    ReadCreatureBody(r, &b);
    if (!CheckCreatureBody(b, "ProcMsg_MONREMAKE")) return;
    MonsterData& m = Monster[b.row];
    // Held across the initialisation and put back after it, so the creature keeps its NPC record.
    NPCDialogRec* npc = m.npc;
    if (m.obj) OLIST_Unlink(m.obj);
    InitMonsterFromMonRec(b.row, b.position, b.angles, b.monster, b.variant);
    m.npc = npc;
    m.flags = b.flags;
    std::memcpy(m.items, b.items, sizeof(ItemInstance) * kCarriedFirst);
    SetMonsterEquipmentVisuals(b.row);
    ApplyCreatureBody(b, true);
    // With index -1 the NPC fields may be just the zeros sent for a creature without a record, so
    // the local record keeps its own values.
    if (b.activeIndex != -1) ApplyNpcFields(m, b);
    SetMoveTarget(m);
}

// --- Single changes ------------------------------------------------------------------------

void NetMsg_MONCLEAR(int row) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_monclear, row);
    Send(w);
}

void ProcMsg_MONCLEAR(const uint8_t* msg) {
    // The difference of the two pointers gives the row number back.
    if (MonsterData* m = RowInUse(msg, "ProcMsg_MONCLEAR")) RemoveMonster(static_cast<int>(m - Monster));
}

void NetMsg_MONVANREM(int row) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_monvanrem, row);
    Send(w);
}

void ProcMsg_MONVANREM(const uint8_t* msg) {
    if (MonsterData* m = RowInUse(msg, "ProcMsg_MONVANREM")) DeactivateMonster(static_cast<int>(m - Monster));
}

void NetMsg_MONEQUIP(int row, int16_t itemId, int16_t equip) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_monequip, row);
    w.i16(itemId);
    w.i16(equip);
    Send(w);
}

void ProcMsg_MONEQUIP(const uint8_t* msg) {
    // The host is the sender of this message, so it does not apply the change again.
    if (Net_IsNetworkHost()) return;
    MonsterData* m = RowInUse(msg, "ProcMsg_MONEQUIP");
    if (!m) return;
    ByteReader r(msg + 8, 4);
    const int16_t item = r.i16();
    const int16_t equip = r.i16();
    if (item < 1 || item > kMaxItemId) {
        NetMsg_Refuse("ProcMsg_MONEQUIP: item id %d refused", item);
        return;
    }
    const int row = static_cast<int>(m - Monster);
    if (equip)
        EquipMonsterItem(row, item);
    else
        UnequipMonsterItem(row, item);
}

void NetMsg_MONGOBJFLAGS(int row, int32_t kind, int32_t value) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mongobjflags, row);
    w.i32(kind);
    w.i32(value);
    Send(w);
}

// Asks only that the row lies in the table and has an object, not that it is in use. Kinds other
// than 0 are ignored without a refusal.
void ProcMsg_MONGOBJFLAGS(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, 12);
    const int32_t row = r.i32(), kind = r.i32(), value = r.i32();
    if (!Monster_RowInTable(row)) {
        NetMsg_Refuse("ProcMsg_MONGOBJFLAGS: creature row %d refused", row);
        return;
    }
    GOBJ* obj = Monster[row].obj;
    if (!obj || kind != 0) return;
    // Nonzero makes the object pickable by clearing the "no pick" flag; 0 sets the flag.
    if (value)
        obj->flags &= ~GOBJF_NOPICK;
    else
        obj->flags |= GOBJF_NOPICK;
}

void NetMsg_MONXLATE(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_monxlate, row);
    for (float v : m.position) w.f32(v);
    for (float v : m.angles) w.f32(v);
    w.i32(m.placement.words[0]);
    w.i32(m.placement.words[1]);
    Send(w);
}

// Moves a creature at once to a new place. The order matters: unlink, angles, matrix, position,
// relink, then everything that follows from the position, with riders last so that they are moved
// to a mount already in place.
void ProcMsg_MONXLATE(const uint8_t* msg) {
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgMonXlateSize - 4);
    const int32_t row = r.i32();
    float position[3], angles[3];
    for (float& v : position) v = r.f32();
    for (float& v : angles) v = r.f32();
    const int32_t word0 = r.i32(), word1 = r.i32();
    if (!Monster_RowInTable(row)) {
        NetMsg_Refuse("ProcMsg_MONXLATE: creature row %d refused", row);
        return;
    }
    MonsterData& m = Monster[row];
    if (!m.inUse) {
        NetMsg_Warn("ZORN4: MONXLATE NOT VALID!");
        return;
    }
    if (!NetMsg_CheckPoint(position, "ProcMsg_MONXLATE") || !NetMsg_CheckAngles(angles, "ProcMsg_MONXLATE")) return;
    if (m.obj) OLIST_Unlink(m.obj);
    // For party rows pitch and roll live in PCViewAngles, and only the middle angle goes into the
    // row. Roll is kept as an integer, so 2.9 becomes 2.
    if (row < kPartyRows) {
        PCViewAngles[row].pitch = angles[0];
        PCViewAngles[row].roll = static_cast<int32_t>(angles[2]);
        m.angles[1] = angles[1];
    } else {
        std::memcpy(m.angles, angles, sizeof m.angles);
    }
    UpdateMonsterMatrix(row);
    std::memcpy(m.position, position, sizeof m.position);
    if (m.obj) {
        ADDOLIST(m.obj, m.position);
        GOBJ_SetPosition(m.obj, m.position);
    }
    SyncMonsterObject(row);
    // A fall under way belongs to the old place; it ends here, and the pending move words and
    // timers are cleared below for the same reason.
    m.flags &= ~MONF_FALLING;
    m.fallStart = 0;
    m.placement.words[0] = static_cast<int16_t>(word0);
    m.placement.words[1] = static_cast<int16_t>(word1);
    for (int16_t& v : m.placement.moveWords) v = 0;
    for (int32_t& v : m.placement.moveTimers) v = 0;
    if (m.mountIndex != -1) MoveMountRiders(row, m.mountIndex);
    // Party rows are left out, so their steering goal and network heading stay as they were.
    if (row >= kPartyRows) SetMoveTarget(m);
}

void NetMsg_MONFADE(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_monfade, row);
    w.i32(m.tintDirection);
    w.i32(m.tintLevel);
    w.i32(m.tintLimit);
    w.i32(m.tintStart);
    Send(w);
}

void ProcMsg_MONFADE(const uint8_t* msg) {
    MonsterData* m = RowInUse(msg, "ProcMsg_MONFADE");
    if (!m) return;
    ByteReader r(msg + 8, 16);
    const int32_t direction = r.i32(), level = r.i32(), limit = r.i32(), timer = r.i32();
    // The values travel as 32-bit integers and are narrowed here: a direction of -1 and a level of
    // 255 survive, while a level of 300 would wrap to 44.
    SetMonsterTint(static_cast<int>(m - Monster), static_cast<int8_t>(direction), static_cast<uint8_t>(level),
                   static_cast<uint8_t>(limit), timer);
}

void NetMsg_MONONFIRE(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    const BurnState& burn = Monster[row].burn;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mononfire, row);
    w.i32(burn.timeLeft);
    w.i32(burn.timeTotal);
    w.f32(burn.size);
    w.f32(burn.growth);
    for (float v : burn.offset) w.f32(v);
    w.i32(burn.visualKind);
    Send(w);
}

void ProcMsg_MONONFIRE(const uint8_t* msg) {
    MonsterData* m = RowInUse(msg, "ProcMsg_MONONFIRE");
    if (!m) return;
    ByteReader r(msg + 8, 32);
    // Works on a copy, so a refused message leaves the burn as it was, and fields the message does
    // not carry keep their values.
    BurnState burn = m->burn;
    burn.timeLeft = r.i32();
    burn.timeTotal = r.i32();
    burn.size = r.f32();
    burn.growth = r.f32();
    for (float& v : burn.offset) v = r.f32();
    burn.visualKind = r.i32();
    const float floats[5] = {burn.size, burn.growth, burn.offset[0], burn.offset[1], burn.offset[2]};
    if (!NetMsg_CheckFinite(floats, 5, "ProcMsg_MONONFIRE")) return;
    m->burn = burn;
}

void NetMsg_MONONICE(int row) {
    if (!NetMsg_HostBroadcasts() || !Monster_RowInTable(row)) return;
    const BurnState& burn = Monster[row].burn;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_mononice, row);
    w.f32(burn.size);
    w.i32(burn.visualKind);
    Send(w);
}

void ProcMsg_MONONICE(const uint8_t* msg) {
    MonsterData* m = RowInUse(msg, "ProcMsg_MONONICE");
    if (!m) return;
    ByteReader r(msg + 8, 8);
    const float size = r.f32();
    const int32_t kind = r.i32();
    if (!NetMsg_CheckFinite(&size, 1, "ProcMsg_MONONICE")) return;
    // Ice shares the burn record but sets only these two fields; the times, growth and offset
    // remain as they are.
    m->burn.size = size;
    m->burn.visualKind = kind;
}

void NetMsg_VULNERABLE(int row, int32_t value) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_vulnerable, row);
    w.i32(value);
    Send(w);
}

void ProcMsg_VULNERABLE(const uint8_t* msg) {
    MonsterData* m = RowInUse(msg, "ProcMsg_VULNERABLE");
    if (!m) return;
    ByteReader r(msg + 8, 4);
    // Nonzero sets the invulnerable flag and 0 clears it, the reverse of what the message's name
    // suggests.
    if (r.i32())
        m->flags |= MONF_INVULNERABLE;
    else
        m->flags &= ~MONF_INVULNERABLE;
}
