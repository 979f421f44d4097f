// The emitter preset table: the rules every preset keeps, and each preset's emitter spawning
// and ending within its lifetime with every particle back in the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "objects/particles.h"
#include "tests/objects/particle_fixture.h"

namespace {

// Effect texture ids that name a file.
bool TextureHasFile(int id) { return (id >= 1 && id <= 24) || id == 30 || id == 31 || (id >= 91 && id <= 141); }

// Seconds from creation until an emitter of `preset` and its children have surely ended.
float Lifetime(int preset) {
    // The recursion ends at a preset without a child. The table test pins the links (8 and 10 to
    // 1, 9 to 11, 27 to 26), and none of those children has a child of its own.
    const EmitterPreset& p = gEmitterPresets[preset];
    const float life = p.phaseDuration[0] + p.phaseDuration[1] + p.phaseDuration[2];
    // A particle born at the very end of emitTime still lives through all three phases, and a
    // child started as late as that needs its own full lifetime on top.
    return p.emitTime + life + (p.childPreset >= 0 ? Lifetime(p.childPreset) : 0.0f);
}

bool Is(const float* v, float x, float y, float z) { return v[0] == x && v[1] == y && v[2] == z; }

TEST(EmitterPresets, EveryPresetKeepsTheTableRules) {
    InitEmitterPresets();
    const std::set<int> orbit = {5, 6, 7, 82, 84, 86};
    for (int i = 0; i < kEmitterPresets; ++i) {
        SCOPED_TRACE("preset " + std::to_string(i));
        const EmitterPreset& p = gEmitterPresets[i];
        EXPECT_EQ(p.preset, i);
        EXPECT_GE(p.textureCount, 1);
        for (int t = 0; t < kEmitterTextures; ++t) {
            // Used texture slots come first and must name a file; the slots after textureCount
            // must hold -1.
            if (t < p.textureCount)
                EXPECT_TRUE(TextureHasFile(p.textures[t])) << p.textures[t];
            else
                EXPECT_EQ(p.textures[t], -1);
        }
        EXPECT_GE(p.blend, 0);
        EXPECT_LE(p.blend, 2);
        const int child = i == 8 || i == 10 ? 1 : i == 9 ? 11 : i == 27 ? 26 : -1;
        EXPECT_EQ(p.childPreset, child);
        EXPECT_EQ((p.flags & EMITF_RING) != 0, i == 14);
        EXPECT_EQ((p.flags & EMITF_SORTED) != 0, i == 84 || i == 86);
        EXPECT_EQ((p.flags & (EMITF_ORBIT_RINGS | EMITF_ORBIT_SHELL)) != 0, orbit.count(i) == 1);
        EXPECT_FALSE(p.flags & EMITF_ALPHA35);
        // Only two presets may exceed 256 particles; their exact limits, 3072 and 320, are checked
        // after the loop.
        EXPECT_EQ(p.maxParticles > 256, i == 72 || i == 86);
        EXPECT_GT(p.maxParticles, 0);
        EXPECT_GT(p.interval, 0.0f);
        if (orbit.count(i))
            EXPECT_GT(p.direction[0], 0.0f) << "horizontal or oblique";
        else if (i == 11 || i == 69)
            EXPECT_TRUE(Is(p.direction, 0.45f, 0.25f, 0.5f));
        else if (i == 30)
            EXPECT_TRUE(Is(p.direction, 1, 1, 1));
        else if (i == 37)
            EXPECT_TRUE(Is(p.direction, 0, -1, 0));
        else if (i == 71)
            EXPECT_TRUE(Is(p.direction, 0, 0, 0));
        else
            EXPECT_TRUE(Is(p.direction, 0, 1, 0));
    }
    EXPECT_EQ(gEmitterPresets[72].maxParticles, 3072);
    EXPECT_EQ(gEmitterPresets[86].maxParticles, 320);
}

TEST(EmitterPresets, EachSpawnsAndEndsWithinItsLifetime) {
    const float at[3] = {1000.0f, 200.0f, 1000.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    constexpr float kFrame = 1.0f / 30.0f;
    particletest::OpenParticlesWithTextures();
    for (int i = 0; i < kEmitterPresets; ++i) {
        SCOPED_TRACE("preset " + std::to_string(i));
        // Reopening for each preset keeps leftovers of one from changing the particle count of the
        // next.
        particletest::OpenParticles();  // a fresh pool; the textures stay loaded
        const int32_t id = CreateEmitter(i, at, up, -1, -1, -1, 1.0f, 0);
        ASSERT_NE(id, 0);
        // Half a second of slack is added before rounding up to whole frames: a lifetime of 2 s
        // gives 75 frames at 30 a second.
        const int frames = static_cast<int>(std::ceil((Lifetime(i) + 0.5f) / kFrame));
        int most = 0;
        bool running = true;
        for (int f = 0; f < frames && running; ++f) {
            particletest::RunFrames(1, kFrame);
            // The lookup gives null once this emitter has ended, while a child it started may
            // still be running.
            if (const Emitter* e = FindEmitter(id)) {
                most = std::max(most, e->particleCount);
                ASSERT_LE(e->particleCount, e->maxParticles);
            }
            running = false;
            // All emitters are scanned, not just the created one, so the loop also waits for
            // children.
            for (const Emitter& e : gEmitters) running = running || (e.flags & EMITF_INUSE);
        }
        EXPECT_GT(most, 0) << "it spawned";
        EXPECT_FALSE(running) << "ended within " << frames << " frames";
        int free = 0;
        // The free list is walked to its end; a particle that was not given back makes the count
        // fall short.
        for (const Particle* p = gParticleFreeList; p; p = p->next) ++free;
        EXPECT_EQ(free, MAX_PARTICLES) << "every particle back in the pool";
    }
}

}  // namespace
