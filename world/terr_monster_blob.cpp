// Packing a creature row (and its NPC dialogue record) into a blob and rebuilding the
// creature from it. The fields go in row and record order with fixed widths; positions of
// the layout that this row or record does not hold are written as their fresh values and
// skipped when read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "creatures/creature_anims.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"
#include "world/terr_objects.h"

namespace {
constexpr int kHeadBytes = 29;   // monster number, appearance byte, variant, position, angles
constexpr int kItemBytes = 48;   // one ItemInstance
constexpr int kFirstItems = 10;  // the carried items, before the equipment visuals are set

constexpr int kNpcListMax = kMaxNpcActions;  // entries of each of the NPC record's three lists
constexpr int kNpcListEntry = 14;            // a reserved action: five int16 and a text place
constexpr int kNpcLocalEntry = 18;           // a local action
constexpr int kNpcActionShorts = 5;
constexpr int kNpcStoredOnAct = 16;            // onAct entries kept; the last stays as the activation leaves it
constexpr int16_t kActTalk = 9;                // the action type whose text is a keyword's
constexpr size_t kMaxActionTextChars = 32766;  // a stored text's length (with its zero) is an int16
constexpr int kNpcFixedBefore = 4 + 4 + 4 + 64 + 256 + 16 + 3 + 2;                                // orders 1..8
constexpr int kNpcFixedAfter = 16 + 4 + 4 + 24 + 32 + 12 + 2 + 4 + 64 + 32 + 4 + 100 + 150 + 32;  // 11..24
// Section offsets of the fields that name a row or count a table; the last two count from
// the start of orders 11..24.
constexpr int kNpcAtHostileTo = 349;
constexpr int kNpcAfterLexiOps = 94;
constexpr int kNpcAfterTrainOps = 194;
constexpr int kActivationRadius = 4096;
constexpr int kActivationLeave = 10240;

// One walker for both directions: storing writes each field at the cursor, fetching reads it
// back into the same place. Positions without a home in the row go through `Pad*`.
struct BlobIO {
    bool store;
    uint8_t* out;
    const uint8_t* in;
    int32_t count = 0;

    void U8(uint8_t& v) {
        if (store)
            out = TerrQuad_PutByte(out, v, &count);
        else
            in = TerrQuad_GetByte(in, &v, &count);
    }
    void I8(int8_t& v) {
        uint8_t b = static_cast<uint8_t>(v);
        U8(b);
        v = static_cast<int8_t>(b);
    }
    void I16(int16_t& v) {
        if (store)
            out = TerrQuad_PutShort(out, v, &count);
        else
            in = TerrQuad_GetShort(in, &v, &count);
    }
    void U16(uint16_t& v) {
        int16_t s = static_cast<int16_t>(v);
        I16(s);
        v = static_cast<uint16_t>(s);
    }
    void I32(int32_t& v) {
        if (store)
            out = TerrQuad_PutLong(out, v, &count);
        else
            in = TerrQuad_GetLong(in, &v, &count);
    }
    void U32(uint32_t& v) {
        int32_t s = static_cast<int32_t>(v);
        I32(s);
        v = static_cast<uint32_t>(s);
    }
    void F32(float& v) {
        if (store)
            out = TerrQuad_PutFloat(out, &count, v);
        else
            in = TerrQuad_GetLong(in, &v, &count);
    }
    template <typename T, size_t N>
    void Each(T (&a)[N], void (BlobIO::*f)(T&)) {
        for (T& v : a) (this->*f)(v);
    }
    void Item(ItemInstance& v) { Raw(&v, kItemBytes); }
    void Raw(void* p, int n) {
        if (store)
            std::memcpy(out, p, static_cast<size_t>(n)), out += n;
        else
            std::memcpy(p, in, static_cast<size_t>(n)), in += n;
        count += n;
    }
    void PadI16(int16_t fresh = 0) { I16(fresh); }
    void PadI32(int32_t fresh = 0) { I32(fresh); }
};

// Step 6 of a fetch, and the same fields of a store: the row after its items.
void RowFields(BlobIO& io, MonsterData& m) {
    GOBJ* o = m.obj;
    io.Each(m.weaponHands, &BlobIO::I16);
    io.Each(m.ammunition, &BlobIO::I16);
    io.I32(m.shield);  // two 16-bit places of the row
    io.Each(m.armourSlots, &BlobIO::I16);
    io.U32(m.flags);
    io.U16(m.maneuverBits);
    io.F32(m.turnRamp);
    io.F32(m.liquidSurface);
    io.I32(m.corpseTimer[0]);
    io.I32(m.corpseTimer[1]);
    io.I16(m.netHeading);
    io.F32(m.walkSpeed);
    io.F32(m.currentSpeed);
    io.Each(m.destination, &BlobIO::F32);
    io.Each(m.maneuverPoint, &BlobIO::F32);
    io.Each(m.steerGoal, &BlobIO::F32);
    io.I32(m.targetDistance);
    io.I32(m.secondRow);
    io.I32(m.engaged);
    io.I32(m.targetRow);
    io.I32(m.actionMode);
    io.I32(m.actionSlot);
    io.I32(m.actionValue);
    io.I16(m.bodyState);
    io.I16(m.actionState);
    io.I16(m.moveState);
    io.I16(m.actionSubState);
    io.I32(m.bodyTimer);
    io.I32(m.actionTimer);
    for (ConditionSlot& c : m.conditions) {
        io.I16(c.type);
        io.PadI16();
        io.I32(c.value);
    }
    io.Each(m.targetingMods, &BlobIO::I16);
    io.U32(m.conditionMask);
    io.Each(m.bonusTotals, &BlobIO::I16);
    io.I16(m.combatWord);
    io.Each(m.attributes, &BlobIO::I16);
    io.Each(m.resistances, &BlobIO::I16);
    io.I16(m.hitPoints);
    io.I16(m.maxHitPoints);
    io.I16(m.mana);
    io.I16(m.maxMana);
    io.I16(m.ackWord);
    io.Each(m.combatValues, &BlobIO::I16);
    io.I16(m.lifeState);
    io.I32(m.actionDelay);
    io.I32(m.extraDelay);
    for (MonsterStatus& s : m.statuses) io.I32(s.value);
    io.I32(m.poisonTimer);
    io.Each(m.schoolPools, &BlobIO::I16);
    io.I32(m.experienceValue);
    io.F32(m.sceneArea2);
    io.F32(m.manaRegen);
    io.F32(m.height);
    io.F32(m.sceneArea);
    io.F32(m.fallStart);
    io.U16(m.liquidFlags);
    io.F32(m.waterLevel);
    io.U8(m.hitMask);
    io.U8(m.tintLevel);
    io.I8(m.tintDirection);
    io.U8(m.tintLimit);
    io.I16(m.tintStart);
    io.I16(m.tintClock);
    io.Each(m.breath, &BlobIO::I16);
    io.I32(m.air);
    io.I32(m.maxAir);
    io.I32(m.drownTimer);
    io.I32(m.drownDamage);
    io.F32(m.modelOffset[0]);
    io.F32(m.modelOffset[2]);
    io.F32(m.modelOffset[1]);  // the vertical offset
    io.F32(m.slopeSlide);
    io.I16(m.hurtCooldown);
    io.I32(m.holdStill);
    io.I32(m.maneuverCooldown);
    io.I32(m.blockingTime);
    io.I32(m.fleeTime);
    io.Each(m.knockBack.direction, &BlobIO::F32);
    io.F32(m.knockBack.force);
    io.F32(m.radiusDistance);
    io.I32(m.knockBack.timer);
    io.Each(m.velocity, &BlobIO::F32);
    io.I16(m.fireSword);
    io.I32(m.jumpCooldown);
    io.I16(m.comboCode);
    io.I32(m.companionLife);
    io.I32(m.charmTimer);
    io.U8(o->visible);
    io.U16(o->motionState);
    io.F32(o->fallTimer);
    uint8_t noPick = (o->flags & GOBJF_NOPICK) ? 1 : 0;
    io.U8(noPick);
    if (!io.store) o->flags = noPick ? (o->flags | GOBJF_NOPICK) : (o->flags & ~GOBJF_NOPICK);
    io.I32(m.lootLeft);
    for (int32_t& v : m.loot) io.I32(v);
}

// The NPC record's fields, orders 2 to 24 of the section (the number and the store are
// walked by the callers).
void NpcFixedBefore(BlobIO& io, NPCDialogRec& r) {
    io.U32(r.bflags);
    io.I32(r.gold);
    io.Each(r.flags, &BlobIO::I16);
    for (auto& row : r.cflag) io.Each(row, &BlobIO::I32);
    io.Each(r.timer, &BlobIO::I32);
    io.I8(r.exitMode);
    io.I8(r.hostileTo);
    io.I8(r.canTrade);
}

void NpcFixedAfter(BlobIO& io, NPCDialogRec& r) {
    io.Each(r.wantedItems, &BlobIO::I16);
    io.I16(r.buyPercent);
    io.I16(r.sellPercent);
    io.I32(r.talkTimer);
    io.Each(r.partner, &BlobIO::I8);
    io.Each(r.greetBlock, &BlobIO::I8);
    io.Each(r.noReply, &BlobIO::I8);
    io.Each(r.pcTimer, &BlobIO::I32);
    io.I32(r.greetRadius);
    io.I32(r.leaveRadius);
    io.I32(r.reserved1);
    io.I16(r.faceHeading);
    io.I32(r.lexiOpCount);
    io.Each(r.lexiOpKey, &BlobIO::I32);
    io.Each(r.lexiOpMask, &BlobIO::U16);
    io.I32(r.trainOpCount);
    io.Each(r.trainOpValue, &BlobIO::I32);
    io.Each(r.trainOpReserved, &BlobIO::I16);
    io.Each(r.trainOpA, &BlobIO::I16);
    io.Each(r.trainOpB, &BlobIO::I16);
    for (int i = 0; i < kNpcStoredOnAct; ++i) io.I16(r.onAct[i]);
}

// The five numbers of a queued action, in both directions.
void ActionNumbers(BlobIO& io, NPCAction& a) {
    for (int16_t* v : {&a.from, &a.type, &a.resume, &a.arg, &a.arg2}) io.I16(*v);
}

void LocalAction(BlobIO& io, NPCLocalAction& a) {
    io.I16(a.pc);
    io.I16(a.kind);
    io.I16(a.resume);
    io.I32(a.delay);
    io.I32(a.second);
    io.Raw(a.reserved, sizeof a.reserved);
}

// Frees the texts of the queued actions (the entries below the count own theirs).
void FreeActionTexts(NPCActQueue& q) {
    for (int i = 0; i < q.count; ++i) {
        std::free(q.entries[i].text);
        q.entries[i].text = nullptr;
    }
}

// The reserved action list, the action queue and the local queue (orders 25 to 27). The
// reserved list keeps no text: its entries come back without one.
void StoreNpcQueues(BlobIO& io, NPCDialogRec& r) {
    io.I32(r.pendingCount);
    for (int i = 0; i < r.pendingCount; ++i) {
        ActionNumbers(io, r.pendingActQ[i]);
        io.PadI32();
    }
    io.I32(r.npcActQ.count);
    for (int i = 0; i < r.npcActQ.count; ++i) {
        NPCAction& a = r.npcActQ.entries[i];
        ActionNumbers(io, a);
        if (a.text && a.type != kActTalk) ShowStatusMessage("TerrQuad_StoreNPCData:: NON-ACT_TALK npcActQ.str pointer");
        const size_t chars = a.text ? std::min(std::strlen(a.text), kMaxActionTextChars) : 0;
        int16_t length = a.text ? static_cast<int16_t>(chars + 1) : 0;
        io.I16(length);
        if (a.text) {
            uint8_t zero = 0;
            io.Raw(a.text, static_cast<int>(chars));
            io.U8(zero);
        }
    }
    io.I32(r.localActQ.count);
    for (int i = 0; i < r.localActQ.count; ++i) LocalAction(io, r.localActQ.entries[i]);
}

void FetchNpcQueues(BlobIO& io, NPCDialogRec& r) {
    io.I32(r.pendingCount);
    for (int i = 0; i < r.pendingCount; ++i) {
        ActionNumbers(io, r.pendingActQ[i]);
        r.pendingActQ[i].text = nullptr;
        io.in += 4, io.count += 4;
    }
    // What the activation queued gives way to the stored queue.
    FreeActionTexts(r.npcActQ);
    io.I32(r.npcActQ.count);
    for (int i = 0; i < r.npcActQ.count; ++i) {
        NPCAction& a = r.npcActQ.entries[i];
        ActionNumbers(io, a);
        int16_t length = 0;
        io.I16(length);
        a.text = nullptr;
        if (length > 0) {
            a.text = static_cast<char*>(Z4Malloc(length));
            io.Raw(a.text, length);
        }
    }
    io.I32(r.localActQ.count);
    for (int i = 0; i < r.localActQ.count; ++i) LocalAction(io, r.localActQ.entries[i]);
}

int32_t ReadI32(const uint8_t* p) {
    int32_t v, n = 0;
    TerrQuad_GetLong(p, &v, &n);
    return v;
}

int16_t ReadI16(const uint8_t* p) {
    int16_t v;
    int32_t n = 0;
    TerrQuad_GetShort(p, &v, &n);
    return v;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A stored action names a creature row (or none) as its sender and an onAct entry as its type.
bool ActionFits(const uint8_t* a) {
    return InRange(ReadI16(a), -1, MAX_MONSTER - 1) && InRange(ReadI16(a + 2), 0, kNpcActTypes - 1);
}

// The bytes of an NPC section at `p` with `left` bytes after it, or -1 when they do not
// make a whole section or a count, row or action type in it lies outside its table.
int NpcSectionSize(const uint8_t* p, int left) {
    int at = kNpcFixedBefore;
    if (left < at) return -1;
    const int store = ReadI16(p + at - 2);
    if (!InRange(store, 0, kMaxStoreSlots) || !InRange(static_cast<int8_t>(p[kNpcAtHostileTo]), -1, kNpcDialogPCs - 1))
        return -1;
    at += store * (kItemBytes + 4);
    if (left < at + kNpcFixedAfter + 4 || !InRange(ReadI32(p + at + kNpcAfterLexiOps), 0, kMaxNpcLexiOps) ||
        !InRange(ReadI32(p + at + kNpcAfterTrainOps), 0, kMaxNpcTrainOps))
        return -1;
    at += kNpcFixedAfter;
    const int32_t pending = ReadI32(p + at);
    at += 4;
    if (!InRange(pending, 0, kNpcListMax) || left < at + pending * kNpcListEntry) return -1;
    for (int i = 0; i < pending; ++i, at += kNpcListEntry)
        if (!ActionFits(p + at)) return -1;
    if (left < at + 4) return -1;
    const int32_t actions = ReadI32(p + at);
    if (!InRange(actions, 0, kNpcListMax)) return -1;
    at += 4;
    for (int a = 0; a < actions; ++a) {
        if (left < at + 2 * (kNpcActionShorts + 1) || !ActionFits(p + at)) return -1;
        at += 2 * kNpcActionShorts;
        const int length = ReadI16(p + at);
        at += 2;
        // A text holds its terminating zero and nothing after it.
        if (length < 0 || left < at + length ||
            (length > 0 && (p[at + length - 1] != 0 || std::memchr(p + at, 0, length - 1))))
            return -1;
        at += length;
    }
    if (left < at + 4) return -1;
    const int32_t locals = ReadI32(p + at);
    at += 4;
    if (!InRange(locals, 0, kNpcListMax) || left < at + locals * kNpcLocalEntry) return -1;
    for (int i = 0; i < locals; ++i, at += kNpcLocalEntry)
        if (!InRange(ReadI16(p + at), 0, kNpcDialogPCs - 1)) return -1;
    return at;
}

// Blob offsets of the creature fields that name a row, a carried slot or a condition bit.
constexpr int kAtWeaponHands = 797;  // weapon hands and ammunition: 8 x int16 carried slots
constexpr int kAtSecondRow = 913;    // then engaged and the target row (int32 rows)
constexpr int kAtConditions = 953;   // 16 x {int16 type, 2 bytes, int32 value}
constexpr int kAtLootCount = 1393;
constexpr int kConditionBits = 32;  // a condition type is a bit of the 32-bit mask

// Every row, slot and condition the blob names lies inside its table.
bool IndicesFit(const uint8_t* b) {
    for (int i = 0; i < 8; ++i)
        if (!InRange(ReadI16(b + kAtWeaponHands + 2 * i), -1, kCarriedItems - 1)) return false;
    if (!InRange(ReadI32(b + kAtSecondRow), -1, MAX_MONSTER - 1) ||
        !InRange(ReadI32(b + kAtSecondRow + 8), -1, MAX_MONSTER - 1))
        return false;
    for (int i = 0; i < kConditionSlots; ++i)
        if (!InRange(ReadI16(b + kAtConditions + 8 * i), 0, kConditionBits - 1)) return false;
    return InRange(ReadI32(b + kAtLootCount), 0, 10);
}

void Mismatch() { ShowStatusMessage("TerrQuad_FetchMonsterData:: FILEINFO RECORD SIZE MISMATCH!"); }

void Fatal(const char* format, int a, int b, int c) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    FatalError(text);
}

}  // namespace

int TerrQuad_MonsterBlobLayoutSize(const uint8_t* buffer, int size) {
    if (!buffer || size < kTerrMonsterBlobBytes) return -1;
    if (size == kTerrMonsterBlobBytes) return size;
    const int npc = NpcSectionSize(buffer + kTerrMonsterBlobBytes, size - kTerrMonsterBlobBytes);
    return npc < 0 ? -1 : kTerrMonsterBlobBytes + npc;
}

bool TerrQuad_MonsterBlobFits(const uint8_t* buffer, int size) {
    if (TerrQuad_MonsterBlobLayoutSize(buffer, size) != size || !IndicesFit(buffer)) return false;
    const int number = ReadI16(buffer);
    if (number < 0 || !MonRec_CanLoad(number)) return false;
    const MonRec* rec = LoadMonRec(number);
    const int npc = rec->data.npcNumber;
    if ((size > kTerrMonsterBlobBytes) != (npc != 0)) return false;
    if (npc == 0) return true;
    const uint8_t* section = buffer + kTerrMonsterBlobBytes;
    return ReadI32(section) == npc && ReadI16(section + kNpcFixedBefore - 2) == NPC_RecordStoreSlots(npc);
}

int TerrQuad_StoreMonsterData(uint8_t* buffer, int row, int final) {
    MonsterData& m = Monster[row];
    BlobIO io{true, buffer, nullptr};
    io.I16(m.monsterNumber);
    io.U8(m.appearance);
    io.I16(m.variant);
    io.Each(m.position, &BlobIO::F32);
    io.Each(m.angles, &BlobIO::F32);
    for (ItemInstance& it : m.items) io.Item(it);
    RowFields(io, m);
    if (m.npcNumber != 0) io.out = TerrQuad_StoreNPCData(io.out, row, &io.count, final);
    return io.count;
}

uint8_t* TerrQuad_StoreNPCData(uint8_t* cursor, int row, int32_t* count, int final) {
    const MonsterData& m = Monster[row];
    // A creature whose record is not loaded stores the values of a fresh activation.
    NPCDialogRec fresh{};
    fresh.npcNum = m.npcNumber;
    fresh.hostileTo = -1;
    fresh.greetRadius = kActivationRadius;
    fresh.leaveRadius = kActivationLeave;
    fresh.faceHeading = -1;
    for (int i = 0; i < kNpcStoredOnAct; ++i) fresh.onAct[i] = -1;
    NPCDialogRec& r = m.npc ? *m.npc : fresh;
    if (final) {
        // The creature leaves for good: its talk state ends with it.
        std::memset(r.timer, 0, sizeof r.timer);
        r.exitMode = 0;
        r.wasTalking = 0;
        r.talkTimer = 0;
        std::memset(r.partner, 0, sizeof r.partner);
        std::memset(r.greetBlock, 0, sizeof r.greetBlock);
        std::memset(r.noReply, 0, sizeof r.noReply);
        std::memset(r.pcTimer, 0, sizeof r.pcTimer);
    }
    BlobIO io{true, cursor, nullptr, *count};
    io.I32(r.npcNum);
    NpcFixedBefore(io, r);
    int16_t store = r.storeItems ? r.storeCount : 0;
    io.I16(store);
    for (int i = 0; i < store; ++i) io.Item(r.storeItems[i]);
    for (int i = 0; i < store; ++i) {
        int32_t price = r.storePrices ? r.storePrices[i] : 0;
        io.I32(price);
    }
    NpcFixedAfter(io, r);
    StoreNpcQueues(io, r);
    *count = io.count;
    return io.out;
}

int TerrQuad_FetchMonsterData(const uint8_t* buffer, int row, int size, int npcIndex) {
    // The blob is checked against its layout and its creature's record before anything is
    // built from it.
    const int layout = TerrQuad_MonsterBlobLayoutSize(buffer, size);
    const int number = layout == size ? ReadI16(buffer) : -1;
    if (layout != size || !Monster_RowInTable(row) || number < 0 || !MonRec_CanLoad(number) || !IndicesFit(buffer)) {
        Mismatch();
        return -1;
    }
    const MonRec* rec = LoadMonRec(number);
    const bool npcSection = size > kTerrMonsterBlobBytes;
    if (npcSection != (rec->data.npcNumber != 0)) {
        Mismatch();
        return -1;
    }
    if (npcSection) {
        const int stored = ReadI32(buffer + kTerrMonsterBlobBytes);
        if (stored != rec->data.npcNumber)
            Fatal("TerrQuad_FetchNPCData:: MONSTER%d -> NPC:%d != NPC:%d", row, rec->data.npcNumber, stored);
    }

    MonsterData& m = Monster[row];
    m = MonsterData{};
    BlobIO io{false, nullptr, buffer};
    io.I16(m.monsterNumber);
    m.rec = rec;
    uint8_t appearance = 0;
    io.U8(appearance);
    m.appearance = appearance;
    CreateMonsterModel(row, GetMonRecKind(row));
    if (!m.obj) {
        m = MonsterData{};
        Mismatch();
        return -1;
    }
    int16_t variant = 0;
    float position[3], angles[3];
    io.I16(variant);
    io.Each(position, &BlobIO::F32);
    io.Each(angles, &BlobIO::F32);
    InitMonsterFromMonRec(row, position, angles, number, variant);
    m.appearance = appearance;
    for (int i = 0; i < kFirstItems; ++i) io.Item(m.items[i]);
    SetMonsterEquipmentVisuals(row);
    for (int i = kFirstItems; i < kCarriedItems; ++i) io.Item(m.items[i]);
    RowFields(io, m);
    if (m.bodyState == BODY_MOVING) {
        m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
    }
    if (m.lifeState >= LIFE_DEAD) {
        // It lies dead where it fell.
        Monster_LieDead(row);
    }
    std::memcpy(m.obj->base, m.position, sizeof m.position);
    if (!(m.flags & MONF_INACTIVE)) {
        ADDOLIST(m.obj, m.obj->base);
        GOBJ_SetPosition(m.obj, m.obj->base);
    }
    if (npcSection && m.npcNumber != 0) io.in = TerrQuad_FetchNPCData(npcIndex, io.in, row, &io.count);
    if (m.tintLevel != 0 && m.obj && m.obj->model) m.obj->model->fadeA = m.tintLevel;
    if (io.count != size) Mismatch();
    return row;
}

const uint8_t* TerrQuad_FetchNPCData(int npcIndex, const uint8_t* cursor, int row, int32_t* count) {
    MonsterData& m = Monster[row];
    if (npcIndex == -1) npcIndex = NPC_GetNewNPCIndex();
    // Activation resets the creature's pose and states; the stored ones win.
    const uint32_t flags = m.flags;
    const int16_t states[4] = {m.bodyState, m.actionState, m.moveState, m.actionSubState};
    const int32_t timers[2] = {m.bodyTimer, m.actionTimer};
    const uint8_t tint[3] = {m.tintLevel, static_cast<uint8_t>(m.tintDirection), m.tintLimit};
    const int16_t tintWords[2] = {m.tintStart, m.tintClock};
    NPC_Activate(row, npcIndex);
    m.flags = flags;
    m.bodyState = states[0], m.actionState = states[1], m.moveState = states[2], m.actionSubState = states[3];
    m.bodyTimer = timers[0], m.actionTimer = timers[1];
    m.tintLevel = tint[0], m.tintDirection = static_cast<int8_t>(tint[1]), m.tintLimit = tint[2];
    m.tintStart = tintWords[0], m.tintClock = tintWords[1];

    BlobIO io{false, nullptr, cursor, *count};
    int32_t stored = 0;
    io.I32(stored);
    if (stored != m.npcNumber) Fatal("TerrQuad_FetchNPCData:: MONSTER%d -> NPC:%d != NPC:%d", row, m.npcNumber, stored);
    NPCDialogRec scratch{};
    NPCDialogRec& r = m.npc ? *m.npc : scratch;
    NpcFixedBefore(io, r);
    int16_t store = 0;
    io.I16(store);
    const int16_t have = r.storeItems ? r.storeCount : 0;
    if (store != have) Fatal("TerrQuad_FetchNPCData::NPC:%d npcInvSize:%d != NPC->npcInvSize:%d", stored, store, have);
    for (int i = 0; i < store; ++i) io.Item(r.storeItems[i]);
    for (int i = 0; i < store; ++i) {
        int32_t price = 0;
        io.I32(price);
        if (r.storePrices) r.storePrices[i] = price;
    }
    NpcFixedAfter(io, r);
    FetchNpcQueues(io, r);
    if (&r == &scratch) FreeActionTexts(scratch.npcActQ);
    *count = io.count;
    return io.in;
}
