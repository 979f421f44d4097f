/*
 * Copies the lasting state of a Monster row into a packed record and back. Pack and unpack walk
 * the same fields in the same order without naming offsets, so the order of their calls is the
 * format, while the check reads single fields through the CSR_ offsets. A field that is added or
 * moved must therefore change in both walks and in the offset enum together. Unpacking checks the
 * whole record before its first write, so a refused record leaves the row as it was.
 */
#include "net/creature_state.h"

#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/byte_io.h"

namespace {

// Ranges the rest of the game indexes by.
constexpr int kMaxConditionType = 30;
// Bounds both the loot count and the walk over the ids: a count of 10 passes and 11 is refused.
// Ten ids of 4 bytes from offset 274 end at 314, where the heading starts.
constexpr int kLootEntries = 10;
// -1 is a legal body state, as it is for the movement state below; action and life states start at
// 0.
constexpr int16_t kBodyStateMin = -1, kBodyStateMax = 18;
constexpr int16_t kActionStateMax = 15;
constexpr int16_t kMoveStateMin = -1, kMoveStateMax = 29;
constexpr int16_t kLifeStateMax = 3;

// Keeps the bit pattern where a cast would convert the value: 1.0f gives 0x3F800000, not 1.
uint32_t FloatBits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}
float BitsFloat(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// The record is packed without alignment (an int32 sits at offset 18), so fields are read bytewise
// and not through a cast pointer.
int16_t I16(const CreatureStateRecord& rec, int offset) {
    ByteReader r(rec.bytes + offset, 2);
    return r.i16();
}
int32_t I32(const CreatureStateRecord& rec, int offset) {
    ByteReader r(rec.bytes + offset, 4);
    return r.i32();
}
float F32(const CreatureStateRecord& rec, int offset) { return BitsFloat(static_cast<uint32_t>(I32(rec, offset))); }

}  // namespace

void NetMsg_PackCreatureState(CreatureStateRecord* rec, int row) {
    // A row outside the table ends up with an all-zero record, which NetMsg_CheckCreatureState
    // accepts, since 0 lies in each range it tests.
    std::memset(rec->bytes, 0, sizeof rec->bytes);
    if (!Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    ByteWriter w;
    w.i16(m.hitPoints);
    w.i16(m.maxHitPoints);
    w.i16(m.mana);
    w.i16(m.maxMana);
    for (int16_t v : m.combatValues) w.i16(v);
    w.i16(m.lifeState);
    w.i32(m.actionDelay);
    w.i16(m.ackWord);
    for (const MonsterStatus& s : m.statuses) w.i32(s.value);
    w.i32(m.poisonTimer);
    for (const ConditionSlot& c : m.conditions) {
        w.i16(c.type);
        // Fills the slot up to 8 bytes, the stride the check uses: the type of slot 3 is at 92 +
        // 24 = 116 and its value at 120.
        w.zeros(2);
        w.i32(c.value);
    }
    for (int16_t v : m.targetingMods) w.i16(v);
    w.u32(m.conditionMask);
    w.u32(m.flags & kCreatureStateFlagBits);
    w.i16(m.combatWord);
    w.u16(m.maneuverBits);
    w.i16(m.bodyState);
    w.i16(m.actionState);
    w.i16(m.moveState);
    w.i16(m.actionSubState);
    w.i32(m.bodyTimer);
    w.i32(m.actionTimer);
    // Goes out as raw bits; the unpack reads the same four bytes back as a float.
    w.u32(FloatBits(m.sceneArea));
    w.i32(m.corpseTimer[0]);
    w.i32(m.corpseTimer[1]);
    w.i32(m.lootLeft);
    for (int32_t id : m.loot) w.i32(id);
    w.i16(m.netHeading);
    w.f32(m.currentSpeed);
    w.u8(m.appearance);
    w.u8(m.tintLevel);
    w.i8(m.tintDirection);
    w.u8(m.tintLimit);
    w.i16(m.tintStart);
    w.i16(m.tintClock);
    w.i16(m.breath[0]);
    w.i16(m.breath[1]);
    w.i32(m.air);
    w.i32(m.maxAir);
    w.i32(m.drownTimer);
    w.f32(m.animSpeed[0]);
    w.f32(m.animSpeed[1]);
    // The copy is capped at the record size, so a field list that outgrew the record would be cut
    // instead of overrunning it.
    std::memcpy(rec->bytes, w.data().data(), w.size() < sizeof rec->bytes ? w.size() : sizeof rec->bytes);
}

const char* NetMsg_CheckStateWords(int16_t body, int16_t action, int16_t move) {
    if (body < kBodyStateMin || body > kBodyStateMax) return "body state";
    if (action < 0 || action > kActionStateMax) return "action state";
    if (move < kMoveStateMin || move > kMoveStateMax) return "movement state";
    return nullptr;
}

const char* NetMsg_CheckCreatureState(const CreatureStateRecord& rec) {
    for (int i = 0; i < kConditionSlots; ++i) {
        const int16_t type = I16(rec, CSR_CONDITIONS + 8 * i);
        if (type < 0 || type > kMaxConditionType) return "condition type";
    }
    const int32_t lootLeft = I32(rec, CSR_LOOT_LEFT);
    if (lootLeft < 0 || lootLeft > kLootEntries) return "loot count";
    // All ten ids are tested whatever the count says, because the unpack copies all ten into the
    // row.
    for (int i = 0; i < kLootEntries; ++i) {
        const int32_t id = I32(rec, CSR_LOOT + 4 * i);
        if (id < 0 || id > kMaxItemId) return "loot item id";
    }
    if (const char* wrong = NetMsg_CheckStateWords(I16(rec, CSR_BODY_STATE), I16(rec, CSR_ACTION_STATE),
                                                   I16(rec, CSR_MOVE_STATE)))
        return wrong;
    const int16_t life = I16(rec, CSR_LIFE_STATE);
    if (life < 0 || life > kLifeStateMax) return "life state";
    // NaN and infinity are refused here. The two animation speeds lie at 344 and 348, hence the
    // extra + 4.
    for (int offset : {int(CSR_SCENE_AREA), int(CSR_CURRENT_SPEED), int(CSR_ANIM_SPEEDS), int(CSR_ANIM_SPEEDS) + 4})
        if (!std::isfinite(F32(rec, offset))) return "float value";
    return nullptr;
}

bool NetMsg_UnpackCreatureState(int row, const CreatureStateRecord& rec) {
    if (!Monster_RowInTable(row) || NetMsg_CheckCreatureState(rec)) return false;
    MonsterData& m = Monster[row];
    ByteReader r(rec.bytes, sizeof rec.bytes);
    m.hitPoints = r.i16();
    m.maxHitPoints = r.i16();
    m.mana = r.i16();
    m.maxMana = r.i16();
    for (int16_t& v : m.combatValues) v = r.i16();
    m.lifeState = r.i16();
    m.actionDelay = r.i32();
    m.ackWord = r.i16();
    for (MonsterStatus& s : m.statuses) s.value = r.i32();
    m.poisonTimer = r.i32();
    for (ConditionSlot& c : m.conditions) {
        c.type = r.i16();
        // Steps over the two filler bytes; without it this slot's value and all later fields would
        // be read two bytes early.
        r.skip(2);
        c.value = r.i32();
    }
    for (int16_t& v : m.targetingMods) v = r.i16();
    m.conditionMask = r.u32();
    // Merges instead of assigning: row flags 0x00800005 with record bits 0x80000000 become
    // 0x80000005, so bit 23 is cleared and the low bits stay.
    m.flags = (m.flags & ~kCreatureStateFlagBits) | (r.u32() & kCreatureStateFlagBits);
    m.combatWord = r.i16();
    m.maneuverBits = r.u16();
    m.bodyState = r.i16();
    m.actionState = r.i16();
    m.moveState = r.i16();
    m.actionSubState = r.i16();
    m.bodyTimer = r.i32();
    m.actionTimer = r.i32();
    m.sceneArea = r.f32();
    m.corpseTimer[0] = r.i32();
    m.corpseTimer[1] = r.i32();
    m.lootLeft = r.i32();
    for (int32_t& id : m.loot) id = r.i32();
    m.netHeading = r.i16();
    m.currentSpeed = r.f32();
    m.appearance = r.u8();
    m.tintLevel = r.u8();
    m.tintDirection = r.i8();
    m.tintLimit = r.u8();
    m.tintStart = r.i16();
    m.tintClock = r.i16();
    m.breath[0] = r.i16();
    m.breath[1] = r.i16();
    m.air = r.i32();
    m.maxAir = r.i32();
    m.drownTimer = r.i32();
    m.animSpeed[0] = r.f32();
    m.animSpeed[1] = r.f32();
    // The instance keeps one speed: the first.
    if (m.obj && m.obj->model) m.obj->model->speed = m.animSpeed[0];
    // Comes after the assignments, so the hero record is stored from the new values.
    if (row < kPartyRows) StorePCAttributes(row);
    return true;
}
