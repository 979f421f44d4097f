// Bodies in the demo building for the motion, sweep, push and pick tests: creatures with
// their rows, props with box models (a crate 400 wide and 400 high, standing on its base),
// world items, all on the object grid and in the leaf lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/render/model_coll_fixture.h"
#include "tests/world/bsp_fixture.h"

namespace motiontest {

using vxtest::WorldPoint;

constexpr int kCrateModel = 172 + 500;
constexpr float kCrateHalf = 200.0f;  // half width and half height of the crate's box
constexpr float kBodyRadius = 128.0f;
constexpr float kBodyHalfHeight = 384.0f;

class Motion : public ::testing::Test {
public:
    void SetUp() override {
        OLISTCLEAR();
        colltest::OpenModels();
        vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gSpokeNumber = 4;
        gSpokeHasTerrain = 0;
        gFrameSec = 0.05f;
        gFrameMs = 50;
        gFirstTerrObject = 0;
        gTerrObjCount = 0;
        const kit::GlbScene crate = colltest::PropScene(
            "MOTIONCRATE", {colltest::BoxMesh("CRATE", -kCrateHalf, kCrateHalf, 0, 2 * kCrateHalf, -kCrateHalf, kCrateHalf)});
        // Loads the model kind; each crate takes an instance of its own.
        FreeZEMModelInstance(colltest::LoadScene(kCrateModel, "MOTIONCRATE", crate));
    }
    void TearDown() override {
        for (GOBJ* o : objects) {
            OLIST_Unlink(o);
            GOBJ_Free(o);
        }
        for (int row = 0; row < MAX_MONSTER; ++row) Monster[row].obj = nullptr;
        for (GOBJ*& o : gTerrObj) o = nullptr;
        vxtest::UnloadDemoSpoke();
    }

    WorldPoint At(float x, float y, float z) const { return vxtest::AtLocal(map, x, y, z); }
    float FloorY() const { return At(0, 0, 0).v[1]; }
    // Where a body rests on the floor at local height y: the world's moves keep the point
    // 4 local units (and a margin) above it.
    static constexpr float kRestAbove = 4 * 16 + 0.5f;
    WorldPoint Rest(float x, float y, float z) const {
        WorldPoint p = At(x, y, z);
        p.v[1] += kRestAbove;
        return p;
    }

    GOBJ* Track(GOBJ* o) {
        objects.push_back(o);
        return o;
    }
    void Place(GOBJ* o, const float* at) {
        std::memcpy(o->base, at, sizeof o->base);
        ADDOLIST(o, o->base);
        GOBJ_SetPosition(o, o->base);
        RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    }
    GOBJ* WorldObject(int index, int32_t tag, int record, const float* at) {
        GOBJ* o = Track(GOBJ_New());
        o->tag = tag + index;
        gTerrObj[index] = o;
        gTerrObjRecNo[index] = record;
        gTerrObjCount = std::max(gTerrObjCount, index + 1);
        Place(o, at);
        return o;
    }
    // A crate prop of prop record `record` at world object index `index`.
    GOBJ* Crate(int index, int record, const float* at) {
        GOBJ* o = Track(GOBJ_New());
        o->tag = OBJTAG_PROP + index;
        o->kindCode = 2;
        o->radius = kCrateHalf / 0.70710677f;
        o->halfHeight = kCrateHalf;
        GOBJ_CalcBoundRadius(o);
        o->model = LoadGrannyModel(kCrateModel, o->tag, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
        gTerrObj[index] = o;
        gTerrObjRecNo[index] = record;
        gTerrObjCount = std::max(gTerrObjCount, index + 1);
        Place(o, at);
        return o;
    }
    GOBJ* Item(int index, const float* at) {
        GOBJ* o = WorldObject(index, OBJTAG_ITEM, 1, at);
        o->radius = 64;
        o->halfHeight = 32;
        GOBJ_SetPosition(o, o->base);
        return o;
    }
    GOBJ* Creature(int row, const float* at) {
        MonsterData& m = Monster[row];
        m = MonsterData{};
        m.inUse = 1;
        m.riddenMount = -1;
        m.mountIndex = -1;
        m.height = 2 * kBodyHalfHeight;
        GOBJ* o = Track(GOBJ_New());
        o->tag = OBJTAG_MONSTER + row;
        o->kindCode = 1;
        o->radius = kBodyRadius;
        o->halfHeight = kBodyHalfHeight;
        GOBJ_CalcBoundRadius(o);
        o->motionState = MOTION_GROUND;
        m.obj = o;
        std::memcpy(m.position, at, sizeof m.position);
        std::memcpy(o->base, at, sizeof o->base);
        ADDOLIST(o, o->base);
        GOBJ_SetPosition(o, o->base);
        return o;
    }
    // One creature move towards `to` (world), as the creature movers make it.
    MoveRequest Walk(int row, const float* to, float step = 768.0f) {
        MoveRequest r{};
        std::memcpy(r.start, Monster[row].position, sizeof r.start);
        std::memcpy(Monster[row].position, to, sizeof r.start);
        r.object = Monster[row].obj;
        r.stepHeight = step;
        r.flags = MOVEREQ_BOX;
        MoveObject(&r);
        return r;
    }

    BSPMap* map = nullptr;
    std::vector<GOBJ*> objects;
};

}  // namespace motiontest
