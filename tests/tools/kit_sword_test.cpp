// The demo's sword model and the blade points the game draws its trail and glow between: the
// blade runs from the hand along its grip direction over the span of the sword's weapon group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "objects/creature_attach_points.h"
#include "objects/object_def_rows.h"
#include "tools/kit/model_files.h"

namespace {

constexpr int kLongsword = 29;  // the item the warden and the shops carry

const kit::GlbNode* Node(const kit::GlbScene& scene, const std::string& name) {
    for (const kit::GlbNode& n : scene.nodes)
        if (n.name == name) return &n;
    return nullptr;
}

TEST(KitSword, TheLongswordsBladeLiesBetweenItsBladePoints) {
    InitSpells();
    gNumItems = MakeITEMS();
    const ItemDef& def = Item_Def(kLongsword);
    ASSERT_GT(def.weaponGroup, 0);
    ASSERT_LT(def.weaponGroup, kBladeSizes);
    const BladeSize blade = gBladeSizes[def.weaponGroup];
    // The file the item's model row names is the kit's sword.
    const std::string file = objdefs::kItemRows.rows[def.modelId].file;
    ASSERT_EQ(file, "ITEM_LONGSWORD.gr2");
    const kit::GlbScene sword = kit::SwordItem("ITEM_LONGSWORD");

    // The hand's grip direction, from "HandRBase" to "HandR", is the model's +z in the rest pose.
    kit::HumanoidLook look;
    const kit::GlbScene body = kit::HumanoidBody(look);
    const kit::GlbNode* tip = Node(body, "HandR");
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(body.nodes[static_cast<size_t>(tip->parent)].name, "HandRBase");
    EXPECT_FLOAT_EQ(tip->translation[0], 0.0f);
    EXPECT_FLOAT_EQ(tip->translation[1], 0.0f);
    EXPECT_GT(tip->translation[2], 0.0f);

    // The sword (drawn at scale 1 in the hand) reaches from below the grip to the blade's tip
    // and keeps close to that axis; its blade covers the whole span the points use.
    float low = 1e9f, high = -1e9f, wide = 0, bladeLow = 1e9f;
    for (const kit::GlbMesh& m : sword.meshes)
        for (size_t i = 0; i < m.positions.size(); i += 3) {
            const float x = m.positions[i], y = m.positions[i + 1], z = m.positions[i + 2];
            low = std::min(low, z);
            high = std::max(high, z);
            wide = std::max(wide, std::hypot(x, y));
            if (z >= static_cast<float>(blade.start) - 1) bladeLow = std::min(bladeLow, z);
        }
    EXPECT_FLOAT_EQ(high, static_cast<float>(blade.start + blade.length)) << "the tip is the last blade point";
    EXPECT_FLOAT_EQ(bladeLow, static_cast<float>(blade.start)) << "the blade starts at the first";
    EXPECT_LT(low, 0.0f) << "the grip is in the hand";
    EXPECT_LT(wide, 0.1f * static_cast<float>(blade.length)) << "a blade, not a board";
}

}  // namespace
