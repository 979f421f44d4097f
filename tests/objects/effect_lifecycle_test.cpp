// Every effect type the factory makes, started in the building hall from the hero toward a
// point ahead of it, updated and drawn frame by frame until it ends by itself (the laser
// alone stays until the effects are freed): the slot is freed, and no emitter it started and
// no particle is left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/effects.h"
#include "objects/effects_frame.h"
#include "objects/gobj.h"
#include "objects/particles.h"
#include "render/card_frame.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "tests/shell/building_spoke.h"

namespace {

constexpr int kFrameMs = 100;  // the longest frame the clock gives
constexpr int kMaxFrames = 1000;  // 100 s of game time, past the longest lifetime (30 s)
constexpr int kLaser = 104;       // never ends by itself

int FreeParticles() {
    int n = 0;
    for (const Particle* q = gParticleFreeList; q; q = q->next) ++n;
    return n;
}

int EmittersInUse() {
    int n = 0;
    for (const Emitter& em : gEmitters) n += (em.flags & EMITF_INUSE) != 0;
    return n;
}

// The types that take a slot: every supported type but the storm and ribbon types.
std::vector<int> SlotTypes() {
    std::vector<int> types;
    for (int t = kEffectTypeMin; t <= kEffectTypeMax; ++t)
        if (Effect_TypeSupported(t) && !Effect_IsStormType(t)) types.push_back(t);
    return types;
}

TEST(EffectLifecycle, EveryFactoryTypeRunsItsCourseAndLeavesNothingBehind) {
    EnterBuildingHall(640, 480);
    ASSERT_FALSE(HasFatalFailure());
    const int row = gControlPC;
    const float* p = Monster[row].position;
    const float from[3] = {p[0], p[1] + 120.0f, p[2]};
    const float to[3] = {p[0], p[1] + 120.0f, p[2] + 1500.0f};
    gFrameMs = kFrameMs;
    gFrameSec = kFrameMs / 1000.0f;
    gEffectView = &gMainView;

    InitParticles();
    const int freeAtStart = FreeParticles();
    const int emittersAtStart = EmittersInUse();
    const std::vector<int> types = SlotTypes();
    EXPECT_EQ(types.size(), 137u - 16u - 16u) << "137 types less 16 retired and 16 storm types";
    for (int type : types) {
        SCOPED_TRACE("type " + std::to_string(type));
        FreeEffects();
        const int slot = SPELLEFF_Start(nullptr, type, from, nullptr, to, OBJTAG_MONSTER + row, 0, -1, 0, 0);
        ASSERT_GE(slot, 0);
        ASSERT_NE(gEffectSlots[slot], nullptr);
        EXPECT_EQ(gEffectSlots[slot]->type, type);
        EXPECT_NE(gEffectSlots[slot]->update, nullptr) << "the factory installs an update handler";
        EXPECT_NE(gEffectSlots[slot]->draw, nullptr) << "and a draw handler";
        int frames = 0;
        // Until the effect, its follow-ups and the emitters they started have all ended.
        while ((Effect_CountActive() > 0 || EmittersInUse() > emittersAtStart) && frames < kMaxFrames) {
            Card_BeginFrame();
            UpdateEffects();
            UpdateEmitters();  // sprays last as long as their emitters
            DrawEffects();
            DrawEmitters(&gMainView);
            Card_EndFrame();
            ++frames;
        }
        if (type == kLaser) {
            EXPECT_NE(gEffectSlots[slot], nullptr) << "the laser stays until the effects are freed";
            continue;
        }
        EXPECT_EQ(Effect_CountActive(), 0) << "it and its follow-ups are still alive after " << frames << " frames";
        EXPECT_EQ(EmittersInUse(), emittersAtStart) << "an emitter it started runs on";
        EXPECT_EQ(FreeParticles(), freeAtStart) << "every particle went back to the pool";
    }
    FreeEffects();
}

}  // namespace
