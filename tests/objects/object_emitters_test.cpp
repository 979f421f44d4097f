// Object emitters: the slot table and its handles, the private particle arrays, switching,
// hiding and moving, and emitters that start, follow and stop with the props and items they
// belong to.
#include "objects/object_emitters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/falling_objects.h"
#include "objects/object_defs.h"
#include "objects/object_use.h"
#include "objects/particles_local.h"
#include "tests/objects/particle_fixture.h"
#include "tests/objects/world_objects_fixture.h"
#include "tools/kit/object_files.h"

namespace {

// Drives object emitters through their int16_t handles and checks the slot, record and particles
// behind each handle. The first fixture creates, advances, switches, moves and frees emitters by
// hand. The second puts world objects on flat terrain, so that emitters are started for an item or
// by a prop's record and freed by DestroyTerrObject. The slot table, the presets and the frame
// time are globals shared by the tests, so both fixtures set up the particles first and end with
// FreeObjectEmitters.
const float kAt[3] = {5000.0f, 300.0f, 7000.0f};
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// Walks the shared free list, so it gives MAX_PARTICLES only while no emitter holds a particle of
// that pool.
int PoolFree() {
    int n = 0;
    for (const Particle* p = gParticleFreeList; p; p = p->next) ++n;
    return n;
}

// A negative handle gives null instead of reading before the table. The upper end is not checked,
// so pass only handles that came from a creation. Null also means that the slot's record has been
// freed.
const Emitter* EmitterOf(int16_t handle) { return handle >= 0 ? gObjectEmitters[handle].emitter : nullptr; }

class ObjectEmitters : public ::testing::Test {
protected:
    void SetUp() override {
        particletest::OpenParticlesWithTextures();
        InitSPELL_PROPEFX();
    }
    void TearDown() override { FreeObjectEmitters(); }
};

TEST_F(ObjectEmitters, CreationFailsCleanly) {
    EXPECT_EQ(CreateObjectEmitter(-1, kAt, kUp, 107, -1, -1, 1.0f, 1), -1);
    // Valid presets run from 0 to kEmitterPresets - 1, so -1 and kEmitterPresets are the nearest
    // wrong values on either side.
    EXPECT_EQ(CreateObjectEmitter(kEmitterPresets, kAt, kUp, 107, -1, -1, 1.0f, 1), -1);
    // This writes to the global preset table; tests that create from preset 3 afterwards need
    // SetUp to have filled it anew.
    gEmitterPresets[3].maxParticles = 0;
    EXPECT_EQ(CreateObjectEmitter(3, kAt, kUp, 107, -1, -1, 1.0f, 1), -1) << "no particles, no emitter";
    EXPECT_EQ(particletest::ObjectEmittersInUse(), 0) << "the slot taken is released";
    // Getting exactly i each time shows that slots are handed out from 0 upwards and that the
    // three failed creations used none up.
    for (int i = 0; i < MAX_OBJECT_EMITTERS; ++i) ASSERT_EQ(CreateObjectEmitter(2, kAt, kUp, 107, -1, -1, 1.0f, 1), i);
    EXPECT_EQ(CreateObjectEmitter(2, kAt, kUp, 107, -1, -1, 1.0f, 1), -1) << "all 256 in use";
    int16_t handle = 17;
    // The handle goes in by address, so the release can set the caller's copy to -1. Slot 17 is
    // then the only gap in a full table, and the next creation must find it.
    ReleaseObjectEmitter(&handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(CreateObjectEmitter(2, kAt, kUp, 107, -1, -1, 1.0f, 1), 17) << "the first free slot";
}

TEST_F(ObjectEmitters, HandlesOutsideTheTableAndFreeSlotsAreIgnored) {
    // Both sides of the table: -1 and 256 lie just outside the slots 0 to 255, the other two far
    // outside.
    for (int16_t handle : {-1, -200, 256, 3000}) {
        SetObjectEmitterHidden(handle, 0);
        SetObjectEmitterOn(handle, 1);
        PauseObjectEmitter(handle);
        UpdateObjectEmitter(handle);
        AdvanceObjectEmitter(handle, 1.0f);
        MoveObjectEmitter(handle, kAt);
        FreeObjectEmitter(handle);
        EXPECT_EQ(IsObjectEmitterVisible(handle), 0);
        EXPECT_EQ(IsObjectEmitterAlive(handle), 0);
        float out[3] = {1, 2, 3};
        GetObjectEmitterPos(handle, out);
        EXPECT_EQ(out[0], 1.0f) << "left as it was";
        // The 9s show that the state query writes zeros for a bad handle, whereas
        // GetObjectEmitterPos leaves its output alone.
        uint8_t emitting = 9, hidden = 9;
        GetObjectEmitterState(handle, &emitting, &hidden);
        EXPECT_EQ(emitting, 0);
        EXPECT_EQ(hidden, 0);
    }
    // Handle 5 is in range but was never created, so the range check alone does not stop this
    // call; the slot's state has to.
    SetObjectEmitterHidden(5, 1);
    EXPECT_EQ(gObjectEmitters[5].state, 0u) << "a free slot is not touched";
    EXPECT_EQ(IsObjectEmitterVisible(5), 0);
}

TEST_F(ObjectEmitters, TakeOnlyTheCallersTexturesAndAreOwned) {
    // The count stops at the first -1: {107, -1, 120} gives 1, and 120 is not counted. With no
    // texture at all, textures[0] stays -1.
    struct Case {
        int tex[3];
        int count;
    } cases[] = {{{-1, -1, -1}, 0}, {{107, -1, 120}, 1}, {{110, 106, -1}, 2}};
    for (const Case& c : cases) {
        const int16_t h = CreateObjectEmitter(3, kAt, kUp, c.tex[0], c.tex[1], c.tex[2], 2.0f, 0);
        const Emitter* e = EmitterOf(h);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->textureCount, c.count);
        EXPECT_EQ(e->textures[0], c.tex[0]);
        EXPECT_TRUE(e->flags & EMITF_OWNED);
        EXPECT_EQ(e->id, 0);
        EXPECT_EQ(e->emitTime, 0.0f);
        EXPECT_EQ(e->sizeBase, 2 * gEmitterPresets[3].sizeBase);
        EXPECT_EQ(e->emitAccum, 0.0f);
    }
}

TEST_F(ObjectEmitters, AdvanceSpawnsUpToTheBudgetFromThePrivateArray) {
    // Preset 8: a spawn every 0.01 s, 128 at most, each living 2 s.
    const int16_t h = CreateObjectEmitter(8, kAt, kUp, 132, -1, -1, 1.0f, 1);
    // At one spawn per 0.01 s, 3 s would ask for 300 particles, so the limit of 128 is what
    // decides the count.
    AdvanceObjectEmitter(h, 3.0f);
    const Emitter* e = EmitterOf(h);
    ASSERT_EQ(e->particleCount, 128);
    std::vector<float> ages;
    for (const Particle* p = e->particles; p; p = p->next) {
        EXPECT_GE(p, gObjectEmitters[h].particleArray);
        EXPECT_LT(p, gObjectEmitters[h].particleArray + 128) << "never from the shared pool";
        ages.push_back(p->age);
    }
    // Sorted because the list order is not part of the check; only the gaps between ages are.
    std::sort(ages.begin(), ages.end());
    for (size_t i = 1; i < ages.size(); ++i) EXPECT_NEAR(ages[i] - ages[i - 1], 0.01f, 1e-4f);
    // All 128 particles of the private array are in use, so its own free list is empty.
    EXPECT_EQ(gObjectEmitters[h].freeList, nullptr);
    EXPECT_EQ(PoolFree(), MAX_PARTICLES) << "the shared pool is untouched";
    // 3 s in 48 steps is 0.0625 s a step, longer than the 0.01 s between spawns. The even ages
    // above therefore need each particle aged from its own spawn moment, not from the step's.
    EXPECT_EQ(gEmitterStepCount, 48);
}

TEST_F(ObjectEmitters, SwitchingOffLetsParticlesFinishAndPausingEndsLife) {
    const int16_t h = CreateObjectEmitter(3, kAt, kUp, 95, -1, -1, 1.0f, 1);
    // UpdateObjectEmitter takes no time argument; at 0.05 s a frame the 20 calls run 1 s and each
    // loop of 60 runs 3 s.
    gFrameSec = 0.05f;
    for (int i = 0; i < 20; ++i) UpdateObjectEmitter(h);
    ASSERT_GT(EmitterOf(h)->particleCount, 0);
    SetObjectEmitterOn(h, 0);
    uint8_t emitting = 9, hidden = 9;
    GetObjectEmitterState(h, &emitting, &hidden);
    EXPECT_EQ(emitting, 0) << "off although particles still show";
    EXPECT_EQ(hidden, 0);
    // An argument of 0 hides the emitter and a nonzero one shows it, the reverse of what the name
    // suggests: hidden reads 1 just below.
    SetObjectEmitterHidden(h, 0);
    GetObjectEmitterState(h, &emitting, &hidden);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(IsObjectEmitterVisible(h), 0);
    // A hidden emitter is still updated, so its particles age and die out of sight.
    for (int i = 0; i < 60; ++i) UpdateObjectEmitter(h);
    EXPECT_EQ(EmitterOf(h)->particleCount, 0);
    EXPECT_EQ(IsObjectEmitterAlive(h), 1) << "an owned emitter never ends by itself";
    // Back on after the pause: the saved-up time comes out as a burst.
    SetObjectEmitterOn(h, 1);
    UpdateObjectEmitter(h);
    EXPECT_GT(EmitterOf(h)->particleCount, 20);
    // Unlike switching off, pausing lets even an owned emitter end: it counts as alive while
    // particles remain and no longer once the last has died.
    PauseObjectEmitter(h);
    EXPECT_EQ(IsObjectEmitterAlive(h), 1) << "particles remain";
    for (int i = 0; i < 60; ++i) UpdateObjectEmitter(h);
    EXPECT_EQ(IsObjectEmitterAlive(h), 0);
}

TEST_F(ObjectEmitters, MovingCarriesParticlesOnlyForCarryingPresets) {
    const float there[3] = {kAt[0] + 500.0f, kAt[1], kAt[2]};
    for (int preset : {3, 5}) {  // 5 carries its particles
        const int16_t h = CreateObjectEmitter(preset, kAt, kUp, 95, -1, -1, 1.0f, 1);
        AdvanceObjectEmitter(h, 0.5f);
        const Emitter* e = EmitterOf(h);
        ASSERT_GT(e->particleCount, 0) << preset;
        // No update runs between this reading and the second one, so any change in the particle's
        // position comes from the move alone.
        const float before = e->particles->position[0];
        MoveObjectEmitter(h, there);
        float at[3];
        GetObjectEmitterPos(h, at);
        EXPECT_EQ(at[0], there[0]) << preset;
        EXPECT_FLOAT_EQ(e->particles->position[0], preset == 5 ? before + 500.0f : before) << preset;
    }
}

TEST_F(ObjectEmitters, ShutDownFreesTheRecordsAndKeepsTheStates) {
    const int16_t h = CreateObjectEmitter(3, kAt, kUp, 95, -1, -1, 1.0f, 1);
    FreeObjectEmitters();
    EXPECT_EQ(gObjectEmitters[h].emitter, nullptr);
    EXPECT_EQ(gObjectEmitters[h].particleArray, nullptr);
    // The in-use mark outlives the record, so code that finds a slot in use must still check its
    // emitter for null, as the update below has to. TearDown then frees the table a second time.
    EXPECT_EQ(gObjectEmitters[h].state, OBJEMIT_INUSE);
    UpdateObjectEmitter(h);  // nothing to run
}

// World objects with emitters over flat terrain.
constexpr float kBlock = 131072.0f;
// The middle of block (8, 11), 65536 units from its edges, so the prop placed 2000 units away
// stays in the same block.
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};

class ObjectEmitterOwners : public ::testing::Test {
protected:
    void SetUp() override {
        particletest::OpenParticles();
        InitSPELL_PROPEFX();
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
    }
    void TearDown() override {
        // Objects go before the emitter table, because they hold handles into it.
        FreeTerrObjects();
        Terrain_Free();
        FreeObjectEmitters();
    }
};

TEST_F(ObjectEmitterOwners, AnItemsEmitterFollowsItsFallAndGoesWithIt) {
    // The result is the item's index in gTerrObj, negative on failure.
    const int n = DropItemAt(29, kViewer, 1, nullptr);
    ASSERT_GE(n, 0);
    GOBJ* o = gTerrObj[n];
    StartObjectEmitter(n, 40, 107, 0);
    const int16_t h = o->emitter;
    ASSERT_GE(h, 0);
    // A second start for the same object must leave the first emitter in place and take no new
    // slot.
    StartObjectEmitter(n, 40, 107, 0);
    EXPECT_EQ(particletest::ObjectEmittersInUse(), 1) << "one emitter per object";
    float at[3];
    GetObjectEmitterPos(h, at);
    EXPECT_EQ(at[1], o->base[1] + 64.0f);
    gFrameMs = 50;
    gFrameSec = 0.05f;
    // 200 frames of 50 ms give the item 10 s to reach the flat ground at height 0.
    for (int frame = 0; frame < 200; ++frame) UpdateFallingItems();
    ASSERT_NEAR(o->base[1], 0.0f, 2.0f);
    GetObjectEmitterPos(h, at);
    EXPECT_FLOAT_EQ(at[1], o->base[1] + 64.0f) << "the emitter came down with the item";
    EXPECT_EQ(at[0], o->base[0]);
    DestroyTerrObject(n);
    EXPECT_EQ(particletest::ObjectEmittersInUse(), 0);
    // h was copied from the object earlier, so this check does not read o after its destruction.
    EXPECT_EQ(EmitterOf(h), nullptr);
}

TEST_F(ObjectEmitterOwners, APropsRecordStartsItsEmitterInItsSteadyState) {
    // Prop record 1 is the demo crate with emitter row 6 (a torch fire); record 2 the same,
    // hidden.
    std::vector<kit::KitPropRecord> records(2);
    records[0] = {"TORCHCRATE", 2, 0, 2, 0, 100, 50, 0, 0, 0, 0, 6};
    records[1] = records[0];
    records[1].flags = PROPREC_HIDDEN;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4PROP.DAT", kit::PropFileBytes(records), &error)) << error;
    const float angles[3] = {0, 0, 0};
    const float at[3] = {kViewer[0] + 2000.0f, 0.0f, kViewer[2]};
    // Record numbers count from 1: record 1 is records[0]. The indexes 10 and 11 are the props'
    // places in gTerrObj.
    ASSERT_EQ(LoadPropObject(10, 1, at, angles, 0), 0);
    ASSERT_EQ(LoadPropObject(11, 2, at, angles, 0), 0);
    const GOBJ* shown = gTerrObj[10];
    const Emitter* e = EmitterOf(shown->emitter);
    ASSERT_NE(e, nullptr);
    // The record names only row 6; the preset and the textures come from that row of
    // gPropEmitterDefs.
    EXPECT_EQ(e->preset, gPropEmitterDefs[6].preset);
    EXPECT_EQ(e->textures[0], gPropEmitterDefs[6].textures[0]);
    EXPECT_EQ(e->textures[1], gPropEmitterDefs[6].textures[1]);
    EXPECT_EQ(e->position[1], at[1]) << "a model without an emitter bone: at the base point";
    EXPECT_GT(e->particleCount, 10) << "run three seconds ahead";
    EXPECT_EQ(IsObjectEmitterVisible(shown->emitter), 1);
    EXPECT_EQ(IsObjectEmitterVisible(gTerrObj[11]->emitter), 0) << "the hidden record";
    const int16_t h = shown->emitter;
    DestroyTerrObject(10);
    EXPECT_EQ(EmitterOf(h), nullptr) << "freed with its prop";
}

}  // namespace
