// Fountains: the effects one gives with a fixed seed, the rules of a use, and the request and
// answer of a party member who drinks.
#include "script/fountains.h"

#include <gtest/gtest.h>

#include <cstring>

#include "characters/spoke_character_services.h"
#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/object_use_messages.h"
#include "objects/player_object_services.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"
#include "tests/objects/prop_records_fixture.h"
#include "tests/script/scene_fixture.h"

namespace {

constexpr int kProp = 30;      // world object index of the fountain prop
constexpr int kWorldTag = 40;  // its world tag (a tag index as it stands)
// The full tag of the prop, class bits plus slot, which Fountain_Use and the request message take.
// Fountain_Make takes kWorldTag instead.
constexpr int32_t kPropTag = OBJTAG_PROP + kProp;
constexpr int kFountainRecord = 60;  // a prop record with the fountain flag
constexpr int kPlainRecord = 61;     // one without

// One prop in slot 30, set up before each test with no fountain on it; a test first calls
// Fountain_Make with the mask and power it needs.
struct Fountains : vxtest::CombatWorld {
    GOBJ prop{};

    void SetUp() override {
        vxtest::CombatWorld::SetUp();
        // The two records differ in their flag, so a test turns the prop into a plain one by
        // changing its record number alone.
        vxtest::LoadPropRecords({{kFountainRecord, vxtest::PropRecordWith(PROPF_FOUNTAIN)},
                                 {kPlainRecord, vxtest::PropRecordWith(PROPF_INSPECT)}});
        gTerrObj[kProp] = &prop;
        gTerrObjRecNo[kProp] = kFountainRecord;
        prop.tag = kPropTag;
        // This entry joins the two ways of naming the prop: a fountain made for world tag 40 is
        // found when object tag OBJTAG_PROP + 30 is used.
        gOBJTag[kWorldTag] = kPropTag;
        gFountainCount = 0;
        // These arrays are globals and outlive a test, so marks left by an earlier drink must go.
        for (int32_t& w : gPCUsedObject) w = 0;
        for (int32_t& w : gPCBusy) w = 0;
    }
    // The prop is a member of the fixture and dies with it, so the global table must let go of its
    // address first.
    void TearDown() override { gTerrObj[kProp] = nullptr; }

    // Party row 0, hurt and poisoned: 10 of 100 hit points, statuses 4, 6 and 7 and a poison
    // clock on the row and on the hero record.
    MonsterData& HurtHero() {
        // Each value is written to the creature row and to the hero record, so a test can tell an
        // effect that reached both from one that reached the row alone.
        MonsterData& m = Creature(0);
        m.hitPoints = gPCData[0].hitPoints = 10;
        for (int s : {4, 6, 7}) m.statuses[s].value = gPCData[0].statuses[s] = 5;
        m.poisonTimer = gPCData[0].poisonTimer = 700;
        return m;
    }

    // Counts over everything captured since the last clear. A caller that wants the messages of
    // one use must clear first.
    static int SentOfType(int32_t type) {
        int n = 0;
        for (const NetSentMessage& s : NetSend_Captured()) n += s.type == type;
        return n;
    }
};

}  // namespace

TEST_F(Fountains, AHealingFountainHealsAndCuresByItsDiceForEachSeed) {
    nettest::Host();
    gPCData[0].owner = nettest::kHostId;
    // Mask 0x8 with power 3 heals by three dice of six sides plus 3. From 10 hit points the best
    // roll leads to 31, far below 100, so the upper limit cannot cut the gain.
    Fountain_Make(kWorldTag, 0x8, 3);
    for (uint32_t seed : {1u, 12345u, 777777u, 0xDEADBEEFu, 31415821u}) {
        SCOPED_TRACE(seed);
        MonsterData& m = HurtHero();
        NetSend_ClearCaptured();
        // The seed is set twice: the first roll works out the expected gain, the second start lets
        // the fountain draw the same numbers. This holds only while the healing dice are the first
        // thing Fountain_Use draws.
        gRandSeed = seed;
        const int expected = RollCombatDice(3, 6, 3);
        gRandSeed = seed;
        EXPECT_EQ(Fountain_Use(0, kPropTag), 0);
        const int gain = m.hitPoints - 10;
        EXPECT_EQ(gain, expected);
        // Three dice give 3 to 18, and the added 3 makes that 6 to 21.
        EXPECT_GE(gain, 6);
        EXPECT_LE(gain, 21);
        EXPECT_EQ(gPCData[0].hitPoints, m.hitPoints) << "the hero record follows";
        for (int s : {4, 6, 7}) {
            EXPECT_EQ(m.statuses[s].value, 0) << s;
            EXPECT_EQ(gPCData[0].statuses[s], 0) << s;
        }
        EXPECT_EQ(m.poisonTimer, 0);
        EXPECT_EQ(gPCData[0].poisonTimer, 0);
        EXPECT_EQ(SentOfType(Z4sys_pman), 1) << "the state goes to the peers";
        ASSERT_EQ(SentOfType(Z4sys_sfx), 1);
        int32_t sound = 0;
        // The number is read from byte 4 of the first captured message, so the sound has to be
        // sent ahead of the state.
        std::memcpy(&sound, NetSend_Captured()[0].bytes.data() + 4, 4);
        EXPECT_EQ(sound, 52);
    }
}

TEST_F(Fountains, AUseGivesNothingWhereTheRulesSayNo) {
    nettest::Host();  // with a peer, so that a state sent would be seen
    gPCData[0].owner = nettest::kHostId;
    // A result of 0 does not mean that an effect was given: three of these cases return 0 and
    // leave the hero as he was. The result is -1 for a hero who cannot act and for a tag without a
    // fountain.
    struct Case {
        const char* what;
        int mask;
        int record;
        int16_t life;
        int16_t body;
        int32_t tag;
        int result;
    } cases[] = {
        {"a fallen hero (answered all the same)", 0x8, kFountainRecord, LIFE_DOWNED, BODY_NORMAL, kPropTag, 0},
        {"a stunned hero, who cannot act", 0x8, kFountainRecord, LIFE_ACTIVE, BODY_STUNNED, kPropTag, -1},
        {"a prop that is no fountain", 0x8, kPlainRecord, LIFE_ACTIVE, BODY_NORMAL, kPropTag, 0},
        {"a fountain without effects", 0, kFountainRecord, LIFE_ACTIVE, BODY_NORMAL, kPropTag, 0},
        {"an object no fountain names", 0x8, kFountainRecord, LIFE_ACTIVE, BODY_NORMAL, OBJTAG_PROP + kProp + 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the fountain of the case before would stay in the table under the same
        // world tag, and the case with mask 0 could find one that heals.
        gFountainCount = 0;
        Fountain_Make(kWorldTag, c.mask, 3);
        // Written for every case, because the plain record of the third would otherwise stay for
        // those after it.
        gTerrObjRecNo[kProp] = c.record;
        MonsterData& m = HurtHero();
        // The states are set after HurtHero, so that nothing Creature gives the row can replace
        // those of the case.
        m.lifeState = c.life;
        m.bodyState = c.body;
        NetSend_ClearCaptured();
        EXPECT_EQ(Fountain_Use(0, c.tag), c.result);
        EXPECT_EQ(m.hitPoints, 10);
        EXPECT_EQ(m.poisonTimer, 700);
        EXPECT_EQ(SentOfType(Z4sys_pman), 0);
    }
}

TEST_F(Fountains, AConditionFountainGivesItsCondition) {
    nettest::SinglePlayer();
    // Mask 0x800 gives condition 13 at a value of 60000 and does not heal, so the hit points stay
    // at 10.
    Fountain_Make(kWorldTag, 0x800, 3);
    MonsterData& m = HurtHero();
    EXPECT_EQ(Fountain_Use(0, kPropTag), 0);
    const int slot = FindMonsterCondition(0, 13);
    // The slot is used as an index below, so a negative one has to end the test here.
    ASSERT_GE(slot, 0);
    EXPECT_EQ(m.conditions[slot].value, 60000);
    EXPECT_EQ(m.hitPoints, 10);
}

TEST_F(Fountains, OnlySpoke47HasBuiltInFountainsAndASeventeenthIsFatal) {
    // Spoke 47 comes last because the checks after the loop read the fountains it leaves in the
    // table.
    for (int spoke : {46, 47}) {
        gSpokeNumber = spoke;
        // A stale count of 5 shows that creating starts the table afresh: spoke 46 ends with 0 and
        // spoke 47 with 4, not 9.
        gFountainCount = 5;
        Fountains_Create();
        EXPECT_EQ(gFountainCount, spoke == 47 ? 4 : 0);
    }
    EXPECT_EQ(gFountains[0].worldTag, 100059);
    EXPECT_EQ(gFountains[3].mask, 0x800);
    EXPECT_EQ(gFountains[3].power, 3);
    // The four built-in fountains still take up entries, so the table overflows before the loop
    // reaches its last call.
    EXPECT_FATAL_LINE(
        {
            for (int i = 0; i <= MAX_FOUNTAINS; ++i) Fountain_Make(i, 1, 1);
        },
        "Fountain_Make:: MAX_FOUNTAINS EXCEEDED!");
}

TEST_F(Fountains, TheHostAnswersTheOwnerOfTheDrinkingHero) {
    Fountain_Make(kWorldTag, 0x8, 3);
    // The joiner's hero on row 1 drinks: the host gives the effect and answers the joiner.
    nettest::Host();
    MonsterData& m = Creature(1);
    m.hitPoints = 10;
    m.bodyState = BODY_MOVING;
    // The values 4, 5 and 6 differ, so two fields exchanged in the answer would be noticed.
    m.actionState = 4;
    m.moveState = 5;
    m.actionSubState = 6;
    gPCData[1].owner = nettest::kJoinerId;
    const nettest::MsgBuilder request = nettest::MsgBuilder(Z4sys_fountain, 1).i32(kPropTag);
    NetMsg_Receive(nettest::kJoinerId, Z4sys_fountain, request.data(), kMsgFountainSize);
    EXPECT_GT(m.hitPoints, 10);
    EXPECT_EQ(gPCUsedObject[1], 1);
    ASSERT_EQ(SentOfType(Z4sys_fountainack), 1);
    // The answer is looked for at the end of the list: it goes out after the messages the effect
    // itself sends.
    const NetSentMessage& answer = NetSend_Captured().back();
    EXPECT_EQ(answer.dest, nettest::kJoinerId);
    EXPECT_TRUE(answer.guaranteed);
    ASSERT_EQ(answer.bytes.size(), static_cast<size_t>(kMsgFountainAckSize));
    const std::vector<uint8_t> expected =
        nettest::MsgBuilder(Z4sys_fountainack, 1).i16(BODY_MOVING).i16(4).i16(5).i16(6).bytes();
    EXPECT_EQ(answer.bytes, expected);

    // The joiner takes the answer: the action state comes back and the hero is free again.
    nettest::Joiner();
    // One process plays both sides on the same row. The states are cleared so that what is read
    // below can only have come from the answer.
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    gPCBusy[1] = 1;
    gPCUsedObject[1] = 0;
    NetMsg_Receive(nettest::kHostId, Z4sys_fountainack, expected.data(), kMsgFountainAckSize);
    EXPECT_EQ(m.bodyState, BODY_MOVING);
    EXPECT_EQ(m.actionSubState, 6);
    EXPECT_EQ(gPCBusy[1], 0);
    EXPECT_EQ(gPCUsedObject[1], 1);

    // In single player the request and its answer run before the sender returns.
    nettest::SinglePlayer();
    gPCData[0].owner = gNetState.localPlayerId;
    MonsterData& hero = HurtHero();
    // The whole exchange is over when this returns: the hero is healed, not busy and marked as
    // having used an object, with no message captured for sending.
    NetMsg_FOUNTAIN(0, kPropTag);
    EXPECT_GT(hero.hitPoints, 10);
    EXPECT_EQ(gPCBusy[0], 0);
    EXPECT_EQ(gPCUsedObject[0], 1);
    EXPECT_TRUE(NetSend_Captured().empty());
}
