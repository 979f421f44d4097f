// The monster AI in the demo building: creature bodies on the building's floor with a record
// each, a hero in party row 0, and frames of the AI update at a fixed frame time and seed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "characters/party_roster.h"
#include "creatures/monster_ai.h"
#include "creatures/monster_records.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"

namespace aitest {

using vxtest::AtLocal;
using vxtest::WorldPoint;

// Building-local boxes (x0, z0, x1, z1) a body's centre never enters.
constexpr float kPillar[4] = {300, -300, 380, -220};

class BuildingAI : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gSpokeNumber = 4;
        gSpokeHasTerrain = 0;
        gRandSeed = 12345;
        gFrameMs = 50;
        gFrameSec = 0.05f;
        gPartyCount = 0;
        for (TalkState& t : gPCTalkState) t.npc = -1;  // nobody talks: no creature pauses
    }
    void TearDown() override {
        vxtest::FreePathActors();
        vxtest::UnloadDemoSpoke();
        gPartyCount = 0;
    }

    // A creature in `row` on the floor at building-local (x, z): in use, alive, idle, walking
    // 30 (840 units a second), with its own record; its destination is where it stands.
    MonsterData& Creature(int row, float x, float z, uint32_t flags = 0) {
        const WorldPoint feet = AtLocal(map, x, 0, z);
        vxtest::PlaceCreature(row, feet.v);
        MonsterData& m = Monster[row];
        recs[row] = MonRec{};
        recs[row].data.walkSpeed = 30;
        recs[row].data.modelHeight = 1536;
        recs[row].sound = &sounds[row];
        m.rec = &recs[row];
        m.walkSpeed = 30;
        m.flags = flags;
        m.mountIndex = -1;
        m.riddenMount = -1;
        m.hitPoints = m.maxHitPoints = 50;
        m.height = 2 * m.obj->halfHeight;
        m.monsterNumber = 1;
        std::memcpy(m.destination, m.obj->centre, sizeof m.destination);
        std::memcpy(m.steerGoal, m.obj->centre, sizeof m.steerGoal);
        return m;
    }
    // A hero in party row `row` at building-local (x, z), a member of the party.
    MonsterData& Hero(int row, float x, float z) {
        MonsterData& m = Creature(row, x, z);
        m.rec = nullptr;
        gPartyList[gPartyCount++] = row;
        return m;
    }
    // The world point at a body's centre height over building-local (x, z).
    WorldPoint Centre(float x, float z) { return AtLocal(map, x, vxtest::kBodyHalfHeight / 16, z); }
    // Building-local x and z of a world point.
    void Local(const float* world, float* x, float* z) const {
        float l[3];
        BSP_WorldToLocal(map, world, l);
        *x = l[0];
        *z = l[2];
    }
    static float Flat(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

    // Runs AI frames of `row` until `done` holds or `frames` ran; the body's centres, start first.
    template <typename Done>
    std::vector<std::vector<float>> Run(int row, int frames, Done done) {
        std::vector<std::vector<float>> path;
        const GOBJ* o = Monster[row].obj;
        path.push_back({o->centre[0], o->centre[1], o->centre[2]});
        for (int f = 0; f < frames && !done(); ++f) {
            UpdateMonsterAI(row, 0);
            path.push_back({o->centre[0], o->centre[1], o->centre[2]});
        }
        return path;
    }

    BSPMap* map = nullptr;
    MonRec recs[MAX_MONSTER] = {};
    MonSndRec sounds[MAX_MONSTER] = {};
};

}  // namespace aitest
