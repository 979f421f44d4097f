/*
 * Covers two process-wide tables: the library of animation clip lists, which takes a given list
 * once and drops it by name, and the material type definition, an array closed by an end marker.
 * The library test adds to the shared instance and removes its list again, so it leaves the
 * library empty. The definition test ties names to positions, so inserting or moving an entry
 * before a checked one fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gx_anim_clip.h"

TEST(GxAnimClip, LibraryStartsEmptyAndDropsListsByTheirName) {
    EXPECT_EQ(g_AnimClipLibrary.count, 0u);
    // An empty library is a ring in which the sentinel points to itself.
    EXPECT_EQ(g_AnimClipLibrary.sentinel->next, g_AnimClipLibrary.sentinel);
    TRefPtr<CGxGrannyDAG::SAnimClipList> walk(new CGxGrannyDAG::SAnimClipList);
    walk->listName.Assign("walk");
    const int32_t clips[3] = {4, 5, 6};
    walk->clips.Append(3, clips);
    g_AnimClipLibrary.Add(walk);
    g_AnimClipLibrary.Add(walk);
    EXPECT_EQ(g_AnimClipLibrary.count, 1u);
    EXPECT_FALSE(g_AnimClipLibrary.RemoveByName("run"));
    EXPECT_TRUE(g_AnimClipLibrary.RemoveByName("walk"));
    // The one reference left is the local pointer's, which shows that the library gave up its own
    // on removal.
    EXPECT_EQ(walk->refCount, 1);
}

TEST(GxAnimClip, MaterialDefinitionHasItsMembersInOrder) {
    const GeDataTypeDef* def = g_MaterialTypeDefinition;
    int members = 0;
    while (def[members].kind != kGeMemberEnd) ++members;
    // The end marker is part of the declared entry count, hence the one added.
    EXPECT_EQ(members + 1, kGeMaterialTypeEntries);

    struct Case {
        int index;
        const char* name;
        int32_t kind;
        int32_t width;
        const GeDataTypeDef* reference;
    } cases[] = {
        {0, "Shader Type", kGeMemberInt32, 0, nullptr},
        {5, "Shader Name", kGeMemberString, 0, nullptr},
        {8, "Filter Color", kGeMemberReal32, 3, nullptr},
        {23, "Advanced Options...", kGeMemberInt32, 0, nullptr},
        {28, "Map Enables", kGeMemberReferenceToArray, 0, g_GeInt32TypeDef},
        {29, "Map Amounts", kGeMemberReferenceToArray, 0, g_GeReal32TypeDef},
        {37, "SaveFXFile", kGeMemberString, 0, nullptr},
        {66, "Ambient Color", kGeMemberReal32, 3, nullptr},
        {74, "Self Illumination Color", kGeMemberReal32, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(def[c.index].name, c.name);
        EXPECT_EQ(def[c.index].kind, c.kind);
        EXPECT_EQ(def[c.index].arrayWidth, c.width);
        EXPECT_EQ(def[c.index].referenceType, c.reference);
        // The search must lead back to this same index, which depends on no other entry having the
        // same name; the loop at the end checks that.
        EXPECT_EQ(GeDataType_FindMember(def, c.name), c.index);
    }
    EXPECT_EQ(GeDataType_FindMember(def, "shader type"), -1);  // exact names only
    EXPECT_EQ(GeDataType_FindMember(def, nullptr), -1);
    // Every name is distinct.
    for (int i = 0; i < members; ++i)
        for (int j = i + 1; j < members; ++j) EXPECT_STRNE(def[i].name, def[j].name) << i << " " << j;
}
