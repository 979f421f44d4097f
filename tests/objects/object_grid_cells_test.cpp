// The boxes the object grid keeps beside its cells: a query near a box answers, in list
// order, exactly the objects whose kept box is not apart from it, while objects come, go,
// move and change their boxes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/random.h"

namespace {

constexpr float kCell = 8192.0f;

// The box an object is kept with: a prop's model box, else the body box around its centre.
void BoxOf(const GOBJ* o, float* out) {
    if (ObjTag_IsProp(o->tag)) {
        std::copy(o->box, o->box + 6, out);
        return;
    }
    const float r = 0.70710677f * o->radius, h = o->halfHeight;
    const float half[3] = {r, h, r};
    for (int i = 0; i < 3; ++i) {
        out[i] = o->centre[i] - half[i];
        out[i + 3] = o->centre[i] + half[i];
    }
}

// The cell's list in order, filtered by the box test against `near` (faces touching).
std::vector<GOBJ*> ExpectedNear(int cell, const float* near) {
    std::vector<GOBJ*> out;
    for (GOBJ* o = gOListHead[cell]; o; o = o->gridNext) {
        float b[6] = {};
        BoxOf(o, b);
        bool apart = false;
        for (int i = 0; i < 3; ++i) apart = apart || near[i] > b[i + 3] || near[i + 3] < b[i];
        if (!apart) out.push_back(o);
    }
    return out;
}

float Coordinate(int range) { return static_cast<float>(Rand_Below(range)) - 200.0f; }

class GridCells : public ::testing::Test {
protected:
    void SetUp() override { OLISTCLEAR(); }
    void TearDown() override {
        for (GOBJ* o : objects) GOBJ_Free(o);
        OLISTCLEAR();
    }
    // A prop (with a model box) or a body of radius and half height, at a random spot of
    // cells (0..1, 0..1) or just outside.
    GOBJ* Add(bool prop) {
        GOBJ* o = GOBJ_New();
        o->tag = (prop ? OBJTAG_PROP : OBJTAG_MONSTER) + static_cast<int>(objects.size());
        o->radius = static_cast<float>(50 + Rand_Below(500));
        o->halfHeight = static_cast<float>(50 + Rand_Below(500));
        Place(o);
        objects.push_back(o);
        return o;
    }
    void Place(GOBJ* o) {
        const float at[3] = {Coordinate(16000), Coordinate(3000), Coordinate(16000)};
        std::copy(at, at + 3, o->base);
        ADDOLIST(o, o->base);
        GOBJ_SetPosition(o, o->base);
        SetModelBox(o);
    }
    static void SetModelBox(GOBJ* o) {
        const float w = static_cast<float>(10 + Rand_Below(900));
        for (int i = 0; i < 3; ++i) {
            o->box[i] = o->centre[i] - w;
            o->box[i + 3] = o->centre[i] + w;
        }
        OLIST_NoteBounds(o);
    }
    void CheckQueries(int queries) {
        for (int q = 0; q < queries; ++q) {
            const float x = Coordinate(16000), y = Coordinate(3000), z = Coordinate(16000);
            const float w = static_cast<float>(Rand_Below(3000));
            const float near[6] = {x - w, y - w, z - w, x + w, y + w, z + w};
            for (int cell : {0, 1, OLIST_CELLS, OLIST_CELLS + 1}) {
                const std::vector<GOBJ*> expected = ExpectedNear(cell, near);
                ASSERT_EQ(OLIST_CellObjectsNear(cell, near), expected) << "cell " << cell << " query " << q;
            }
        }
    }
    std::vector<GOBJ*> objects;
};

}  // namespace

TEST_F(GridCells, QueriesFollowObjectsThatComeGoMoveAndChangeTheirBoxes) {
    gRandSeed = 4242;
    for (int i = 0; i < 600; ++i) Add(Rand_Below(2) == 0);
    CheckQueries(50);
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 150; ++k) {
            GOBJ* o = objects[static_cast<size_t>(Rand_Below(static_cast<int>(objects.size())))];
            switch (Rand_Below(4)) {
                case 0:  // moved the way the movers move it
                    REMOLIST(o, o->base);
                    Place(o);
                    break;
                case 1: {  // moved within its cell while listed
                    float to[3] = {o->base[0] + Coordinate(400), o->base[1], o->base[2] + Coordinate(400)};
                    if (static_cast<int>(to[0] / kCell) * OLIST_CELLS + static_cast<int>(to[2] / kCell) == o->gridCell &&
                        to[0] > 0 && to[2] > 0)
                        GOBJ_SetPosition(o, to);
                    break;
                }
                case 2:  // a new model box
                    SetModelBox(o);
                    break;
                default:  // out of the grid for a while
                    REMOLIST(o, o->base);
                    if (Rand_Below(2) == 0) {
                        ADDOLIST(o, o->base);
                        GOBJ_SetPosition(o, o->base);
                    }
                    break;
            }
        }
        CheckQueries(20);
        for (int cell : {0, 1, OLIST_CELLS, OLIST_CELLS + 1}) {
            std::vector<GOBJ*> list;
            for (GOBJ* o = gOListHead[cell]; o; o = o->gridNext) list.push_back(o);
            std::vector<GOBJ*> array = OLIST_CellObjects(cell);
            std::reverse(array.begin(), array.end());
            ASSERT_EQ(array, list) << "cell " << cell << " round " << round;
        }
    }
}

TEST_F(GridCells, ABoxWithANanIsNeverLeftOut) {
    GOBJ* o = Add(false);
    for (float& c : o->centre) c = std::numeric_limits<float>::quiet_NaN();
    OLIST_NoteBounds(o);
    const float far[6] = {1e6f, 1e6f, 1e6f, 1e6f + 1, 1e6f + 1, 1e6f + 1};
    const std::vector<GOBJ*>& found = OLIST_CellObjectsNear(o->gridCell, far);
    EXPECT_EQ(std::count(found.begin(), found.end(), o), 1);
}
