// The effects that sit on a creature or a spot: every aura, ring, nova, explosion, flash,
// horn and emitter burst runs its lifetime and frees its slot with no emitter left behind;
// auras hold while their creature's condition holds and fade when it dies; the lightning
// drives the engine's bolt, holds its spell on the struck creature and ends with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "creatures/monster_data.h"
#include "engine/fx_bridge.h"
#include "net/net_state.h"
#include "objects/effect_factory.h"
#include "objects/effects.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/particles.h"
#include "objects/storm_spells.h"
#include "platform/gfx/gfx.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/creatures/spell_calls.h"
#include "tests/creatures/test_body.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/efx_files.h"
#include "world/bsp.h"

namespace {

// Every measured time is a multiple of this step, which is why the expected lifetimes are given as
// ranges a few frames wide.
constexpr int kFrameMs = 20;
const float kAt[3] = {100000, 0, 100000};
const float kAhead[3] = {100000, 0, 104000};

// Each test gets a recording graphics device, empty creature and object lists, no world grid and a
// fixed random seed, so runs repeat and nothing but the test's own bodies can be met.
class SpotEffects : public ::testing::Test {
protected:
    void SetUp() override {
        cardtest::OpenModelManager(cardtest::Backend::Recording);
        std::string error;
        // The effect files are written before the effect tables are set up and anything is
        // started. A failed write ends SetUp, and the test body is then not run.
        ASSERT_TRUE(kit::WriteEfxTextures(".", &error)) << error;
        ASSERT_TRUE(kit::WriteEfxModels(".", &error)) << error;
        InitSPELL_EFXLIST();
        InitEmitterPresets();
        InitParticles();
        InitEffects();
        for (MonsterData& m : Monster) m = MonsterData{};
        OLISTCLEAR();
        gNetState = NetState{};
        gWorldGrid = nullptr;
        gFrameMs = kFrameMs;
        // The same step in seconds; the two must be changed together, or code that reads one would
        // run at a different pace from code that reads the other.
        gFrameSec = kFrameMs / 1000.0f;
        gRandSeed = 777;
        Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
        // The eye stands 3000 behind kAt and 600 up. Effects draw through gEffectView, which is
        // pointed at this view.
        gMainView.position[0] = kAt[0];
        gMainView.position[1] = 600;
        gMainView.position[2] = kAt[2] - 3000;
        gEffectView = &gMainView;
    }
    void TearDown() override {
        // Effects go before the cache is flushed, so no live record is left holding something the
        // flush drops.
        FreeEffects();
        InitParticles();
        EFXCACHE_Flush();
        OLISTCLEAR();
    }

    // One frame of the effect list, the storms and the emitters, updated and drawn.
    static void Frame() {
        // Effects are updated before emitters, so an emitter started by an effect already runs and
        // is drawn in that same frame.
        UpdateEffects();
        DrawSpellVisuals();
        UpdateEmitters();
        DrawEffects();
        DrawEmitters(gEffectView);
    }
    // Milliseconds until slot `slot` is free (-1 when that takes longer than `limitMs`).
    static int RunUntilFree(int slot, int limitMs) {
        // The frame just run is counted, so a slot freed by the second frame gives 40. With a
        // limit of 1000 the loop runs 51 frames before it gives up.
        for (int ms = 0; ms <= limitMs; ms += kFrameMs) {
            Frame();
            if (!gEffectSlots[slot]) return ms + kFrameMs;
        }
        return -1;
    }
    static bool EmittersLeft() {
        for (const Emitter& e : gEmitters)
            if (e.flags & 0x1) return true;
        return false;
    }
    static int LastingSpellsOn(int32_t tag) { return creaturetest::LastingSpellsOn(tag); }
    // These bodies belong to the fixture, so the object list must be cleared before they are
    // destroyed; TearDown does that.
    GOBJ bodies_[2];
};

// Each type is started alone, timed until its slot is free, then run on until its emitters and
// follow-up effects are gone, so that nothing it left can blur the next type's result.
TEST_F(SpotEffects, EveryTypeRunsItsLifetimeAndFreesItsSlotAndEmitters) {
    struct Case {
        const char* what;
        int first, last;
        int minMs, maxMs;  // when the slot is free again
    } cases[] = {
        {"auras without a creature fade for 2 s", 1, 18, 2000, 2060},
        {"shield auras", 37, 40, 2000, 2060},
        {"sphere auras", 44, 49, 2000, 2060},
        {"arc auras", 70, 78, 2000, 2060},
        {"vines", 30, 30, 2000, 2060},
        {"radiance", 60, 65, 2000, 2060},
        {"ground rings", 50, 55, 2000, 2060},
        {"novas", 26, 29, 3150, 3200},
        {"the low nova", 20, 20, 3150, 3200},
        {"explosions of 4 frames", 102, 103, 4 * 62 - 20, 4 * 62 + 40},
        {"flashes", 116, 116, 1350, 1400},
        {"flashes", 127, 127, 1350, 1400},
        {"the horn", 120, 120, 32000, 32060},
        {"bursts", 21, 21, 40, 40},
        {"bursts", 68, 68, 40, 40},
        {"bursts", 95, 96, 40, 40},
        {"bursts", 114, 114, 40, 40},
        {"bursts", 118, 118, 40, 40},
        {"bursts", 122, 122, 40, 40},
        {"bursts", 125, 125, 40, 40},
        {"puffs", 109, 110, 40, 40},
        {"clouds", 113, 113, 40, 40},
        {"clouds", 132, 132, 40, 40},
        // Until both emitters end: preset 47 emits for a minute.
        {"sprays until their emitters end", 107, 108, 60, 62000},
        {"sprays until their emitters end", 112, 112, 60, 62000},
        {"the pillar", 121, 121, 3000, 3060},
        {"the smoke column", 123, 123, 3000, 3060},
        {"the vortex", 133, 133, 3500, 3560},
    };
    for (const Case& c : cases) {
        for (int type = c.first; type <= c.last; ++type) {
            // There is no owner, no target and no spell (-1). An aura therefore has no creature to
            // hold it and fades at once: 2000 ms is 100 frames.
            const int slot = SPELLEFF_Start(nullptr, type, kAt, nullptr, kAhead, 0, 0, -1, 0, 0);
            ASSERT_GE(slot, 0) << type;
            // The limit lies a second past the allowed maximum, so an effect that ends late is
            // reported with its real time rather than as -1.
            const int ms = RunUntilFree(slot, c.maxMs + 1000);
            EXPECT_GE(ms, c.minMs) << c.what << ": " << type;
            EXPECT_LE(ms, c.maxMs) << c.what << ": " << type;
            // Emitters end once they have emitted their time (some presets a minute) and their
            // particles are gone.
            gFrameMs = 100;
            // Long frames keep the wait short: 700 of them cover 70 s, enough for a preset that
            // emits for a minute, where 20 ms frames would need 3500.
            gFrameSec = 0.1f;
            for (int f = 0; f < 700 && (EmittersLeft() || Effect_CountActive()); ++f) Frame();
            // Back to the short step before the next type is timed.
            gFrameMs = kFrameMs;
            gFrameSec = kFrameMs / 1000.0f;
            EXPECT_FALSE(EmittersLeft()) << type;

            EXPECT_EQ(Effect_CountActive(), 0) << "a follow-up effect ends too: " << type;
        }
    }
    // The particles all went back to the pool.
    int free = 0;
    // The bound stops the walk on a list that loops back on itself; the count then ends at
    // MAX_PARTICLES + 1 and the comparison fails.
    for (const Particle* p = gParticleFreeList; p && free <= MAX_PARTICLES; p = p->next) ++free;
    EXPECT_EQ(free, MAX_PARTICLES);
}

TEST_F(SpotEffects, AnAuraHoldsWhileItsCreatureKeepsItsStatusAndFadesWhenItDies) {
    // The last argument, 100, is the heading that the held aura must take over as its own
    // direction.
    MonsterData& m = creaturetest::StandBody(&bodies_[0], 9, kAt[0], kAt[2], 128, 512, 100);
    m.statuses[0].value = 1;  // what aura 12 watches
    const int held = SPELLEFF_Start(nullptr, 12, kAt, nullptr, kAt, 0, OBJTAG_MONSTER + 9, -1, 0, 0);
    const int never = SPELLEFF_Start(nullptr, 39, kAt, nullptr, kAt, 0, OBJTAG_MONSTER + 9, -1, 0, 0);
    ASSERT_GE(held, 0);
    ASSERT_GE(never, 0);
    // Five seconds is more than twice the 2 s fade, so an aura still present here is really being
    // held.
    for (int ms = 0; ms < 5000; ms += kFrameMs) Frame();
    ASSERT_NE(gEffectSlots[held], nullptr) << "held while the status lasts";
    EXPECT_EQ(gEffectSlots[never], nullptr) << "aura 39 never holds and ends after 2 s";
    EXPECT_EQ(gEffectSlots[held]->direction[1], 100.0f) << "turned with its creature";
    ASSERT_NE(gEffectSlots[held]->model, nullptr);
    // A fadeA of 0 is fully opaque and larger values are more transparent, with 128 as half.
    EXPECT_EQ(gEffectSlots[held]->model->object->model->fadeA, 0);

    // The status is still set, so it is the death alone that ends the hold.
    m.lifeState = 3;
    Frame();
    ASSERT_NE(gEffectSlots[held], nullptr);
    EXPECT_LE(gEffectSlots[held]->lifeMs, 2000) << "its fade starts the frame it dies";
    // With the frame above this makes 51 frames, or 1020 of the 2000 ms, which puts the fade near
    // 130 and within the tolerance of 8.
    for (int ms = 0; ms < 1000; ms += kFrameMs) Frame();
    ASSERT_NE(gEffectSlots[held], nullptr);
    EXPECT_NEAR(gEffectSlots[held]->model->object->model->fadeA, 128, 8) << "half faded half way";
    // About 980 ms remain; the check against 0 rules out the -1 of a run that hits its limit.
    EXPECT_GT(RunUntilFree(held, 1100), 0);
    OLISTCLEAR();
}

// Fade and scale are stored in the shared model, not in the effect record. Each draw handler must
// therefore set both before drawing, or one aura would appear with the values the other left
// there.
TEST_F(SpotEffects, TwoAurasOfOneModelShareItAndEachTakesItsOwnFade) {
    MonsterData& a = creaturetest::StandBody(&bodies_[0], 9, kAt[0], kAt[2], 128, 512, 0);
    creaturetest::StandBody(&bodies_[1], 10, kAt[0] + 2000, kAt[2], 128, 512, 0);
    MonsterData& b = Monster[10];
    a.conditionMask |= 0x80;   // aura 6 stays at least half faded
    b.conditionMask |= 0x100;  // aura 15 holds fully
    const int six = SPELLEFF_Start(nullptr, 6, kAt, nullptr, kAt, 0, OBJTAG_MONSTER + 9, -1, 0, 0);
    const int arc = SPELLEFF_Start(nullptr, 15, kAt, nullptr, kAt, 0, OBJTAG_MONSTER + 10, -1, 0, 0);
    Frame();
    ASSERT_EQ(gEffectSlots[six]->model, gEffectSlots[arc]->model) << "types 6 and 15 both show effect model 6";
    ZEMModel* shared = gEffectSlots[six]->model->object->model;
    EffectRecord* e6 = gEffectSlots[six];
    EffectRecord* e15 = gEffectSlots[arc];
    // The handlers are called directly, one after the other, so the model can be read between
    // them; after a whole DrawEffects only the last aura's values would be visible.
    e6->draw(e6, &gMainView);
    EXPECT_EQ(shared->fadeA, 128);
    EXPECT_EQ(shared->scale, 20.0f);
    e15->draw(e15, &gMainView);
    EXPECT_EQ(shared->fadeA, 0) << "the held aura 15 is opaque";
    EXPECT_EQ(shared->scale, 5.0f);
    OLISTCLEAR();
}

TEST_F(SpotEffects, NovasAndGroundRingsGrowTheirRings) {
    FrameClock_ResetTimeScale();
    // Only the low nova carries a spell, so the single slow motion counted below must come from
    // it.
    const int low = SPELLEFF_Start(nullptr, 20, kAt, nullptr, kAhead, 0, 0, creaturetest::SlowMotionSpellRow(), 0, 0);
    const int wide = SPELLEFF_Start(nullptr, 27, kAt, nullptr, kAhead, 0, 0, -1, 0, 0);
    const int rings = SPELLEFF_Start(nullptr, 52, kAt, nullptr, kAhead, 0, 0, -1, 0, 0);
    for (int ms = 0; ms < 1500; ms += kFrameMs) Frame();
    // At 1500 ms the novas, which last over 3 s, are about half way through, so their slots still
    // hold records to read.
    const EffectRecord* n20 = gEffectSlots[low];
    const EffectRecord* n27 = gEffectSlots[wide];
    const EffectRecord* r52 = gEffectSlots[rings];
    EXPECT_EQ(n20->count, 1);
    EXPECT_EQ(n27->count, 2);
    EXPECT_GE(n20->work.c[0], 128) << "the low nova is at least half faded";
    EXPECT_GT(n20->work.a[0], 512.0f);
    EXPECT_GT(n27->work.a[0], n27->work.a[2]) << "the first ring leads";
    // The 250 ms pass in about the thirteenth of 75 frames; the sixty or so that follow must not
    // apply the spell again.
    EXPECT_EQ(creaturetest::SlowMotionsApplied(), 1) << "a nova's spell is due after 250 ms, once";
    // For the ground rings count works as the index of the newest ring: it is 1 while the heights
    // of rings 0 and 1 are both in use.
    EXPECT_EQ(r52->count, 1) << "a second ring rose after the first one's second";
    EXPECT_GT(r52->work.b[0], kAt[1]);
    EXPECT_GT(r52->work.b[1], r52->work.b[0]) << "the newer ring stands higher";
}

TEST_F(SpotEffects, TheLightningHoldsItsSpellOnTheStruckCreatureUntilTheBoltEnds) {
    creaturetest::StandBody(&bodies_[0], 9, kAhead[0], kAhead[2], 256, 512, 0);
    const float to[3] = {kAhead[0], 256, kAhead[2]};
    const int slot = SPELLEFF_Start(nullptr, 92, kAt, nullptr, to, 0, OBJTAG_MONSTER + 9, 3, 0, 0);
    ASSERT_GE(slot, 0);
    Frame();
    // Valid only while the effect lives; the record must not be read through this pointer once
    // RunUntilFree has seen the slot empty.
    const EffectRecord* e = gEffectSlots[slot];
    ASSERT_NE(e, nullptr);
    EXPECT_GE(e->fxHandle, 0) << "the engine's lightning is made";
    EXPECT_EQ(e->emitter, 0);
    // Eighteen frames on top of the first make 380 ms, just past the 350 ms at which the end
    // bursts.
    for (int ms = kFrameMs; ms <= 360; ms += kFrameMs) Frame();
    EXPECT_NE(e->emitter, 0) << "the end bursts after 350 ms";
    EXPECT_NE(e->emitter2, 0);
    EXPECT_GT(LastingSpellsOn(OBJTAG_MONSTER + 9), 0);
    // The count starts afresh here, without the 380 ms already run. A bolt of 2400 ms has about
    // 2020 left, just above the lower bound.
    const int ms = RunUntilFree(slot, 4000);
    EXPECT_GE(ms, 2000);
    EXPECT_LE(ms, 2600) << "the engine's bolt lives 2.4 s";
    OLISTCLEAR();
}

TEST_F(SpotEffects, EveryStormTypeDrawsItsSprites) {
    const int types[] = {22, 33, 24, 25, 31, 35, 41, 67, 69, 90, 91, 94, 124, 134, 135, 136};
    for (int type : types) {
        // Emptying the list first makes the new storm entry 0, the one examined below.
        ClearStormSpells();
        // The returned slot is ignored because storms take none and answer -1 even when they
        // start; gStormSpellCount shows the success.
        SPELLEFF_Start(nullptr, type, kAt, nullptr, kAhead, 0, 0, -1, 0, 0);
        ASSERT_EQ(gStormSpellCount, 1) << type;
        for (int f = 0; f < 40; ++f) DrawSpellVisuals();
        ASSERT_GT(gStormSpells[0].spriteCount, 0) << type;
        // Read after the 40 frames that build up the sprites, so the difference counts just what
        // DrawStormSpells draws.
        const uint64_t before = plat::Gfx_CurrentDevice()->stats().primitives;
        DrawStormSpells();
        EXPECT_GT(plat::Gfx_CurrentDevice()->stats().primitives, before) << type;
    }
    ClearStormSpells();
}

}  // namespace
