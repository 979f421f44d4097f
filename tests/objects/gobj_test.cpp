// The game object record, object tags and world tags.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>

#include "objects/gobj.h"

// Checks the game object record and the two numbering schemes that lead to objects. The record is
// tested from its creation values through bound radius and position to the rotation matrix, which
// is compared with an independent double-precision product. Object tags are classified by their
// bits and turned into table indices with range checks. World tags go through a per-section base
// to an index and from there to an object tag, using global tables that the test fills itself.
TEST(Gobj, CreationValuesAndBoundRadius) {
    GOBJ* o = GOBJ_New();
    EXPECT_EQ(o->flags, GOBJF_CREATED);
    EXPECT_EQ(o->visible, 1);
    EXPECT_EQ(o->tileX, -1);
    EXPECT_EQ(o->feetLeaf, -1);
    EXPECT_EQ(o->headBsp, -1);
    EXPECT_EQ(o->emitter, -1);
    EXPECT_EQ(o->savedAnim, -1);
    EXPECT_EQ(o->gridCell, -1);
    EXPECT_FLOAT_EQ(o->matrix[0], 1);
    EXPECT_FLOAT_EQ(o->matrix[4], 1);
    EXPECT_FLOAT_EQ(o->renderA, 1.0f);
    EXPECT_FLOAT_EQ(o->renderB, 0.5f);
    EXPECT_NEAR(o->boundRadius, 824 * std::sqrt(3.0f), 0.01f);
    EXPECT_FLOAT_EQ(o->centreOffset[1], 824);
    for (int i = 0; i < kGOBJAttachSlots; ++i) {
        ASSERT_NE(o->attach[i], nullptr);
        EXPECT_EQ(o->attach[i]->flags, 0);
    }
    o->radius = 128;
    o->halfHeight = 128;
    // Writing the two sizes does not touch the derived radius, so it has to be recalculated. With
    // both at 128 it is half the diagonal of a cube, about 221.7.
    GOBJ_CalcBoundRadius(o);
    EXPECT_NEAR(o->boundRadius, 128 * std::sqrt(3.0f), 0.01f);

    float p[3] = {10, 20, 30};
    // Only the centre moves: its height becomes 20 + 128 = 148, the point raised by the half
    // height. The base keeps its old value, so code that needs it must write it separately.
    GOBJ_SetPosition(o, p);
    EXPECT_FLOAT_EQ(o->centre[1], 148);
    EXPECT_FLOAT_EQ(o->base[1], 0);
    GOBJ_Free(o);
}

// The object's matrix is R_x(pitch) R_z(roll) R_y(heading): the heading turns first, then the
// roll, then the pitch, each rotation multiplied on the left, angles in 1024ths of a turn.
TEST(Gobj, MatrixFromAngles) {
    using M = std::array<double, 9>;
    // Matrices are stored row by row. The result must start at zero because the inner loop adds to
    // it.
    auto mul = [](const M& a, const M& b) {
        M out{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) out[3 * r + c] += a[3 * r + k] * b[3 * k + c];
        return out;
    };
    // Builds one rotation about x (0), y (1) or z (otherwise); 256 units are a quarter turn,
    // giving c = 0 and s = 1.
    auto turn = [](int axis, double units) {
        const double a = units * 2.0 * M_PI / 1024.0, c = std::cos(a), s = std::sin(a);
        if (axis == 0) return M{1, 0, 0, 0, c, s, 0, -s, c};
        if (axis == 1) return M{c, 0, -s, 0, 1, 0, s, 0, c};
        return M{c, s, 0, -s, c, 0, 0, 0, 1};
    };
    // Covers single axes, negative angles, a heading beyond one full turn, and mixed angles, where
    // a wrong order of multiplication would show.
    const float cases[][3] = {
        {0, 0, 0},      {0, 256, 0},  {0, -256, 0},   {0, 128, 0},   {0, 512, 0}, {0, 700, 0},
        {0, 1024 + 90, 0}, {64, 0, 0}, {0, 0, 64},   {64, 256, 0},  {0, 256, 64}, {40, 300, -20},
    };
    GOBJ* o = GOBJ_New();
    for (const auto& angles : cases) {
        std::copy(angles, angles + 3, o->angles);
        GOBJ_SetMatrixFromAngles(o);
        const M want = mul(turn(0, angles[0]), mul(turn(2, angles[2]), turn(1, angles[1])));
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(o->matrix[i], want[i], 1e-5) << "angles " << angles[0] << ", " << angles[1] << ", "
                                                    << angles[2] << ": element " << i;
    }
    // A quarter turn of heading takes the row vector (0, 0, 1) to (1, 0, 0).
    o->angles[0] = o->angles[2] = 0;
    o->angles[1] = 256;
    GOBJ_SetMatrixFromAngles(o);
    float v[3] = {0, 0, 1}, out[3];
    // Vectors are rows multiplied from the left, so (0, 0, 1) picks out the third row of the
    // matrix, which is (s, 0, c) = (1, 0, 0) for this heading.
    for (int c = 0; c < 3; ++c) out[c] = v[0] * o->matrix[c] + v[1] * o->matrix[3 + c] + v[2] * o->matrix[6 + c];
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[2], 0.0f, 1e-5f);
    GOBJ_Free(o);
}

TEST(ObjectTags, Classes) {
    struct {
        int32_t tag;
        ObjTagClass cls;
    } cases[] = {
        {OBJTAG_MONSTER + 5, OBJCLASS_MONSTER},
        {OBJTAG_MONSTER | OBJTAG_ITEM | 5, OBJCLASS_MONSTER},
        {OBJTAG_ATTACH + 300, OBJCLASS_ATTACH},
        {OBJTAG_ITEM | OBJTAG_MISSILE | 9, OBJCLASS_MISSILE},
        {OBJTAG_PROP + 4, OBJCLASS_PROP},
        {OBJTAG_ITEM + 4, OBJCLASS_ITEM},
        {INT32_MIN, OBJCLASS_BSP},
        {-7, OBJCLASS_MONSTER},  // the creature bit is tested first
        {OBJTAG_BSP + 2, OBJCLASS_BSP},
        {OBJTAG_WHEEL, OBJCLASS_WHEEL},
        {0, OBJCLASS_NOTYPE},
    };
    // Several class bits may be set together, so the order of the tests decides: creature wins
    // over item, and missile over item.
    for (const auto& c : cases) EXPECT_EQ(ObjTag_Class(c.tag), c.cls) << std::hex << c.tag;

    // Tags from outside are checked before they index a table.
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_ITEM + 4094), 4094);
    // 4094 is the last valid world index, as 239 is the last valid creature row below; one more
    // gives -1.
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_ITEM + 4095), -1);
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_PROP + 65535), -1);
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_MONSTER + 3), -1);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_MONSTER + 239), 239);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_MONSTER + 240), -1);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_ITEM + 3), -1);
}

TEST(WorldTags, ToIndexAndLookup) {
    // A world tag is section x 100000 plus a number. 300012 is section 3, number 12, so 300 + 12 =
    // 312, while tags below 100000 are returned unchanged.
    for (int s = 0; s < MAX_WORLDTAG_SECTIONS; ++s) gWorldTagBase[s] = 100 * s;
    // Section 16 reads its base from slot 0, so 1600004 becomes 7 + 4 = 11.
    gWorldTagBase[0] = 7;
    EXPECT_EQ(WorldTagToIndex(99999), 99999);
    EXPECT_EQ(WorldTagToIndex(300012), 312);
    EXPECT_EQ(WorldTagToIndex(1600004), 11);
    EXPECT_EQ(WorldTagToIndex(1700004), -1);  // no section 17
    EXPECT_EQ(WorldTagToIndex(-5), -1);
    gWorldTagBase[2] = MAX_WORLDTAGS;
    EXPECT_EQ(WorldTagToIndex(200001), -1);  // beyond the tag table

    // Only indices below the loaded count are looked up: 11 reaches the table, while 312 and 99999
    // answer 0.
    gNumWorldTags = 20;
    gOBJTag[11] = OBJTAG_PROP + 3;
    EXPECT_EQ(WorldTag_Lookup(1600004), OBJTAG_PROP + 3);
    EXPECT_EQ(WorldTag_Lookup(300012), 0);  // index 312 is not loaded
    EXPECT_EQ(WorldTag_Lookup(99999), 0);
}
