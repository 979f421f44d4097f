// The game object record, object tags and world tags.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "objects/gobj.h"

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
    GOBJ_CalcBoundRadius(o);
    EXPECT_NEAR(o->boundRadius, 128 * std::sqrt(3.0f), 0.01f);

    float p[3] = {10, 20, 30};
    GOBJ_SetPosition(o, p);
    EXPECT_FLOAT_EQ(o->centre[1], 148);
    EXPECT_FLOAT_EQ(o->base[1], 0);
    GOBJ_Free(o);
}

TEST(Gobj, MatrixFromAngles) {
    GOBJ* o = GOBJ_New();
    o->angles[1] = 256;  // a quarter turn of heading
    GOBJ_SetMatrixFromAngles(o);
    float m[9];
    std::copy(o->matrix, o->matrix + 9, m);
    EXPECT_NEAR(std::fabs(m[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(m[2]), 1.0f, 1e-3f);
    EXPECT_NEAR(m[4], 1.0f, 1e-3f);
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
    for (const auto& c : cases) EXPECT_EQ(ObjTag_Class(c.tag), c.cls) << std::hex << c.tag;

    // Tags from outside are checked before they index a table.
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_ITEM + 4094), 4094);
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_ITEM + 4095), -1);
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_PROP + 65535), -1);
    EXPECT_EQ(ObjTag_ToWorldIndex(OBJTAG_MONSTER + 3), -1);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_MONSTER + 239), 239);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_MONSTER + 240), -1);
    EXPECT_EQ(ObjTag_ToRow(OBJTAG_ITEM + 3), -1);
}

TEST(WorldTags, ToIndexAndLookup) {
    for (int s = 0; s < MAX_WORLDTAG_SECTIONS; ++s) gWorldTagBase[s] = 100 * s;
    gWorldTagBase[0] = 7;
    EXPECT_EQ(WorldTagToIndex(99999), 99999);
    EXPECT_EQ(WorldTagToIndex(300012), 312);
    EXPECT_EQ(WorldTagToIndex(1600004), 11);
    EXPECT_EQ(WorldTagToIndex(1700004), -1);  // no section 17
    EXPECT_EQ(WorldTagToIndex(-5), -1);
    gWorldTagBase[2] = MAX_WORLDTAGS;
    EXPECT_EQ(WorldTagToIndex(200001), -1);  // beyond the tag table

    gNumWorldTags = 20;
    gOBJTag[11] = OBJTAG_PROP + 3;
    EXPECT_EQ(WorldTag_Lookup(1600004), OBJTAG_PROP + 3);
    EXPECT_EQ(WorldTag_Lookup(300012), 0);  // index 312 is not loaded
    EXPECT_EQ(WorldTag_Lookup(99999), 0);
}
