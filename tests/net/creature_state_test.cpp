/*
 * Tests the fixed-size record that carries a creature's state over the net: packing a row of the
 * global Monster table into bytes, checking those bytes and unpacking them into another row.
 * FillDistinct gives a row recognisable values, NetMsg_PackCreatureState writes them out, and the
 * tests then read the bytes by offset, or unpack them and compare the rows with ExpectSameState.
 * Row 20 is the source, row 21 a monster destination and row 3 a party one. No fixture clears
 * these global rows between tests, so a test fills a row before relying on its contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/creature_state.h"
#include "shell/byte_io.h"

namespace {

// Fills every field the record carries with a value no other field has, from `base` on.
void FillDistinct(MonsterData& m, int base) {
    // The counter starts at base, so base 7 gives hitPoints 8, maxHitPoints 9, mana 10 and maxMana
    // 11. Neighbours that differ make a swapped or shifted field show up. The flags are not set
    // here; a test that checks them sets them itself.
    int v = base;
    auto next = [&v] { return static_cast<int16_t>(++v); };
    m.hitPoints = next();
    m.maxHitPoints = next();
    m.mana = next();
    m.maxMana = next();
    for (int16_t& x : m.combatValues) x = next();
    // States take a remainder of base, not the counter, because a record with a state out of range
    // is refused whole. Base 7 gives life state 3 and base 50 gives 2; the refused value 4 cannot
    // come out.
    m.lifeState = static_cast<int16_t>(base % 4);
    // The large offsets lift the 32-bit fields above what 16 bits can hold, so a field packed at
    // half width would come back changed.
    m.actionDelay = 100000 + next();
    m.ackWord = next();
    for (MonsterStatus& s : m.statuses) s.value = 200000 + next();
    m.poisonTimer = 300000 + next();
    for (int i = 0; i < kConditionSlots; ++i) {
        // Stays within 0 to 30, since type 31 is refused. Base 50 puts 19 in slot 0.
        m.conditions[i].type = static_cast<int16_t>((base + i) % 31);
        m.conditions[i].value = 400000 + next();
    }
    for (int16_t& x : m.targetingMods) x = next();
    // Four different bytes, so a mask stored in the wrong byte order would not compare equal.
    m.conditionMask = 0x01020304u + static_cast<uint32_t>(base);
    m.combatWord = next();
    m.maneuverBits = static_cast<uint16_t>(next());
    m.bodyState = static_cast<int16_t>(base % 18);
    m.actionState = static_cast<int16_t>(base % 15);
    m.moveState = static_cast<int16_t>(base % 29);
    m.actionSubState = next();
    m.bodyTimer = 500000 + next();
    m.actionTimer = 500000 + next();
    // Halves, quarters and eighths are exact in binary, which lets the tests compare the floats
    // with plain equality.
    m.sceneArea = 0.5f + next();
    m.corpseTimer[0] = 600000 + next();
    m.corpseTimer[1] = 600000 + next();
    m.lootLeft = base % 10;
    for (int32_t& id : m.loot) id = (base + next()) % 955;
    m.netHeading = next();
    m.currentSpeed = 0.25f + next();
    m.appearance = static_cast<uint8_t>(base + 1);
    m.tintLevel = static_cast<uint8_t>(base + 2);
    // Negative for a base of 0 or more, to exercise the sign of a one-byte field: base 7 gives
    // -10, and the remainder keeps the result between -102 and -3, inside int8_t.
    m.tintDirection = static_cast<int8_t>(-(base % 100) - 3);
    m.tintLimit = static_cast<uint8_t>(base + 4);
    m.tintStart = next();
    m.tintClock = next();
    m.breath[0] = next();
    m.breath[1] = next();
    m.air = 700000 + next();
    m.maxAir = 700000 + next();
    m.drownTimer = 700000 + next();
    m.animSpeed[0] = 0.125f + next();
    m.animSpeed[1] = 0.375f + next();
}

// Leaves out flags, because unpacking merges just some of their bits and the caller has to work
// out the expected result. EXPECT rather than ASSERT lets one run report all the fields that
// differ.
void ExpectSameState(const MonsterData& a, const MonsterData& b) {
    EXPECT_EQ(a.hitPoints, b.hitPoints);
    EXPECT_EQ(a.maxHitPoints, b.maxHitPoints);
    EXPECT_EQ(a.mana, b.mana);
    EXPECT_EQ(a.maxMana, b.maxMana);
    EXPECT_EQ(0, std::memcmp(a.combatValues, b.combatValues, sizeof a.combatValues));
    EXPECT_EQ(a.lifeState, b.lifeState);
    EXPECT_EQ(a.actionDelay, b.actionDelay);
    EXPECT_EQ(a.ackWord, b.ackWord);
    EXPECT_EQ(0, std::memcmp(a.statuses, b.statuses, sizeof a.statuses));
    EXPECT_EQ(a.poisonTimer, b.poisonTimer);
    // Compared member by member: a 16-bit type beside a 32-bit value can leave padding in the
    // struct, and memcmp would compare that too.
    for (int i = 0; i < kConditionSlots; ++i) {
        EXPECT_EQ(a.conditions[i].type, b.conditions[i].type);
        EXPECT_EQ(a.conditions[i].value, b.conditions[i].value);
    }
    EXPECT_EQ(0, std::memcmp(a.targetingMods, b.targetingMods, sizeof a.targetingMods));
    EXPECT_EQ(a.conditionMask, b.conditionMask);
    EXPECT_EQ(a.combatWord, b.combatWord);
    EXPECT_EQ(a.maneuverBits, b.maneuverBits);
    EXPECT_EQ(a.bodyState, b.bodyState);
    EXPECT_EQ(a.actionState, b.actionState);
    EXPECT_EQ(a.moveState, b.moveState);
    EXPECT_EQ(a.actionSubState, b.actionSubState);
    EXPECT_EQ(a.bodyTimer, b.bodyTimer);
    EXPECT_EQ(a.actionTimer, b.actionTimer);
    EXPECT_EQ(a.sceneArea, b.sceneArea);
    EXPECT_EQ(a.corpseTimer[0], b.corpseTimer[0]);
    EXPECT_EQ(a.corpseTimer[1], b.corpseTimer[1]);
    EXPECT_EQ(a.lootLeft, b.lootLeft);
    EXPECT_EQ(0, std::memcmp(a.loot, b.loot, sizeof a.loot));
    EXPECT_EQ(a.netHeading, b.netHeading);
    EXPECT_EQ(a.currentSpeed, b.currentSpeed);
    EXPECT_EQ(a.appearance, b.appearance);
    EXPECT_EQ(a.tintLevel, b.tintLevel);
    EXPECT_EQ(a.tintDirection, b.tintDirection);
    EXPECT_EQ(a.tintLimit, b.tintLimit);
    EXPECT_EQ(a.tintStart, b.tintStart);
    EXPECT_EQ(a.tintClock, b.tintClock);
    EXPECT_EQ(a.breath[0], b.breath[0]);
    EXPECT_EQ(a.breath[1], b.breath[1]);
    EXPECT_EQ(a.air, b.air);
    EXPECT_EQ(a.maxAir, b.maxAir);
    EXPECT_EQ(a.drownTimer, b.drownTimer);
    EXPECT_EQ(a.animSpeed[0], b.animSpeed[0]);
    EXPECT_EQ(a.animSpeed[1], b.animSpeed[1]);
}

// Reads the packed bytes directly instead of unpacking them, so an offset that is wrong in the
// same way on both sides cannot cancel itself out.
TEST(CreatureState, EveryFieldPacksAtItsOffset) {
    MonsterData& m = Monster[20];
    FillDistinct(m, 7);
    m.flags = 0xFFFFFFFFu;
    CreatureStateRecord rec;
    // Bytes the packer fails to write stay 0xAB and show up below, for example in the two filler
    // bytes of a condition, which must be zero.
    std::memset(rec.bytes, 0xAB, sizeof rec.bytes);
    NetMsg_PackCreatureState(&rec, 20);
    ByteReader r(rec.bytes, sizeof rec.bytes);
    // The three readers seek before they read, so the checks do not depend on each other's order,
    // except for the last one on remaining().
    auto i16 = [&](int offset) {
        r.seek(offset);
        return r.i16();
    };
    auto i32 = [&](int offset) {
        r.seek(offset);
        return r.i32();
    };
    auto f32 = [&](int offset) {
        r.seek(offset);
        return r.f32();
    };
    EXPECT_EQ(i16(CSR_HIT_POINTS), m.hitPoints);
    EXPECT_EQ(i16(CSR_MAX_HIT_POINTS), m.maxHitPoints);
    EXPECT_EQ(i16(CSR_MANA), m.mana);
    EXPECT_EQ(i16(CSR_MAX_MANA), m.maxMana);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(i16(CSR_COMBAT_VALUES + 2 * k), m.combatValues[k]);
    EXPECT_EQ(i16(CSR_LIFE_STATE), m.lifeState);
    EXPECT_EQ(i32(CSR_ACTION_DELAY), m.actionDelay);
    EXPECT_EQ(i16(CSR_ACK_WORD), m.ackWord);
    for (int k = 0; k < kMonsterStatuses; ++k) EXPECT_EQ(i32(CSR_STATUSES + 4 * k), m.statuses[k].value);
    EXPECT_EQ(i32(CSR_POISON_TIMER), m.poisonTimer);
    for (int k = 0; k < kConditionSlots; ++k) {
        EXPECT_EQ(i16(CSR_CONDITIONS + 8 * k), m.conditions[k].type);
        EXPECT_EQ(i16(CSR_CONDITIONS + 8 * k + 2), 0);
        EXPECT_EQ(i32(CSR_CONDITIONS + 8 * k + 4), m.conditions[k].value);
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(i16(CSR_TARGETING_MODS + 2 * k), m.targetingMods[k]);
    EXPECT_EQ(static_cast<uint32_t>(i32(CSR_CONDITION_MASK)), m.conditionMask);
    // All 32 bits were set in the row, so the result is the mask itself: 0x80000000 + 0x01000000 +
    // 0x00800000 = 0x81800000.
    EXPECT_EQ(static_cast<uint32_t>(i32(CSR_FLAGS)), 0x81800000u) << "only bits 31, 23 and 24";
    EXPECT_EQ(i16(CSR_COMBAT_WORD), m.combatWord);
    EXPECT_EQ(static_cast<uint16_t>(i16(CSR_MANEUVER_BITS)), m.maneuverBits);
    EXPECT_EQ(i16(CSR_BODY_STATE), m.bodyState);
    EXPECT_EQ(i16(CSR_ACTION_STATE), m.actionState);
    EXPECT_EQ(i16(CSR_MOVE_STATE), m.moveState);
    EXPECT_EQ(i16(CSR_ACTION_SUBSTATE), m.actionSubState);
    EXPECT_EQ(i32(CSR_BODY_TIMER), m.bodyTimer);
    EXPECT_EQ(i32(CSR_ACTION_TIMER), m.actionTimer);
    EXPECT_EQ(f32(CSR_SCENE_AREA), m.sceneArea);
    EXPECT_EQ(i32(CSR_CORPSE_TIMERS), m.corpseTimer[0]);
    EXPECT_EQ(i32(CSR_CORPSE_TIMERS + 4), m.corpseTimer[1]);
    EXPECT_EQ(i32(CSR_LOOT_LEFT), m.lootLeft);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(i32(CSR_LOOT + 4 * k), m.loot[k]);
    EXPECT_EQ(i16(CSR_NET_HEADING), m.netHeading);
    EXPECT_EQ(f32(CSR_CURRENT_SPEED), m.currentSpeed);
    EXPECT_EQ(rec.bytes[CSR_APPEARANCE], m.appearance);
    EXPECT_EQ(rec.bytes[CSR_APPEARANCE + 1], m.tintLevel);
    // The raw byte is unsigned: -10 is stored as 0xF6 and would read as 246 without the cast.
    EXPECT_EQ(static_cast<int8_t>(rec.bytes[CSR_APPEARANCE + 2]), m.tintDirection);
    EXPECT_EQ(rec.bytes[CSR_APPEARANCE + 3], m.tintLimit);
    EXPECT_EQ(i16(CSR_TINT_START), m.tintStart);
    EXPECT_EQ(i16(CSR_TINT_CLOCK), m.tintClock);
    EXPECT_EQ(i16(CSR_BREATH), m.breath[0]);
    EXPECT_EQ(i16(CSR_BREATH + 2), m.breath[1]);
    EXPECT_EQ(i32(CSR_AIR), m.air);
    EXPECT_EQ(i32(CSR_AIR + 4), m.maxAir);
    EXPECT_EQ(i32(CSR_AIR + 8), m.drownTimer);
    EXPECT_EQ(f32(CSR_ANIM_SPEEDS), m.animSpeed[0]);
    EXPECT_EQ(f32(CSR_ANIM_SPEEDS + 4), m.animSpeed[1]);
    // Holds because the second animation speed was the last thing read through r; a reader check
    // added between the two would move the position.
    EXPECT_EQ(r.remaining(), 0u) << "the last field ends the 352 bytes";
}

TEST(CreatureState, UnpackReproducesTheRowAndOnlyTheThreeFlagBits) {
    struct FlagCase {
        uint32_t from, into, expected;
    };
    // The expected value is (from & 0x81800000) | (into & 0x7E7FFFFF). In the third case bit 31
    // comes from the sender, bit 24 is cleared because the sender lacks it, the receiver's 0x08
    // stays and the sender's 0x41 is dropped.
    const FlagCase cases[] = {
        {0xFFFFFFFFu, 0x00000000u, 0x81800000u},
        {0x00000000u, 0xFFFFFFFFu, 0x7E7FFFFFu},
        {0x80000041u, 0x01000008u, 0x80000008u},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.from);
        FillDistinct(Monster[20], 3);
        Monster[20].flags = c.from;
        // A different base leaves the destination unlike the source, so a field that unpacking
        // skips cannot match by luck.
        FillDistinct(Monster[21], 50);
        Monster[21].flags = c.into;
        CreatureStateRecord rec;
        NetMsg_PackCreatureState(&rec, 20);
        ASSERT_TRUE(NetMsg_UnpackCreatureState(21, rec));
        ExpectSameState(Monster[20], Monster[21]);
        EXPECT_EQ(Monster[21].flags, c.expected);
    }
}

TEST(CreatureState, AUnpackedPartyRowGoesBackToItsHeroRecord) {
    FillDistinct(Monster[20], 3);
    CreatureStateRecord rec;
    NetMsg_PackCreatureState(&rec, 20);
    // The hero record starts blank, so the values found afterwards must have come through the
    // unpack.
    gPCData[3] = PCRecord{};
    ASSERT_TRUE(NetMsg_UnpackCreatureState(3, rec));
    EXPECT_EQ(gPCData[3].hitPoints, Monster[20].hitPoints);
    EXPECT_EQ(gPCData[3].maxMana, Monster[20].maxMana);
    EXPECT_EQ(gPCData[3].poisonTimer, Monster[20].poisonTimer);
    EXPECT_EQ(gPCData[3].statuses[5], Monster[20].statuses[5].value);
    // Blanked again, since the first unpack filled it; the source has 4 hit points, so a stray
    // copy would not read as 0.
    gPCData[3] = PCRecord{};
    ASSERT_TRUE(NetMsg_UnpackCreatureState(30, rec));
    EXPECT_EQ(gPCData[3].hitPoints, 0) << "a monster row has no hero record";
}

TEST(CreatureState, ARecordNamingWhatNoTableHoldsChangesNothing) {
    struct BadCase {
        const char* name;
        int offset;
        int width;
        int32_t value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Carries the bit pattern of the NaN in the integer column, so the float cases fit the same
    // table as the others.
    int32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    const BadCase cases[] = {
        {"condition type 31", CSR_CONDITIONS + 8 * 5, 2, 31},
        {"negative condition type", CSR_CONDITIONS, 2, -1},
        {"loot count 11", CSR_LOOT_LEFT, 4, 11},
        {"loot item 956", CSR_LOOT + 4 * 9, 4, 956},
        {"body state 19", CSR_BODY_STATE, 2, 19},
        {"action state -1", CSR_ACTION_STATE, 2, -1},
        {"movement state 30", CSR_MOVE_STATE, 2, 30},
        {"life state 4", CSR_LIFE_STATE, 2, 4},
        {"animation speed not a number", CSR_ANIM_SPEEDS + 4, 4, nanBits},
        {"current speed not a number", CSR_CURRENT_SPEED, 4, nanBits},
    };
    FillDistinct(Monster[20], 3);
    CreatureStateRecord good;
    NetMsg_PackCreatureState(&good, 20);
    // Shows that the untouched record passes, where nullptr means no complaint. Without this the
    // refusals below could come from something other than the damaged field.
    ASSERT_EQ(NetMsg_CheckCreatureState(good), nullptr);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CreatureStateRecord bad = good;
        // Copies the low bytes of the value, which relies on a little-endian machine: -1 at width
        // 2 writes FF FF, and 31 writes 1F 00.
        std::memcpy(bad.bytes + c.offset, &c.value, c.width);
        FillDistinct(Monster[21], 50);
        const MonsterData before = Monster[21];
        EXPECT_NE(NetMsg_CheckCreatureState(bad), nullptr);
        EXPECT_FALSE(NetMsg_UnpackCreatureState(21, bad));
        // The two fields sampled must keep their base 50 values, which shows that the record is
        // checked before the row is written.
        EXPECT_EQ(Monster[21].hitPoints, before.hitPoints);
        EXPECT_EQ(Monster[21].bodyTimer, before.bodyTimer);
    }
    // The record is good here, so it is the row number that gets refused.
    EXPECT_FALSE(NetMsg_UnpackCreatureState(240, good));
    EXPECT_FALSE(NetMsg_UnpackCreatureState(-1, good));
}

}  // namespace
