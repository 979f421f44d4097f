// Spell casting: the launch plan of every spell id cast by a hero and by a monster, the casts
// it queues (travelling visuals, delayed effects, sounds, hand visuals), the target
// corrections, the travelling visual leaving its caster, and the mana and reagent costs.
#include "creatures/spell_cast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "characters/spell_table.h"
#include "creatures/conditions.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/msg_types.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/storm_spells.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/msg_probe.h"
#include "tests/support/queued_events.h"

namespace {

// Rows 0 and 1 are played as heroes and rows 8 to 10 as monsters. The side checks in these tests
// depend on that split, so a row moved across it changes what the expected targets mean.
constexpr int kHero = 0, kAlly = 1, kCaster = 8, kFoe = 9, kOther = 10;
// A launch word that names a bone key is this bit plus the key number. Key 21 therefore reads as
// kAtKey + 21, while a plain 0 is a launch word without a key.
constexpr int32_t kAtKey = 0x40000000;
// Seconds, as the launch calls take them; the queued events hold milliseconds, so kDelay shows up
// as 500.
constexpr float kDelay = 0.5f, kEmit = 1.0f, kDelay2 = 0.8f, kEmit2 = 1.2f;

// InitSpells must run before the first Row() call, because the tests name spells by id while the
// events and the creature code work with table rows.
struct SpellCasting : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        InitSpells();
        InitEffects();
        InitBoneEmitters();
    }
    // Effects and storms sit in global tables rather than in the fixture, so whatever a test
    // launched is freed here and cannot be counted by the next one.
    void TearDown() override {
        FreeEffects();
        ClearStormSpells();
    }

    static int Row(int id) { return Spell_GetIndex(id); }
    // The queued events of `type`, in order.
    static std::vector<ZEMEvent> Queued(std::initializer_list<int> types) {
        // The events are copied, so a result stays valid after the queue is cleared or processed.
        // The outer loop walks the queue and the inner one the types, which keeps queue order even
        // when several types are asked for.
        std::vector<ZEMEvent> out;
        for (int i = 0; i < gZEMEventCount; ++i)
            for (int t : types)
                if (gZEMEvents[i].type == t) out.push_back(gZEMEvents[i]);
        return out;
    }
    // A hero's visual and a monster's are queued under different event types; asking for both lets
    // one check serve either caster.
    static std::vector<ZEMEvent> Launches() { return Queued({ZEMEV_PCLAUNCH, ZEMEV_MONSTERLAUNCH}); }
    // word5 holds the bit pattern of a float, not a converted integer, so it is reinterpreted: an
    // aim of 12.5 reads back as exactly 12.5.
    static float Aim(const ZEMEvent& e) { return std::bit_cast<float>(e.word5); }
    // Runs the event queue for `ms` in 20 ms ticks, the casters' hold times running down
    // before it as the creature update does.
    static void Run(int ms) {
        // The number of ticks is rounded up: Run(20) is one tick, Run(280) is fourteen and Run(30)
        // would be two. A hold time stops at 0 instead of going negative.
        for (int t = 0; t < ms; t += 20) {
            for (MonsterData& m : Monster) m.castHoldLeft = std::max(m.castHoldLeft - 20, 0);
            ZEMEvent_ProcessQueue();
        }
    }
    // A monster caster on row 8 of model kind `kind` facing a hero on row 0, 2000 units apart.
    void MonsterAtHero(int kind) {
        // Both creatures are set up again on each call, so a loop that calls this before every
        // cast does not carry over holds or recovery from the cast before. The closing 512 turns
        // the monster back towards the hero.
        Creature(kHero, 0, 0);
        Creature(kCaster, 0, 2000, 100, 256, 1600, 512).modelKind = static_cast<int16_t>(kind);
    }
    // A hero of model kind `kind` facing a monster on row 9, 2000 units ahead.
    void HeroAtMonster(int kind = 0) {
        // The same scene as MonsterAtHero with the roles swapped: here the model kind goes to the
        // hero, since it is the caster's kind that picks the launch word.
        Creature(kHero, 0, 0).modelKind = static_cast<int16_t>(kind);
        Creature(kFoe, 0, 2000, 100, 256, 1600, 512);
    }
};

// What a launch plan queues, read from the event queue with the plan's delays chosen as
// 0.5 s (0.8 s for a second hand) and its hand visuals lasting 1 s (1.2 s).
struct PlanCase {
    // Spells whose plans queue the same things share one entry.
    std::vector<int> ids;
    // Visual numbers as found in the upper 16 bits of a launch event's parameter.
    std::vector<int> visuals;  // travelling visuals, in order
    // Counts queued effects only. An effect applied during the launch call leaves no event and is
    // 0 here.
    int effects;               // delayed spell effects
    int sounds;                // cast and closing sounds
    // Counted through the events that end the hand visuals, one for each visual started.
    int hands;                 // hand visuals started
    char on;                   // 'T' the target, 'C' the caster, '-' nothing cast
};

// Built on the first call and kept, so the returned reference stays valid. As an example, spell 26
// must queue visual 124 and then 111 three times, with four sounds, no delayed effect and no hand
// visual, all aimed at the target. The last entry gathers the ids that queue nothing at all.
const std::vector<PlanCase>& PlanCases() {
    static const std::vector<PlanCase> cases = {
        {{1}, {117}, 0, 1, 1, 'T'},
        {{2}, {115}, 0, 1, 1, 'T'},
        {{3}, {111}, 0, 1, 2, 'T'},
        {{4, 86, 100}, {62}, 0, 1, 0, 'C'},
        {{5}, {}, 1, 1, 0, 'T'},
        {{6, 17, 47, 50, 55, 58, 61, 64, 66, 69, 99, 103, 130, 131, 132, 133, 139, 141}, {}, 1, 2, 0, 'T'},
        {{7, 96}, {}, 1, 1, 0, 'T'},
        {{8}, {24}, 0, 0, 0, 'T'},
        {{9}, {25}, 0, 1, 0, 'T'},
        {{10, 20}, {67}, 0, 0, 0, 'T'},
        {{11, 12, 34, 45, 84}, {}, 1, 1, 0, 'T'},
        {{13}, {36}, 0, 1, 1, 'T'},
        {{14, 63, 67}, {}, 1, 1, 0, 'T'},
        {{15}, {126}, 0, 1, 1, 'T'},
        {{16}, {115, 115}, 0, 1, 2, 'T'},
        {{18}, {124}, 0, 1, 0, 'T'},
        {{19}, {133}, 0, 1, 0, 'T'},
        {{21}, {134}, 0, 1, 0, 'T'},
        {{24}, {88}, 0, 1, 0, 'T'},
        {{26}, {124, 111, 111, 111}, 0, 4, 0, 'T'},
        {{27, 28, 105, 106, 116, 118, 120, 125}, {}, 1, 1, 0, 'C'},
        {{29, 39, 40, 46, 82, 143, 145}, {}, 0, 1, 0, '-'},  // applied at once on the caster
        {{30}, {29}, 0, 1, 2, 'T'},
        {{31}, {28}, 0, 1, 2, 'T'},
        {{32}, {27}, 0, 1, 2, 'T'},
        {{33}, {23}, 0, 1, 2, 'T'},
        {{35}, {31}, 0, 1, 0, 'T'},
        {{36}, {137, 137}, 0, 1, 2, 'T'},
        {{37}, {32}, 0, 1, 0, 'T'},
        {{38}, {33}, 0, 1, 0, 'T'},
        {{41, 42}, {23}, 0, 1, 1, 'T'},
        {{43}, {90}, 0, 1, 0, 'T'},
        {{44, 49, 51}, {}, 1, 1, 0, 'T'},
        {{53, 81}, {}, 1, 1, 0, 'C'},
        {{65, 136}, {92, 92}, 0, 1, 2, 'T'},
        {{70}, {41}, 0, 1, 0, 'T'},
        {{71}, {93, 93}, 0, 1, 2, 'T'},
        {{72}, {34}, 0, 1, 2, 'T'},
        {{73}, {69}, 0, 1, 0, 'T'},
        {{77}, {}, 1, 1, 2, 'T'},
        {{79}, {26, 26, 26, 26, 26}, 0, 5, 2, 'T'},
        {{80, 102}, {}, 1, 2, 0, 'T'},
        {{83}, {105, 105}, 0, 1, 2, 'T'},
        {{85}, {62}, 0, 1, 0, 'C'},
        {{95}, {64}, 0, 1, 0, 'C'},
        {{97}, {63}, 0, 1, 0, 'C'},
        {{87, 92, 94, 98, 101, 107}, {}, 1, 1, 0, 'C'},
        {{88}, {27}, 0, 1, 2, 'T'},
        {{90, 91}, {62}, 0, 1, 0, 'C'},
        {{109, 112}, {20}, 0, 1, 0, 'T'},
        {{111, 113, 114, 117, 140}, {}, 0, 0, 0, '-'},
        {{115}, {95}, 0, 1, 0, 'T'},
        {{119}, {91}, 0, 1, 0, 'T'},
        {{122}, {}, 1, 1, 0, 'T'},
        {{128}, {94, 42, 42, 42}, 0, 4, 0, 'T'},
        {{129}, {35}, 0, 1, 0, 'T'},
        {{134}, {42}, 0, 1, 0, 'T'},
        {{135}, {134, 32}, 0, 2, 0, 'T'},
        {{137}, {31, 23, 23, 23}, 0, 4, 0, 'T'},
        {{138}, {89}, 0, 1, 0, 'T'},
        {{142, 144}, {}, 0, 1, 0, '-'},
        {{22, 23, 25, 48, 52, 54,  56,  57,  59,  60,  62,  68,  74,
          75, 76, 78, 89, 93, 104, 108, 110, 121, 123, 124, 126, 127},
         {},
         0,
         0,
         0,
         '-'},
    };
    return cases;
}

}  // namespace

// Each id is cast by both sides at an opponent. A friendly spell aimed that way is turned back to
// its caster, which the table shows as 'C'. The queue is read straight after the launch and is not
// processed, so the checks see the plan itself and not its results.
TEST_F(SpellCasting, EverySpellIdFollowsItsPlanForAHeroAndAMonster) {
    std::set<int> seen;
    for (const PlanCase& c : PlanCases()) {
        for (int id : c.ids) {
            // The insert fails on an id already present. Together with the loop at the end of the
            // test, which looks for gaps, this proves that the table holds each id from 1 to
            // kMaxSpellId exactly once.
            EXPECT_TRUE(seen.insert(id).second) << "spell " << id << " twice in the table";
            for (const bool hero : {true, false}) {
                const int caster = hero ? kHero : kCaster, target = hero ? kFoe : kHero;
                hero ? HeroAtMonster() : MonsterAtHero(0);
                ZEMEvent_ClearQueue();
                // Hand visuals outlive the cast that started them, so they are cleared here;
                // otherwise a plan without any would still find one active on the caster.
                FreeBoneEmitters();
                LaunchSpell(Row(id), caster, target, kDelay, kEmit, kDelay2, kEmit2);
                const char* who = hero ? " by a hero" : " by a monster";

                const std::vector<ZEMEvent> launches = Launches();
                std::vector<int> visuals;
                for (const ZEMEvent& e : launches) {
                    // A launch packs two numbers into its parameter, the visual in the upper 16
                    // bits and the spell row in the lower 16. Shifting leaves the visual.
                    visuals.push_back(e.parameter >> 16);
                    EXPECT_EQ(e.type, hero ? ZEMEV_PCLAUNCH : ZEMEV_MONSTERLAUNCH) << id << who;
                    EXPECT_EQ(e.source, caster) << id << who;
                }
                EXPECT_EQ(visuals, c.visuals) << "spell " << id << who;
                const std::vector<ZEMEvent> effects = Queued({ZEMEV_SPELLEFFECT});
                EXPECT_EQ(static_cast<int>(effects.size()), c.effects) << "spell " << id << who;
                // The plan's sounds play at the caster's chest (an effect applied at once may
                // queue sounds of its own).
                int sounds = 0;
                // Parameter 4 together with the caster as source picks out the plan's own sounds;
                // each match adds 1.
                for (const ZEMEvent& e : Queued({ZEMEV_SOUND})) sounds += e.parameter == 4 && e.source == caster;
                EXPECT_EQ(sounds, c.sounds) << "spell " << id << who;
                EXPECT_EQ(static_cast<int>(Queued({ZEMEV_EMITTEREND}).size()), c.hands) << "spell " << id << who;
                if (c.on != '-') {
                    // Key -1 names no particular key, so this asks whether the caster has a hand
                    // visual on any of them.
                    EXPECT_EQ(IsBoneEmitterActive(caster, -1), c.hands > 0 ? 1 : 0) << "spell " << id << who;
                }

                // Visuals and delayed effects follow the same target rule, so they are joined and
                // checked in one loop.
                std::vector<ZEMEvent> casts = launches;
                casts.insert(casts.end(), effects.begin(), effects.end());
                for (const ZEMEvent& e : casts) {
                    EXPECT_EQ(e.target, c.on == 'C' ? caster : target) << "spell " << id << who;
                    if (e.type == ZEMEV_SPELLEFFECT) {
                        EXPECT_EQ(e.parameter, Row(id)) << id << who;
                    }
                }
                // A '-' entry with a sound, such as spell 29, still counts as a cast and must
                // start the recovery. One without a sound, such as spell 111, must leave the
                // recovery below 1000 ms.
                const bool cast = c.on != '-' || c.sounds > 0;
                EXPECT_EQ(Monster[caster].spellRecoveryLeft >= 1000, cast) << "spell " << id << who;
                // The spell name, the target row and the engaged flag are set even for ids whose
                // plan queues nothing, so these checks stand outside the cast condition.
                EXPECT_STREQ(Monster[caster].spellName, gSpellData[Row(id)].name) << id << who;
                EXPECT_EQ(Monster[caster].targetRow, target);
                EXPECT_EQ(Monster[caster].engaged, 1);
            }
        }
    }
    // Catches an id that was left out of the table, for example after kMaxSpellId is raised.
    for (int id = 1; id <= kMaxSpellId; ++id) EXPECT_TRUE(seen.count(id)) << "spell " << id << " not in the table";
}

TEST_F(SpellCasting, CastsLeaveAtOnceLaterOrAsVisualsWithTheirHold) {
    struct Case {
        const char* what;
        int caster, visual;
        float delay;
        // A sound of -1 queues no sound event. Hold 0 leaves the caster alone, 1 stores the delay
        // as the caster's hold time, and 2 waits for that hold without setting it.
        int sound, hold;
        int type;          // the cast's event type, 0 for none
        int32_t castHold;  // hold time the caster is left with
        int soundHold;     // hold mode of the sound event, -1 without one
    };
    // With a delay of 0.5 s and hold 1 the caster is left with 500 ms and the event keeps mode 1.
    // The same hold without a delay gives 0 for both. Hold 2 keeps its mode on the event but
    // leaves the caster's hold time at 0.
    const Case cases[] = {
        {"hero visual waits for its hold", kHero, 111, 0.5f, 11, 1, ZEMEV_PCLAUNCH, 500, 1},
        {"monster visual", kCaster, 24, 0.25f, -1, 0, ZEMEV_MONSTERLAUNCH, 0, -1},
        {"hold 1 without a delay sets nothing", kHero, 117, 0.0f, 13, 1, ZEMEV_PCLAUNCH, 0, 0},
        {"hold 2 waits without setting the hold", kCaster, 0, 0.3f, 34, 2, ZEMEV_SPELLEFFECT, 0, 2},
        {"delayed effect", kHero, 0, 0.75f, -1, 1, ZEMEV_SPELLEFFECT, 750, -1},
    };
    for (const Case& c : cases) {
        // All three creatures are set up anew for each case. The first case leaves the hero with a
        // hold of 500 ms, and the third expects to find 0 on the same row.
        Creature(kHero, 0, 0);
        Creature(kCaster, 0, 2000);
        Creature(kFoe, 500, 2000);
        ZEMEvent_ClearQueue();
        const int target = c.caster == kHero ? kFoe : kHero;
        CastSpellAt(c.caster, target, c.visual, Row(3), c.delay, 12.5f, c.sound, kAtKey + 1, c.hold);
        const MonsterData& m = Monster[c.caster];
        EXPECT_EQ(m.castHold, c.castHold) << c.what;
        EXPECT_EQ(m.castHoldLeft, c.castHold) << c.what;
        EXPECT_EQ(m.spellRecovery, 1000) << c.what;
        EXPECT_EQ(m.spellRecoveryLeft, 1000) << c.what;
        ASSERT_GE(gZEMEventCount, 1) << c.what;
        // The cast is queued ahead of its sound, so slot 0 is the cast and slot 1, where there is
        // one, the sound.
        const ZEMEvent& e = gZEMEvents[0];
        EXPECT_EQ(e.type, c.type) << c.what;
        EXPECT_EQ(e.source, c.caster) << c.what;
        EXPECT_EQ(e.target, target) << c.what;
        // With visual 0 the parameter is simply the spell row, which is how a delayed effect
        // carries its spell.
        EXPECT_EQ(e.parameter, c.visual * 65536 + Row(3)) << c.what;
        // Seconds become whole milliseconds by cutting off the fraction, so 0.25 s is 250.
        EXPECT_EQ(e.delay, static_cast<int32_t>(c.delay * 1000.0f)) << c.what;
        EXPECT_EQ(Aim(e), 12.5f) << c.what;
        EXPECT_EQ(e.word6, kAtKey + 1) << c.what;
        // The hold mode is dropped when there is no delay.
        EXPECT_EQ(e.word7, c.delay > 0 ? c.hold : 0) << c.what;
        // This has to stop the test on failure, because the code below goes on to read slot 1.
        ASSERT_EQ(gZEMEventCount, c.soundHold == -1 ? 1 : 2) << c.what;
        if (c.soundHold == -1) continue;
        const ZEMEvent& s = gZEMEvents[1];
        EXPECT_EQ(s.type, ZEMEV_SOUND) << c.what;
        // A sound event carries the sound number in its target field, not a creature row.
        EXPECT_EQ(s.target, c.sound) << c.what;
        EXPECT_EQ(s.parameter, 4) << "at the caster, three quarters up";
        EXPECT_EQ(s.delay, e.delay) << c.what;
        EXPECT_EQ(s.word7, c.soundHold) << c.what;
    }

    // A longer recovery stays; the time left is raised to it.
    Creature(kHero, 0, 0).spellRecovery = 3000;
    // Only 200 ms of a 3000 ms recovery are left. The cast asks for 1000, which is below 3000, so
    // the length stays and the time left goes back up to the full 3000 rather than to 1000.
    Monster[kHero].spellRecoveryLeft = 200;
    CastSpellAt(kHero, kFoe, 0, Row(27), 0.2f, 0, -1, -1, 0);
    EXPECT_EQ(Monster[kHero].spellRecovery, 3000);
    EXPECT_EQ(Monster[kHero].spellRecoveryLeft, 3000);

    // Without a caster row nothing is held and no row is touched; the events still go.
    ZEMEvent_ClearQueue();
    // A copy, not a reference, so that it still shows the hold from before the call.
    const MonsterData before = Monster[kHero];
    // Hold 1 with a delay would normally store a hold time. With caster -1 there is no row to
    // store it in, so both events are queued with mode 0.
    CastSpellAt(-1, kFoe, 111, Row(3), 0.5f, 0, 11, 0, 1);
    ASSERT_EQ(gZEMEventCount, 2);
    EXPECT_EQ(gZEMEvents[0].source, -1);
    EXPECT_EQ(gZEMEvents[0].word7, 0);
    EXPECT_EQ(gZEMEvents[1].word7, 0);
    EXPECT_EQ(Monster[kHero].castHold, before.castHold);
}

// Visual 0 with no delay leaves nothing to wait for, so the effect is applied inside the call and
// no launch or effect event is queued. If the target row is not in use, the effect falls on the
// caster instead.
TEST_F(SpellCasting, AnEffectWithoutDelayLandsAtOnceOnTheTargetOrTheCaster) {
    for (const bool targetInUse : {true, false}) {
        Creature(kHero, 0, 0);
        Creature(kFoe, 0, 1000);
        if (!targetInUse) Monster[kFoe].inUse = 0;
        CastSpellAt(kHero, kFoe, 0, Row(27), 0.0f, 0, -1, -1, 0);
        const int on = targetInUse ? kFoe : kHero, off = targetInUse ? kHero : kFoe;
        // The search gives an index of 0 or more when the creature has the condition and a
        // negative number when it has not. Both creatures are checked, so an effect landing on the
        // two of them would fail.
        EXPECT_GE(FindMonsterCondition(on, 9), 0) << targetInUse;
        EXPECT_LT(FindMonsterCondition(off, 9), 0) << targetInUse;
        EXPECT_EQ(Launches().size() + Queued({ZEMEV_SPELLEFFECT}).size(), 0u);
    }
    // The self-centred spells apply where the caster stands, with no cast of their own.
    Creature(kHero, 0, 0);
    Creature(kFoe, 0, 1000);
    // A target and a delay of 0.5 s are passed, yet the condition is on the hero before the queue
    // has run once: this plan uses neither.
    LaunchSpell(Row(143), kHero, kFoe, kDelay, kEmit, 0, 0);
    EXPECT_GE(FindMonsterCondition(kHero, 31), 0);
    EXPECT_LT(FindMonsterCondition(kFoe, 31), 0);
}

TEST_F(SpellCasting, ADelayedEffectReachesTheSpellRulesWhenDue) {
    Creature(kHero, 0, 0);
    Creature(kFoe, 0, 1000);
    CastSpellAt(kHero, kFoe, 0, Row(27), 0.3f, 0, 35, 0, 0);
    // Fourteen ticks reach 280 ms, just short of the 300 ms delay; the two ticks that follow pass
    // it at 320 ms.
    Run(280);
    EXPECT_LT(FindMonsterCondition(kFoe, 9), 0) << "not before its delay";
    Run(40);
    EXPECT_GE(FindMonsterCondition(kFoe, 9), 0);
    EXPECT_EQ(gZEMEventCount, 0) << "the effect and its sound are gone";

    // Held: it waits for the caster's hold time, then fires whatever its own delay.
    Creature(kFoe, 0, 1000);
    CastSpellAt(kHero, kFoe, 0, Row(27), 0.1f, 0, -1, 0, 2);
    // Set after the cast, since hold mode 2 does not set it. After 1000 ms the hold still has 4000
    // ms to run, so the effect stays queued although its own 100 ms delay is long over.
    Monster[kHero].castHoldLeft = 5000;
    Run(1000);
    EXPECT_LT(FindMonsterCondition(kFoe, 9), 0) << "held by the caster";
    Monster[kHero].castHoldLeft = 0;
    // One tick is enough once the hold is 0, because the event's own delay has already run out.
    Run(20);
    EXPECT_GE(FindMonsterCondition(kFoe, 9), 0);
}

TEST_F(SpellCasting, LaunchWordsFollowTheCastersModelKind) {
    struct Case {
        int id, kind;
        // The two are kept apart because for some spells the model kind matters to monsters only:
        // spell 8 with kind 29 leaves a monster from key 13 but a hero from key 0. For others,
        // such as spell 1 with kind 37, both use the same key, 21.
        int32_t monster, hero;  // launch word of the first cast
    };
    const int32_t hand0 = kAtKey, bone7 = kAtKey + 7, bone13 = kAtKey + 13;
    const Case cases[] = {
        {1, 0, hand0, hand0},
        {1, 37, kAtKey + 21, kAtKey + 21},
        {1, 83, kAtKey + 1, kAtKey + 1},
        {8, 29, bone13, hand0},
        {8, 0, bone7, hand0},
        {18, 88, bone13, hand0},
        {18, 0, bone7, hand0},
        {73, 146, bone13, hand0},
        {73, 88, bone7, hand0},
        {10, 43, kAtKey + 25, hand0},
        {10, 63, bone7, hand0},
        {10, 50, bone13, hand0},
        {21, 79, bone7, hand0},
        {21, 0, bone13, hand0},
        {37, 40, bone13, bone13},
        {37, 44, bone7, bone7},
        {37, 0, 0, 0},
        {43, 81, hand0, hand0},
        {43, 72, bone13, hand0},
        {43, 0, bone7, hand0},
        {70, 0, hand0, hand0},
        {70, 156, bone7, hand0},
        {70, 36, bone13, hand0},
        {134, 44, bone7, bone7},
        {134, 0, 0, 0},
        {9, 57, bone13, bone13},
        {9, 52, bone7, bone7},
        {9, 0, hand0, hand0},
        {24, 0, kAtKey + 27, kAtKey + 27},
        {83, 63, kAtKey + 27, kAtKey + 27},
        {83, 0, hand0, hand0},
        {119, 72, bone13, hand0},
        {128, 83, bone13, kAtKey + 1},
        {135, 40, bone13, hand0},
        {137, 146, bone13, hand0},
        {129, 74, bone13, hand0},
    };
    for (const Case& c : cases) {
        for (const bool hero : {true, false}) {
            hero ? HeroAtMonster(c.kind) : MonsterAtHero(c.kind);
            ZEMEvent_ClearQueue();
            LaunchSpell(Row(c.id), hero ? kHero : kCaster, hero ? kFoe : kHero, kDelay, kEmit, 0, 0);
            const std::vector<ZEMEvent> l = Launches();
            ASSERT_FALSE(l.empty()) << c.id;
            EXPECT_EQ(l[0].word6, hero ? c.hero : c.monster)
                << "spell " << c.id << " kind " << c.kind << " hero " << hero;
            // Spell 9 from a hand always leaves after 0.65 s, whatever the item use chose.
            if (c.id == 9) {
                // Spell 9 replaces the delay only when it leaves from key 0: kind 0 gives 650 ms,
                // while kinds 57 and 52 keep the 500 ms passed in.
                EXPECT_EQ(l[0].delay, l[0].word6 == hand0 ? 650 : 500) << c.kind;
            }
        }
    }
    // The hand visuals sit on the hand keys of the model kind.
    FreeBoneEmitters();
    // Kind 37 has its hands on keys 21 and 22, and spell 3 is used because its plan starts two
    // hand visuals. Key 0, the hand key of kind 0, must stay unused.
    MonsterAtHero(37);
    LaunchSpell(Row(3), kCaster, kHero, kDelay, kEmit, 0, 0);
    EXPECT_EQ(IsBoneEmitterActive(kCaster, 21), 1);
    EXPECT_EQ(IsBoneEmitterActive(kCaster, 22), 1);
    EXPECT_EQ(IsBoneEmitterActive(kCaster, 0), 0);
}

TEST_F(SpellCasting, TheSwarmSendsFiveBoltsSwingingLeftAndRight) {
    HeroAtMonster();
    LaunchSpell(Row(79), kHero, kFoe, kDelay, kEmit, 0, 0);
    const std::vector<ZEMEvent> l = Launches();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(Aim(l[0]), 0.0f) << "the first flies straight";
    // The first bolt uses hold 1 and so sets the caster's hold of 500 ms. The four others use hold
    // 2 and wait for that same hold, so the order of the casts matters.
    EXPECT_EQ(l[0].word7, 1);
    EXPECT_EQ(l[0].delay, 500);
    EXPECT_EQ(Monster[kHero].castHold, 500);
    for (size_t i = 1; i < 5; ++i) {
        // Turns are counted with 256 to a quarter turn, so 64 to 127 is about 22 to 45 degrees.
        // Bolts 1 and 3 are negative, which is left, and bolts 2 and 4 positive.
        const float a = Aim(l[i]);
        EXPECT_GE(std::fabs(a), 64.0f) << i;
        EXPECT_LE(std::fabs(a), 127.0f) << i;
        EXPECT_EQ(a < 0, i % 2 == 1) << "left, right, left, right";
        EXPECT_EQ(l[i].word7, 2) << "waits for the caster's hold";
        const int32_t gap = l[i].delay - l[i - 1].delay;
        // Delays are cut to whole milliseconds, so a step of 250 can read as 249.
        EXPECT_GE(gap, 249) << i;
        EXPECT_LE(gap, 750) << i;
        EXPECT_EQ(l[i].parameter, 26 * 65536 + Row(79));
        EXPECT_EQ(l[i].target, kFoe);
    }
    // Without a hostile creature in reach, a hero's swarm lands on the hero.
    Creature(kHero, 0, 0);
    // With the only monster of this scene out of use, the search for a hostile target finds none
    // and the plan falls back to the caster.
    Monster[kFoe].inUse = 0;
    ZEMEvent_ClearQueue();
    LaunchSpell(Row(79), kHero, -1, kDelay, kEmit, 0, 0);
    for (const ZEMEvent& e : Launches()) EXPECT_EQ(e.target, kHero);
}

TEST_F(SpellCasting, BarragesMixTheRowsOfOtherSpells) {
    struct Case {
        int id;
        // A barrage's missiles carry the rows of other spells, so each one hits by that spell's
        // rules. Spell 26 sends one missile of spell 18 and then three of spell 3.
        std::vector<int> spells;  // spell id each missile carries
        float left, right;        // bounds of the outer missiles' turns (0: a single follower)
    };
    const Case cases[] = {
        {26, {18, 3, 3, 3}, 1, 2},
        {128, {129, 134, 134, 134}, 7, 7},
        {135, {21, 37}, 0, 0},
        {137, {35, 33, 33, 33}, 1, 2},
    };
    for (const Case& c : cases) {
        MonsterAtHero(0);
        ZEMEvent_ClearQueue();
        LaunchSpell(Row(c.id), kCaster, kHero, kDelay, kEmit, 0, 0);
        const std::vector<ZEMEvent> l = Launches();
        ASSERT_EQ(l.size(), c.spells.size()) << c.id;
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].parameter & 0xFFFF, Row(c.spells[i])) << c.id << " missile " << i;
            // Missiles leave 250 ms apart: 500, 750, 1000 and 1250 ms for a barrage of four.
            EXPECT_EQ(l[i].delay, 500 + 250 * static_cast<int>(i)) << c.id << " missile " << i;
            EXPECT_EQ(l[i].word6, l[0].word6) << "one launch word";
            EXPECT_EQ(l[i].word7, 0);
        }
        if (l.size() == 4) {
            // The second missile turns left, the third flies straight and the last turns right,
            // each outer one by its bound plus up to 6. For spell 26 that is -7 to -1 on the left
            // and 2 to 8 on the right.
            EXPECT_LE(Aim(l[1]), -c.left);
            EXPECT_GE(Aim(l[1]), -(c.left + 6));
            EXPECT_EQ(Aim(l[2]), 0.0f);
            EXPECT_GE(Aim(l[3]), c.right);
            EXPECT_LE(Aim(l[3]), c.right + 6);
        }
    }
}

TEST_F(SpellCasting, FriendlySpellsStayOnTheCastersSide) {
    struct Case {
        const char* what;
        int caster, target;
        // A side from 1 to 8 changes who counts as a friend. A monster with side 1 may heal a
        // hero, and its spell aimed at another monster comes back to itself.
        int casterSide;  // controller status of the caster (1..8: a party member's side)
        int expected;
    };
    // A target that is not accepted is replaced by the caster. Only the last case has no caster to
    // fall back on, and there the given target is returned as it is.
    const Case cases[] = {
        {"hero heals an ally", kHero, kAlly, 0, kAlly},
        {"hero aims at a monster", kHero, kFoe, 0, kHero},
        {"a hero counted as party-controlled keeps a monster", kHero, kFoe, 1, kFoe},
        {"monster aims at a hero", kCaster, kHero, 0, kCaster},
        {"monster heals a monster", kCaster, kOther, 0, kOther},
        {"charmed monster heals a hero", kCaster, kHero, 1, kHero},
        {"charmed monster aims at a monster", kCaster, kOther, 1, kCaster},
        {"no target", kCaster, -1, 0, kCaster},
        {"a free row", kCaster, 30, 0, kCaster},
        {"itself", kCaster, kCaster, 0, kCaster},
        {"no caster", -1, kHero, 0, kHero},
    };
    for (const Case& c : cases) {
        // Row 30 is left out on purpose of the free-row case: a target row that holds no creature
        // must count like no target.
        for (int r : {kHero, kAlly, kCaster, kFoe, kOther}) Creature(r, static_cast<float>(r) * 300, 0);
        // The caster can be -1, which must not be used as an index.
        if (c.caster >= 0) Monster[c.caster].statuses[STATUS_CHARM_SIDE].value = c.casterSide;
        EXPECT_EQ(PickFriendlySpellTarget(c.caster, c.target), c.expected) << c.what;
    }
    // Through a launch plan: a heal aimed at an enemy comes back to its caster.
    HeroAtMonster();
    LaunchSpell(Row(4), kHero, kFoe, kDelay, kEmit, 0, 0);
    ASSERT_EQ(Launches().size(), 1u);
    EXPECT_EQ(Launches()[0].target, kHero);
}

TEST_F(SpellCasting, AHerosHostileSpellFindsItsOwnTarget) {
    HeroAtMonster();
    Creature(kAlly, 300, 300);
    // The ally stands nearer than the monster, so choosing by distance alone would return the
    // wrong row.
    EXPECT_EQ(PickHostileSpellTarget(kHero, -1), kFoe) << "the monster in front";
    EXPECT_EQ(PickHostileSpellTarget(kHero, kAlly), kFoe) << "never a hero";
    EXPECT_EQ(PickHostileSpellTarget(kHero, kOther), kOther) << "a monster target stays";
    EXPECT_EQ(PickHostileSpellTarget(kFoe, kHero), kHero) << "a monster keeps its target";
    // Moved 2000 units past the range. The result is then -1, not the caster; falling back to the
    // caster is left to the launch plan.
    Creature(kFoe, 0, kHostileSpellRange + 2000.0f);
    EXPECT_EQ(PickHostileSpellTarget(kHero, -1), -1) << "out of reach";
}

// The visual message a launch sends: its start, aim and words.
struct Launched {
    int type;
    float start[3], aim[3];
    // Owner and target are world tags, OBJTAG_MONSTER plus the row, with 0 for no target. The
    // spell is a table row, or -1 for a visual that carries none.
    int32_t owner, target, spell, launchWord;
};

TEST_F(SpellCasting, ALaunchLeavesTheCasterForTheTargetsChest) {
    vxtest::MsgProbe probe(Z4sys_efx, kMsgEfxSize);
    // Reads the newest message by byte offset: three floats of start from 8, three of aim from 20.
    // It needs at least one recorded message, which the size check before its first use ensures.
    auto last = [&] {
        const size_t n = probe.seen().size() - 1;
        Launched l{probe.word(n, 4), {}, {}, probe.word(n, 68), probe.word(n, 72), probe.word(n, 76),
                   probe.word(n, 84)};
        for (int i = 0; i < 3; ++i) {
            l.start[i] = probe.real(n, 8 + 4 * i);
            l.aim[i] = probe.real(n, 20 + 4 * i);
        }
        return l;
    };
    // The map point that creature positions are counted from, so the expected coordinates below
    // are written as offsets from it.
    const float x = kX, z = kZ;
    // A hero 1600 high at the origin facing +z, a monster 1600 high 2000 ahead facing it.
    HeroAtMonster();
    CastSpellAt(kHero, kFoe, 111, Row(3), 0, 0, -1, kAtKey, 0);
    Run(20);
    ASSERT_EQ(probe.seen().size(), 1u);
    Launched l = last();
    EXPECT_EQ(l.type, 111);
    // Three quarters of the height of 1600.
    EXPECT_FLOAT_EQ(l.start[1], 1200.0f) << "from the hero's chest";
    // The monster stands 2000 ahead, so the aim point lies at 1488.
    EXPECT_NEAR(l.aim[2], z + 2000.0f - 512.0f, 1.0f) << "a hero's aim stops 512 short";
    EXPECT_NEAR(l.aim[1], 1200.0f, 1.0f);
    EXPECT_EQ(l.owner, OBJTAG_MONSTER + kHero);
    EXPECT_EQ(l.target, OBJTAG_MONSTER + kFoe);
    EXPECT_EQ(l.spell, Row(3));
    EXPECT_EQ(l.launchWord, kAtKey);

    // A monster's leaves 128 in front of its chest and aims at the hero's chest itself.
    MonsterAtHero(0);
    CastSpellAt(kCaster, kHero, 24, kNoSpellRow, 0, 0, -1, 0, 0);
    Run(20);
    l = last();
    // The monster stands at 2000 and faces back towards the hero, so 128 in front of it is 1872.
    EXPECT_NEAR(l.start[2], z + 2000.0f - 128.0f, 1.0f);
    EXPECT_NEAR(l.start[1], 1200.0f, 1.0f);
    EXPECT_NEAR(l.aim[2], z, 1.0f);
    EXPECT_NEAR(l.aim[0], x, 1.0f);
    EXPECT_EQ(l.spell, -1) << "a visual without a spell";

    // An aim offset turns the line about the start; a quarter turn aims across.
    HeroAtMonster();
    // 256 is a quarter turn. The line of 1488 units swings from straight ahead to sideways, so the
    // aim comes back to the hero's own z and lies about 1488 away in x, to either side.
    CastSpellAt(kHero, kFoe, 111, Row(3), 0, 256.0f, -1, 0, 0);
    Run(20);
    l = last();
    EXPECT_NEAR(l.aim[2], z, 2.0f);
    EXPECT_NEAR(std::fabs(l.aim[0] - x), 2000.0f - 512.0f, 40.0f);

    // A hero without a target aims along its facing, far away; so does a monster.
    Creature(kHero, 0, 0).targetRow = -1;
    CastSpellAt(kHero, -1, 111, Row(3), 0, 0, -1, 0, 0);
    Run(20);
    l = last();
    EXPECT_EQ(l.target, 0);
    EXPECT_NEAR(l.aim[2], z + 65536.0f - 512.0f, 4.0f);
    EXPECT_NEAR(l.aim[0], x, 4.0f);
    Creature(kCaster, 0, 2000, 100, 256, 1600, 512);
    CastSpellAt(kCaster, -1, 24, Row(8), 0, 0, -1, 0, 0);
    Run(20);
    l = last();
    // A monster aims 16384 units along its facing, counted from where it stands; the 512 taken off
    // a hero's aim does not apply.
    EXPECT_NEAR(l.aim[2], z + 2000.0f - 16384.0f, 4.0f);

    // A hero's -1 takes its current target.
    HeroAtMonster();
    Monster[kHero].targetRow = kFoe;
    CastSpellAt(kHero, -1, 111, Row(3), 0, 0, -1, 0, 0);
    Run(20);
    EXPECT_EQ(last().target, OBJTAG_MONSTER + kFoe);

    // Far monster shots scatter across by up to the spread, a hero's never.
    for (const bool hero : {false, true}) {
        // The spread grows by 1 for every 8 units beyond 2048, so 4096 units give 256, or up to
        // 128 to each side.
        const float far = 2048.0f + 256.0f * 8;  // spread 256
        Creature(kHero, 0, 0);
        Creature(kCaster, 0, far, 100, 256, 1600, 512);
        // The scatter is random, so several shots are taken and each must stay within the bounds.
        for (int i = 0; i < 8; ++i) {
            hero ? CastSpellAt(kHero, kCaster, 111, Row(3), 0, 0, -1, 0, 0)
                 : CastSpellAt(kCaster, kHero, 24, Row(8), 0, 0, -1, 0, 0);
            Run(20);
            l = last();
            const float dx = l.aim[0] - x;
            if (hero) {
                EXPECT_NEAR(dx, 0.0f, 0.5f);
            } else {
                EXPECT_GE(dx, -128.0f);
                EXPECT_LT(dx, 128.0f);
            }
        }
    }
}

TEST_F(SpellCasting, ALaunchStartsTheVisualThatCarriesTheSpell) {
    struct Case {
        int id;
        // Storms live in their own table, so spell 18 has to be looked for there and not among the
        // effect slots.
        bool storm;  // the visual is a storm, kept in the storm table
    };
    for (const Case& c : {Case{3, false}, Case{1, false}, Case{18, true}}) {
        for (const bool hero : {true, false}) {
            FreeEffects();
            ClearStormSpells();
            hero ? HeroAtMonster() : MonsterAtHero(0);
            const int caster = hero ? kHero : kCaster, target = hero ? kFoe : kHero;
            LaunchSpell(Row(c.id), caster, target, 0.1f, kEmit, 0, 0);
            // Read before the queue runs, because the launch event is gone once it has been
            // processed.
            const int visual = Launches()[0].parameter >> 16;
            Run(120);
            // Starting values that no correct launch produces: -1 already means a visual without a
            // spell, so -2 shows that nothing was read.
            int32_t owner = 0, on = 0, spell = -2;
            if (c.storm) {
                ASSERT_EQ(gStormSpellCount, 1) << c.id;
                owner = gStormSpells[0].ownerTag;
                on = gStormSpells[0].targetTag;
                spell = gStormSpells[0].spellId;
                EXPECT_EQ(gStormSpells[0].type, visual);
            } else {
                ASSERT_EQ(Effect_CountActive(), 1) << c.id;
                for (EffectRecord* e : gEffectSlots) {
                    // Free slots are null.
                    if (!e) continue;
                    EXPECT_EQ(e->type, visual);
                    owner = e->ownerTag;
                    on = e->targetTag;
                    spell = e->spellId;
                }
            }
            EXPECT_EQ(owner, OBJTAG_MONSTER + caster) << c.id;
            EXPECT_EQ(on, OBJTAG_MONSTER + target) << c.id;
            EXPECT_EQ(spell, Row(c.id)) << c.id;
        }
    }
}

// The number of casts is the mana divided by the cost, rounded down, and the cost rises when the
// hero's level is above the spell's.
TEST_F(SpellCasting, ManaAllowsCastsAtACostThatGrowsWithTheHerosLevel) {
    constexpr int kSpellItem = 90;
    struct Case {
        const char* what;
        int row, slot;
        // Whether the spell item is put in the slot. It must stay false for slots -1 and 405,
        // which lie outside the inventory and would be written to below.
        bool item;
        int mana, manaCost, heroLevel, spellLevel;
        int casts, cost;
    };
    // At equal levels 95 mana at 10 gives 9 casts. Three levels above the spell the cost is 13,
    // which gives 7. A cost of 0 allows one cast instead of dividing by zero, and a monster is
    // given one cast at no cost.
    const Case cases[] = {
        {"95 mana at 10 each", kHero, 150, true, 95, 10, 4, 4, 9, 10},
        {"three levels above the spell", kHero, 150, true, 95, 10, 7, 4, 7, 13},
        {"below the spell's level costs the base", kHero, 150, true, 95, 10, 2, 4, 9, 10},
        {"free spell", kHero, 150, true, 0, 0, 4, 4, 1, 0},
        {"not enough", kHero, 150, true, 9, 10, 4, 4, 0, 10},
        {"negative mana allows none", kHero, 150, true, -5, 10, 4, 4, 0, 10},
        {"empty slot", kHero, 151, false, 95, 10, 4, 4, 0, 0},
        {"slot past the inventory", kHero, 405, false, 95, 10, 4, 4, 0, 0},
        {"negative slot", kHero, -1, false, 95, 10, 4, 4, 0, 0},
        {"a monster always can", kCaster, 150, false, 0, 10, 4, 4, 1, 0},
    };
    const int row = Row(6);
    for (const Case& c : cases) {
        Creature(kHero);
        Creature(kCaster);
        Item(kSpellItem, ITEMCLASS_SPELL2).manaCost = static_cast<int16_t>(c.manaCost);
        gItemData[kSpellItem].spellId = 6;
        if (c.item) gPCData[kHero].inventory[c.slot].itemId = kSpellItem;
        Monster[c.row].mana = static_cast<int16_t>(c.mana);
        gPCData[kHero].level = static_cast<int16_t>(c.heroLevel);
        // This overwrites the level in the shared spell table, so each case sets it again.
        gSpellData[row].level = static_cast<int16_t>(c.spellLevel);
        // Starts at -1 so that the expected 0 proves the cost is written even when no cast is
        // possible.
        int cost = -1;
        EXPECT_EQ(GetSpellCastsLeft(c.row, c.slot, row, &cost), c.casts) << c.what;
        EXPECT_EQ(cost, c.cost) << c.what;
    }
}

TEST_F(SpellCasting, AThirdSchoolSpellUsesUpItsReagentByChance) {
    constexpr int kSpellItem = 90, kOtherItem = 91, kReagent = 30, kWrongReagent = 31, kSlot = 350;
    auto setUp = [&](int skill, bool reagent) {
        // The whole record is cleared, because a reagent left by the case before would break the
        // case that expects none.
        gPCData[kHero] = PCRecord{};
        Creature(kHero);
        Item(kSpellItem, ITEMCLASS_SPELL2).spellId = 6;  // reagent subtype 1, chance 25
        Item(kOtherItem, ITEMCLASS_SPELL2).spellId = 3;  // needs none
        Item(kReagent, ITEMCLASS_REAGENT, 1);
        Item(kWrongReagent, ITEMCLASS_REAGENT, 2);
        // A reagent of the wrong subtype lies five slots earlier, so a search that ignores the
        // subtype would return 345 instead of 350.
        gPCData[kHero].inventory[kSlot - 5].itemId = kWrongReagent;
        if (reagent) gPCData[kHero].inventory[kSlot].itemId = kReagent;
        gPCData[kHero].skills[22].level = skill;
    };
    // A seed whose next roll below 100 is `roll`.
    auto seedRolling = [](uint32_t roll) {
        // Tries seeds in turn until the generator's next step gives the wanted roll. The product
        // wraps at 32 bits, and its upper 16 bits are scaled to 0 to 99. Seed 1 gives 479, and
        // 47900 shifted right by 16 is 0, so it serves roll 0. The roll must be below 100, or the
        // loop finds no match.
        for (uint32_t s = 1;; ++s) {
            uint32_t next = s * 31415821u;
            if (((next >> 16) * 100u) >> 16 == roll) return s;
        }
    };
    struct Case {
        const char* what;
        int row, item, skill;
        bool reagent;
        uint32_t roll;
        int result;
    };
    // The reagent is used up when the roll is below the chance, so each pair of rolls sits on both
    // sides of the limit: 24 and 25, 13 and 14, 2 and 3. The result is the reagent's slot, -2 when
    // it is kept and -1 when there is none to use. The -1 cases roll 0, which would use up any
    // reagent found.
    const Case cases[] = {
        {"used up", kHero, kSpellItem, 0, true, 24, kSlot},
        {"kept", kHero, kSpellItem, 0, true, 25, -2},
        {"skill lowers the chance: 25 x 0.9^5 = 14", kHero, kSpellItem, 5, true, 14, -2},
        {"skill 5, roll 13", kHero, kSpellItem, 5, true, 13, kSlot},
        {"skill past 20 counts 20: 25 x 0.9^20 = 3", kHero, kSpellItem, 25, true, 2, kSlot},
        {"skill 25, roll 3", kHero, kSpellItem, 25, true, 3, -2},
        {"no reagent of its kind", kHero, kSpellItem, 0, false, 0, -1},
        {"a spell without a reagent", kHero, kOtherItem, 0, true, 0, -1},
        {"not a hero", kCaster, kSpellItem, 0, true, 0, -1},
    };
    for (const Case& c : cases) {
        setUp(c.skill, c.reagent);
        // Seeded directly before the call, so that the next number drawn is the one for the
        // reagent.
        gRandSeed = seedRolling(c.roll);
        EXPECT_EQ(UseSpellReagent(c.row, c.item), c.result) << c.what;
    }
    // The table covers 23 spells, each with its own spell item.
    std::set<int> spells;
    // The table ends at a spell id of -1. The set drops repeated ids, so its size matches the row
    // count only if every row names a different spell.
    for (int i = 0; gSpellReagents[i].spellId != -1; ++i) spells.insert(gSpellReagents[i].spellId);
    EXPECT_EQ(spells.size(), static_cast<size_t>(kSpellReagentRows));
}
