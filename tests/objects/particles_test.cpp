// The shared particle pool and emitters: pool order and limits, creation, steering, phases,
// spawning bursts and the draw-order table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/particles_local.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/objects/particle_fixture.h"
#include "tests/support/game_run.h"
#include "tests/world/terrain_fixture.h"
#include "world/terrain_map.h"

namespace {

// Checks the particle system by creating emitters from presets, running frames of a chosen length
// and looking at what the emitters, their particle lists and the free list hold afterwards.
// Particles move between one shared free list and the emitters' own lists, so many tests end by
// comparing the free records with the size of the pool. Some rules, such as the phase values and
// the sort, are called directly on emitters and particles made by hand. The surface tests add flat
// terrain for particles to hit, and the drawing tests count what reaches the recording card.
const float kOrigin[3] = {1000.0f, 500.0f, 2000.0f};
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// Walks the free list; compared with MAX_PARTICLES it shows whether every record has come back to
// the pool.
int PoolFree() {
    int n = 0;
    for (const Particle* p = gParticleFreeList; p; p = p->next) ++n;
    return n;
}

// The log may already hold the same line from before, so callers take a count first and check how
// much it grows.
int LogCount(const std::string& text) {
    int n = 0;
    for (const std::string& line : vxtest::ReadLines("debug.log"))
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// A bare emitter of the shared table holding particles at the given distances from the origin
// along x, in list order.
Emitter* EmitterWithParticles(const std::vector<float>& distances) {
    // New particles go in at the head, so the distances are taken back to front: for 10, 30 the 30
    // goes in first and the 10 ends up in front of it.
    Emitter* e = AllocEmitter();
    for (auto it = distances.rbegin(); it != distances.rend(); ++it) {
        Particle* p = AllocParticle();
        p->position[0] = *it;
        p->next = e->particles;
        if (e->particles) e->particles->prev = p;
        e->particles = p;
        ++e->particleCount;
    }
    return e;
}

// Every test gets an empty pool, ids from 1 and the same random seed, so spawns repeat from run to
// run; the recording card keeps the draw calls for the tests that count them.
class Particles : public ::testing::Test {
protected:
    void SetUp() override { particletest::OpenParticlesWithTextures(); }
};

TEST_F(Particles, PoolIsChainedFromItsLastRecordDown) {
    ASSERT_EQ(gParticleFreeList, &gParticlePool[MAX_PARTICLES - 1]);
    int i = MAX_PARTICLES - 1;
    for (const Particle* p = gParticleFreeList; p; p = p->next, --i) {
        ASSERT_EQ(p, &gParticlePool[i]);
        EXPECT_EQ(p->prev, i + 1 < MAX_PARTICLES ? &gParticlePool[i + 1] : nullptr);
    }
    EXPECT_EQ(i, -1) << "the first record ends the list";
    // Records leave from the head and come back to it.
    Emitter* e = AllocEmitter();
    Particle* first = AllocParticle();
    EXPECT_EQ(first, &gParticlePool[MAX_PARTICLES - 1]);
    // AllocParticle takes the record off the free list without giving it to an emitter. It is
    // linked and counted by hand here because FreeParticle takes it out of the emitter's list
    // again.
    first->next = e->particles;
    e->particles = first;
    e->particleCount = 1;
    FreeParticle(e, first);
    EXPECT_EQ(gParticleFreeList, first);
    EXPECT_EQ(e->particles, nullptr);
    EXPECT_EQ(PoolFree(), MAX_PARTICLES);
}

TEST_F(Particles, CreationRefusesUnknownPresetsAndAFullTable) {
    for (int preset : {-1, kEmitterPresets, 1000})
        EXPECT_EQ(CreateEmitter(preset, kOrigin, kUp, -1, -1, -1, 1.0f, 0), 0) << preset;
    int32_t last = 0;
    for (int i = 0; i < MAX_EMITTERS; ++i) {
        const int32_t id = CreateEmitter(0, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
        ASSERT_EQ(id, last + 1) << "ids are handed out in turn";
        last = id;
    }
    EXPECT_EQ(CreateEmitter(0, kOrigin, kUp, -1, -1, -1, 1.0f, 0), 0) << "all 128 in use";
    EXPECT_EQ(FindEmitter(0), nullptr);
    EXPECT_EQ(IsEmitterActive(last), 1);
}

// 0 is what a refused creation answers, so the counter goes from the highest id straight back to
// 1.
TEST_F(Particles, IdsWrapToOneAndNeverGiveZero) {
    gNextEmitterId = kMaxEmitterId;
    EXPECT_EQ(CreateEmitter(1, kOrigin, kUp, -1, -1, -1, 1.0f, 0), kMaxEmitterId);
    EXPECT_EQ(gNextEmitterId, 1);
    EXPECT_EQ(CreateEmitter(1, kOrigin, kUp, -1, -1, -1, 1.0f, 0), 1);
}

TEST_F(Particles, CreationScalesTruncatesAndFillsTextures) {
    // tex is what the caller passes and want what the emitter ends up with. Preset 0 given 108,
    // -1, 120 keeps 108 alone: its own second slot is empty too, so the list ends there and 120 is
    // lost.
    struct Case {
        int preset;
        float scale;
        int tex[3];
        int32_t want[3];
        int count;
        int32_t speedRange, jitter, sizeBase;
    };
    const Case cases[] = {
        // Preset 14 at half scale: the spin range of 1 truncates to 0.
        {14, 0.5f, {-1, -1, -1}, {95, -1, -1}, 1, 0, 128, 20},
        {3, 1.0f, {-1, 110, -1}, {95, 110, 107}, 3, 500, 0, 100},
        {3, 2.0f, {-1, -1, -1}, {95, 95, 107}, 3, 1000, 0, 200},
        // A caller's -1 takes the preset's slot, and the first -1 stored ends the list.
        {0, 1.0f, {108, -1, 120}, {108, -1, -1}, 1, 512, 0, 512},
        {25, 0.3f, {-1, -1, 131}, {109, 124, 131}, 3, 19, 96, 16},
    };
    for (const Case& c : cases) {
        const Emitter* e = FindEmitter(CreateEmitter(c.preset, kOrigin, kUp, c.tex[0], c.tex[1], c.tex[2], c.scale, 0));
        ASSERT_NE(e, nullptr) << c.preset;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(e->textures[i], c.want[i]) << c.preset << " slot " << i;
        EXPECT_EQ(e->textureCount, c.count) << c.preset;
        EXPECT_EQ(e->speedRange, c.speedRange) << c.preset;
        EXPECT_EQ(e->jitterRadius, c.jitter) << c.preset;
        EXPECT_EQ(e->sizeBase, c.sizeBase) << c.preset;
        EXPECT_FLOAT_EQ(e->gravity, gEmitterPresets[c.preset].gravity * c.scale);
        EXPECT_EQ(e->flags, gEmitterPresets[c.preset].flags | EMITF_INUSE);
        EXPECT_GE(e->emitAccum, 0.0f);
        EXPECT_LT(e->emitAccum, e->interval) << "the first spawn waits for a random part of one interval";
    }
}

TEST_F(Particles, OnlyRingPresetsTakeTheCallersDirection) {
    const float sideways[3] = {0.0f, 0.0f, 5.0f}, zero[3] = {0.0f, 0.0f, 0.0f};
    const Emitter* ring = FindEmitter(CreateEmitter(14, kOrigin, sideways, -1, -1, -1, 1.0f, 0));
    EXPECT_FLOAT_EQ(ring->direction[2], 1.0f) << "normalised";
    // Normalising a zero vector must not divide by its length, which would fill the direction with
    // NaN.
    const Emitter* still = FindEmitter(CreateEmitter(14, kOrigin, zero, -1, -1, -1, 1.0f, 0));
    EXPECT_EQ(Vec3_Length(still->direction), 0.0f) << "a zero direction stays zero";
    const Emitter* plain = FindEmitter(CreateEmitter(3, kOrigin, sideways, -1, -1, -1, 1.0f, 0));
    EXPECT_FLOAT_EQ(plain->direction[1], 1.0f) << "the preset's own direction";
    // The caller's direction has no x or y part, so a unit vector whose x is above its y has to
    // come from the preset.
    const Emitter* oblique = FindEmitter(CreateEmitter(5, kOrigin, sideways, -1, -1, -1, 1.0f, 0));
    EXPECT_NEAR(Vec3_Length(oblique->direction), 1.0f, 1e-5f);
    EXPECT_GT(oblique->direction[0], oblique->direction[1]);
}

TEST_F(Particles, SteeringOperations) {
    const int32_t id = CreateEmitter(3, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    Emitter* e = FindEmitter(id);
    particletest::RunFrames(10, 0.05f);
    ASSERT_GT(e->particleCount, 0);
    // No frame runs between this and the moves below, so the particle's x changes only if
    // SetEmitterById shifts it.
    const float before = e->particles->position[0];
    const float there[3] = {kOrigin[0] + 100.0f, kOrigin[1], kOrigin[2]};

    SetEmitterById(id, EMITOP_MOVE, there, there);
    EXPECT_EQ(e->position[0], there[0]);
    EXPECT_EQ(e->prevPosition[0], kOrigin[0]);
    EXPECT_EQ(e->particles->position[0], before) << "without the carry flag particles stay";

    e->flags |= EMITF_CARRY;
    // The move goes from 100 beyond the origin back to it, so carried particles shift by -100.
    SetEmitterById(id, EMITOP_MOVE, kOrigin, kOrigin);
    EXPECT_FLOAT_EQ(e->particles->position[0], before - 100.0f) << "carried particles move with it";

    e->flags |= EMITF_LOCKED;
    SetEmitterById(id, EMITOP_MOVE, there, there);
    EXPECT_EQ(e->position[0], kOrigin[0]) << "locked";

    SetEmitterById(id, EMITOP_PAUSE, nullptr, nullptr);
    EXPECT_TRUE(e->flags & EMITF_PAUSED);
    SetEmitterById(id, EMITOP_RESUME, nullptr, nullptr);
    EXPECT_FALSE(e->flags & EMITF_PAUSED);

    // Stop ignores every other bit; the emitter lingers until its particles are gone.
    SetEmitterById(id, EMITOP_STOP | EMITOP_PAUSE, nullptr, nullptr);
    EXPECT_EQ(e->emitTime, 0.0f);
    EXPECT_FALSE(e->flags & EMITF_PAUSED);
    // Stopping takes away the emission time, not the particles: the id stays active until the last
    // of them has died, and 100 frames of 0.05 s are enough for that.
    EXPECT_EQ(IsEmitterActive(id), 1);
    particletest::RunFrames(100, 0.05f);
    EXPECT_EQ(IsEmitterActive(id), 0);
    EXPECT_EQ(PoolFree(), MAX_PARTICLES);
    SetEmitterById(id, EMITOP_MOVE, there, there);  // a stale id does nothing
    SetEmitter(nullptr, EMITOP_MOVE, there, there);
}

// phaseTime is the time left in the phase. Alpha is 127 halfway through phase 0, full in phase 1
// and falls in phase 2: 0.5 s left of 2 gives 255 x 0.25, cut to 63. The alpha flags scale this,
// and 20 percent wins over 50 when both are set: 255 x 0.2 = 51. With the size and speed flags a
// phase value of 0.5 multiplies by 0.75, giving 75 and 30. Size taken from the phase is 60 x 0.5 +
// 8 = 38.
TEST_F(Particles, PhaseValueDrivesAlphaSizeAndSpeed) {
    struct Case {
        uint32_t flags;
        int phase;
        float phaseTime;
        int alpha;
        float size, speed;
    };
    // Durations 0.5, 1, 2; size 100 and speed 40 before the rule; sizeBase 60, sizeRange 8.
    const Case cases[] = {
        {0, 0, 0.25f, 127, 100, 40},
        {0, 1, 0.5f, 255, 100, 40},
        {0, 2, 0.5f, 63, 100, 40},
        {0, 3, 0.0f, 0, 100, 40},
        {EMITF_ALPHA20 | EMITF_ALPHA50, 1, 0.5f, 51, 100, 40},
        {EMITF_ALPHA35, 1, 0.5f, 89, 100, 40},
        {EMITF_ALPHA50, 2, 1.0f, 63, 100, 40},
        {EMITF_SIZE_PHASE | EMITF_SPEED_PHASE, 0, 0.25f, 127, 75, 30},
        {EMITF_SIZE_FROM_PHASE, 2, 1.0f, 127, 38, 40},
        {EMITF_SIZE_FROM_PHASE | EMITF_SIZE_PHASE, 1, 0.5f, 255, 68, 40},
    };
    Emitter e{};
    e.phaseDuration[0] = 0.5f;
    e.phaseDuration[1] = 1.0f;
    e.phaseDuration[2] = 2.0f;
    e.sizeBase = 60;
    e.sizeRange = 8;
    for (const Case& c : cases) {
        e.flags = c.flags;
        // Size and speed are changed in place, so each case needs a fresh particle.
        Particle p{};
        p.phase = c.phase;
        p.phaseTime = c.phaseTime;
        p.size = 100.0f;
        p.speed = 40.0f;
        UpdateParticlePhase(&e, &p);
        EXPECT_EQ(p.alpha, c.alpha) << std::hex << c.flags << " phase " << c.phase;
        EXPECT_FLOAT_EQ(p.size, c.size) << std::hex << c.flags << " phase " << c.phase;
        EXPECT_FLOAT_EQ(p.speed, c.speed) << std::hex << c.flags << " phase " << c.phase;
    }
}

TEST_F(Particles, TexturePhaseSelectsAnEmptySlotThatFallsBackToSlotZero) {
    Emitter e{};
    e.flags = EMITF_TEX_PHASE;
    e.phaseDuration[0] = e.phaseDuration[1] = e.phaseDuration[2] = 1.0f;
    // The list ends after one texture, so phases 1 and 2 both select slot 1, which is empty.
    // UpdateParticlePhase leaves it so; putting the index back is left to the emitter's frame
    // update.
    const int32_t one[3] = {109, -1, -1};
    SetEmitterTextures(&e, one);
    Particle p{};
    for (int phase : {0, 1, 2}) {
        p.phase = phase;
        UpdateParticlePhase(&e, &p);
        EXPECT_EQ(p.texIndex, phase == 0 ? 0 : 1) << phase;
    }
    // One frame of a whole emitter: the particle on the empty slot is put back on slot 0.
    const int32_t id = CreateEmitter(40, kOrigin, kUp, 109, -1, -1, 1.0f, EMITF_TEX_PHASE);
    particletest::RunFrames(30, 0.05f);
    for (const Particle* q = FindEmitter(id)->particles; q; q = q->next)
        EXPECT_EQ(q->texIndex, 0) << "phase " << q->phase;
}

TEST_F(Particles, AFullEmitterSavesItsTimeForAStaggeredBurst) {
    // Preset 16: a spawn every 0.01 s, a life of 1.25 s, held here at two particles.
    const int32_t id = CreateEmitter(16, kOrigin, kUp, -1, -1, -1, 1.0f, EMITF_NO_COUNTDOWN);
    Emitter* e = FindEmitter(id);
    // 0.05 s is time enough for about five spawns at 0.01 s, but the limit leaves two.
    particletest::RunFrames(1, 0.05f);
    ASSERT_EQ(e->particleCount, 2);
    EXPECT_NEAR(e->particles->age - e->particles->next->age, e->interval, 1e-6f) << "ages staggered by the interval";
    // These 3 s outlast the particles' life, so both are replaced while the count stays at the
    // limit and unspent time piles up.
    particletest::RunFrames(30, 0.1f);
    EXPECT_EQ(e->particleCount, 2);
    EXPECT_GT(e->emitAccum, 2.5f) << "time saved while full";
    // Room appears: the saved time becomes a burst; those older than a whole life die at birth.
    e->maxParticles = 500;
    particletest::RunFrames(1, 0.001f);
    // Over 2.5 s saved means more than 250 births, within the limit of 500, but only those younger
    // than 1.25 s survive: 1.25 / 0.01 = 125, plus the two already there.
    EXPECT_NEAR(e->particleCount, 2 + 125, 2);
    EXPECT_LT(e->emitAccum, e->interval) << "the whole saved time was spent";
    float oldest = 0.0f;
    for (const Particle* p = e->particles; p; p = p->next) oldest = std::max(oldest, p->age);
    EXPECT_GT(oldest, 1.2f);
    EXPECT_LT(oldest, 1.25f + 0.002f);
    EXPECT_EQ(PoolFree(), MAX_PARTICLES - e->particleCount);
}

TEST_F(Particles, AnEmptyPoolSkipsSpawnsUntilRecordsComeBack) {
    // Preset 72 holds up to 3072 particles: two of them want more than the pool.
    const int32_t a = CreateEmitter(72, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    const int32_t b = CreateEmitter(72, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    particletest::RunFrames(400, 0.05f);
    EXPECT_EQ(gParticleFreeList, nullptr);
    EXPECT_EQ(FindEmitter(a)->particleCount + FindEmitter(b)->particleCount, MAX_PARTICLES);
    // The first ends: its records go back and the second spends the time it saved.
    const int before = FindEmitter(b)->particleCount;
    // ClearEmitter gives back all of the first emitter's records at once. More than 100 new
    // particles in one frame shows that the second emitter kept its unspent time while the pool
    // was empty.
    ClearEmitter(FindEmitter(a));
    particletest::RunFrames(1, 0.05f);
    EXPECT_GT(FindEmitter(b)->particleCount, before + 100);
}

TEST_F(Particles, ChildrenStartWhereParticlesDie) {
    // Preset 10 starts preset 1 where each of its particles dies.
    const int32_t id = CreateEmitter(10, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    int mostChildren = 0;
    for (int frame = 0; frame < 400; ++frame) {
        particletest::RunFrames(1, 0.05f);
        int children = 0;
        // The in-use flag is tested as well because a freed slot may still carry the preset number
        // of its last emitter.
        for (const Emitter& e : gEmitters) children += (e.flags & EMITF_INUSE) && e.preset == 1;
        mostChildren = std::max(mostChildren, children);
    }
    EXPECT_EQ(IsEmitterActive(id), 0);
    EXPECT_GT(mostChildren, 1);
    // Children draw on the same pool, so a full free list means that their particles are gone as
    // well.
    EXPECT_EQ(PoolFree(), MAX_PARTICLES);
    for (const Emitter& e : gEmitters) EXPECT_FALSE(e.flags & EMITF_INUSE);
}

TEST_F(Particles, OrbitAnglesStayInOneTurnForEitherSpin) {
    for (int32_t speed : {700, -700}) {
        particletest::OpenParticles();
        Emitter* e = FindEmitter(CreateEmitter(5, kOrigin, kUp, -1, -1, -1, 1.0f, 0));
        e->speedBase = speed;
        e->speedRange = 0;
        for (int frame = 0; frame < 60; ++frame) {
            particletest::RunFrames(1, 0.07f);
            for (const Particle* p = e->particles; p; p = p->next) {
                // For this preset direction[2] holds an angle, 1024 to the turn. A plain remainder
                // would come out negative for a negative spin, hence the lower bound.
                ASSERT_GE(p->direction[2], 0.0f) << speed;
                ASSERT_LT(p->direction[2], 1024.0f) << speed;
            }
        }
    }
}

TEST_F(Particles, SortIsFarToNearKeepsTiesInListOrderAndStopsAt256) {
    Emitter* e = EmitterWithParticles({10, 30, 20, 30, 5});
    const float eye[3] = {0, 0, 0};
    SortEmitterParticles(e, eye);
    ASSERT_EQ(gParticleSortCount, 5);
    const Particle* second = e->particles->next;
    const Particle* fourth = second->next->next;
    const float want[5] = {30, 30, 20, 10, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gParticleSort[i].particle->position[0], want[i]) << i;
    EXPECT_EQ(gParticleSort[0].particle, second) << "equal distances keep list order";
    EXPECT_EQ(gParticleSort[1].particle, fourth);

    std::vector<float> many(300);
    for (int i = 0; i < 300; ++i) many[i] = static_cast<float>(i);
    Emitter* big = EmitterWithParticles(many);
    const int warned = LogCount("WARNING: EMITTER MAX_SORT_BITS EXCEEDED");
    SortEmitterParticles(big, eye);
    SortEmitterParticles(big, eye);
    // The table takes the first 256 particles in list order, so distances 256 to 299 are the ones
    // left out and the farthest entry is 255, not 299.
    EXPECT_EQ(gParticleSortCount, MAX_SORT_BITS) << "entries past the 256th are not stored";
    EXPECT_EQ(gParticleSort[0].particle->position[0], 255.0f);
    EXPECT_EQ(gParticleSort[MAX_SORT_BITS - 1].particle->position[0], 0.0f);
    EXPECT_EQ(LogCount("WARNING: EMITTER MAX_SORT_BITS EXCEEDED"), warned + 1) << "once per emitter";
}

TEST_F(Particles, InitParticlesDropsEveryEmitter) {
    const int32_t id = CreateEmitter(3, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    particletest::RunFrames(20, 0.05f);
    InitParticles();
    EXPECT_EQ(IsEmitterActive(id), 0);
    EXPECT_EQ(PoolFree(), MAX_PARTICLES);
    // Ids start from 1 again after a reset, so an id kept from before may name a new emitter.
    EXPECT_EQ(CreateEmitter(3, kOrigin, kUp, -1, -1, -1, 1.0f, 0), 1);
}

}  // namespace

namespace {

// Particles over flat ground at height 0.
class ParticleSurfaces : public ::testing::Test {
protected:
    // The half steps in the ground point put it in the middle of a block, 65536 units from each
    // edge.
    static constexpr float kBlock = 131072.0f;
    const float kGround[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
    // OpenParticles sets gWorldGrid to null, so the terrain has to be loaded after it.
    void SetUp() override {
        particletest::OpenParticlesWithTextures();
        gSpokeNumber = 0;
        vxtest::LoadTerrain(vxtest::FlatTerrain(), kGround);
        ASSERT_NE(gWorldGrid, nullptr);
    }
    void TearDown() override { Terrain_Free(); }

    // Seconds the particle has lived, from its phase clock.
    static float Lived(const Emitter* e, const Particle* p) {
        // phaseTime is what is left of the current phase. With durations of 0.5, 1 and 2, phase 1
        // and 0.4 left, the particle has lived 0.6 + 0.5 = 1.1 s.
        float t = e->phaseDuration[p->phase] - p->phaseTime;
        for (int k = 0; k < p->phase; ++k) t += e->phaseDuration[k];
        return t;
    }
};

TEST_F(ParticleSurfaces, BouncingParticlesStayAboveTheGroundAndStartTheirDropAgain) {
    const float at[3] = {kGround[0], 50.0f, kGround[2]};
    const int32_t id = CreateEmitter(4, at, kUp, -1, -1, -1, 1.0f, 0);
    int bounced = 0;
    for (int frame = 0; frame < 90; ++frame) {
        particletest::RunFrames(1, 1.0f / 30.0f);
        const Emitter* e = FindEmitter(id);
        for (const Particle* p = e->particles; p; p = p->next) {
            ASSERT_GE(p->position[1], -1.0f) << "frame " << frame;
            // This counts particles per frame rather than bounces; the 0.01 s keeps rounding
            // between the two clocks out.
            bounced += p->age < Lived(e, p) - 0.01f;  // a bounce sets the age back to 0
        }
    }
    EXPECT_GT(bounced, 0);
    // Without a world to trace against the same particles fall through.
    WorldGrid* world = gWorldGrid;
    // The grid is only hidden for these 30 frames and put back after them, so that TearDown runs
    // with the terrain as it was loaded.
    gWorldGrid = nullptr;
    particletest::RunFrames(30, 1.0f / 30.0f);
    gWorldGrid = world;
    float lowest = 0.0f;
    for (const Particle* p = FindEmitter(id)->particles; p; p = p->next) lowest = std::min(lowest, p->position[1]);
    EXPECT_LT(lowest, -100.0f);
}

TEST_F(ParticleSurfaces, StickingParticlesStartTheirChildAtTheHitFacingTheSurface) {
    // Preset 8 sticks where its particles land and starts preset 1 there.
    const float at[3] = {kGround[0], 20.0f, kGround[2]};
    CreateEmitter(8, at, kUp, -1, -1, -1, 1.0f, 0);
    int children = 0;
    // The loop ends with the first frame that shows a child, so the child is checked right where
    // it was started.
    for (int frame = 0; frame < 90 && children == 0; ++frame) {
        particletest::RunFrames(1, 1.0f / 30.0f);
        for (const Emitter& e : gEmitters) {
            if (!(e.flags & EMITF_INUSE) || e.preset != 1) continue;
            ++children;
            EXPECT_NEAR(e.position[1], 0.0f, 1.0f) << "on the ground";
            EXPECT_FLOAT_EQ(e.direction[1], 1.0f) << "facing the surface normal";
        }
    }
    EXPECT_GT(children, 0);
}

}  // namespace

namespace {

TEST_F(Particles, DrawingASortedEmitterPastTheTableWarnsOnceAndSetsTheCardsSwitches) {
    static CardView view;
    const float eye[3] = {kOrigin[0], kOrigin[1], kOrigin[2] - 20000.0f};
    Card_InitViewNoCanvas(&view, nullptr, eye, 640, 480, 0, 0);
    Card_ViewBuildMatrix(&view);
    // Preset 86 draws sorted and lit and holds up to 320 particles; spawning twice as often
    // as its own interval fills it. Preset 32 draws with multisampling off.
    const int32_t id = CreateEmitter(86, kOrigin, kUp, -1, -1, -1, 1.0f, 0);
    FindEmitter(id)->interval = 0.003f;
    CreateEmitter(32, kOrigin, kUp, -1, -1, -1, 1.0f, EMITF_NO_COUNTDOWN);
    particletest::RunFrames(60, 0.05f);
    ASSERT_GT(FindEmitter(id)->particleCount, MAX_SORT_BITS);
    const int warned = LogCount("WARNING: EMITTER MAX_SORT_BITS EXCEEDED");
    for (int frame = 0; frame < 3; ++frame) {
        Card_BeginFrame();
        // Cleared before each draw, so a 1 afterwards has to come from this call.
        gCardMultisampleHoldOff = 0;
        DrawEmitters(&view);
        EXPECT_EQ(gCardMultisampleHoldOff, 1) << "multisampling held off for the next frame";
        // The lit state is global to the card; left on, it would carry over to whatever is drawn
        // next.
        EXPECT_EQ(gCardAmbientLit, 0) << "lit sprites end with the emitter";
        Card_EndFrame();
    }
    EXPECT_EQ(gParticleSortCount, MAX_SORT_BITS);
    EXPECT_EQ(LogCount("WARNING: EMITTER MAX_SORT_BITS EXCEEDED"), warned + 1) << "once per emitter";
}

}  // namespace

namespace {

// Triangles of the recorded draws ("DrawPrimitiveUP <type> <count>").
int Triangles() {
    int n = 0;
    for (const std::string& l : plat::Gfx_RecordedCalls()) {
        int type = 0, count = 0;
        if (std::sscanf(l.c_str(), "DrawPrimitiveUP %d %d", &type, &count) == 2) n += count;
    }
    return n;
}

TEST_F(Particles, EachVisibleParticleIsOneQuadAndARingParticleARingOfThem) {
    static CardView view;
    const float eye[3] = {kOrigin[0], kOrigin[1], kOrigin[2] - 6000.0f};
    Card_InitViewNoCanvas(&view, nullptr, eye, 640, 480, 0, 0);
    Card_ViewBuildMatrix(&view);
    // The eye lies on the -z side of the emitters, so this turns the ring's face to it.
    const float facing[3] = {0.0f, 0.0f, -1.0f};
    Emitter* sprites = FindEmitter(CreateEmitter(40, kOrigin, kUp, -1, -1, -1, 1.0f, 0));
    Emitter* rings = FindEmitter(CreateEmitter(14, kOrigin, facing, -1, -1, -1, 1.0f, 0));
    particletest::RunFrames(20, 0.1f);
    int visible = 0;
    for (const Particle* p = sprites->particles; p; p = p->next) visible += p->alpha > 0;
    ASSERT_GT(visible, 0);
    ASSERT_GT(rings->particleCount, 0);
    Card_BeginFrame();
    // Cleared after Card_BeginFrame, so that calls recorded there do not enter the count.
    plat::Gfx_ClearRecordedCalls();
    DrawEmitter(&view, sprites);
    EXPECT_EQ(Triangles(), 2 * visible) << "faded-out particles are not drawn";
    plat::Gfx_ClearRecordedCalls();
    DrawEmitter(&view, rings);
    // Each ring is made of spread quads of two triangles, so a spread of 16 and three particles
    // would make 96. Ring particles are counted here whatever their alpha.
    EXPECT_EQ(Triangles(), 2 * rings->spread * rings->particleCount);
    // An emitter that has ended draws nothing.
    plat::Gfx_ClearRecordedCalls();
    ClearEmitter(sprites);
    // The pointer still names a slot of the emitter table after ClearEmitter, so it can be passed
    // on, and the draw must give nothing.
    DrawEmitter(&view, sprites);
    EXPECT_EQ(Triangles(), 0);
    Card_EndFrame();
}

}  // namespace
