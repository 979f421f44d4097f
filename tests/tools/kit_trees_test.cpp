// The demo's trees and the follow camera: the leaves of every tree the kit plants in spoke 0
// hang above the height the camera rides at behind a hero walking anywhere near it, so they
// never come between the camera and the hero. The leaves are drawn, not collided: the camera
// is not pulled in front of them as it is in front of trunks and walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "platform/gfx/gfx.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/view_projection.h"
#include "tests/objects/world_objects_fixture.h"
#include "tools/kit/foliage_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/foliage_buffers.h"
#include "world/terrain_map.h"

namespace {

constexpr float kBlock = 131072.0f;
constexpr float kCell = 1024.0f;
// The look pitch every hero enters the world with, and the one the centre-view key restores
// (1024ths of a turn, the camera above the hero's eye).
constexpr float kStartPitch = 60.0f;
constexpr float kRadiansPerUnit = 6.2831853f / 1024.0f;

// A leaf card as drawn: the middle of its four corners, and how far its corners reach from it
// (the card turns to face the camera, so from another side a corner may point straight down).
struct Card {
    float at[3];
    float reach;
};

// The cards of the last leaf draw of `tree`, seen from far off level with its crown.
std::vector<Card> LastLeafDraw(ZEMModel* tree) {
    plat::Gfx_ClearRecordedCalls();
    DrawZEMModel(tree);
    bool drawn = false;
    for (const std::string& line : plat::Gfx_RecordedCalls())
        drawn = drawn || line.rfind("DrawIndexedPrimitiveUP", 0) == 0;
    std::vector<Card> cards;
    if (!drawn) return cards;
    const std::vector<uint8_t>& bytes = plat::Gfx_RecordedVertices();
    std::vector<plat::PNT332Vertex> v(bytes.size() / sizeof(plat::PNT332Vertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(plat::PNT332Vertex));
    for (size_t c = 0; c + 4 <= v.size(); c += 4) {
        Card card{{0, 0, 0}, 0};
        for (size_t k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) card.at[a] += v[c + k].position[a] / 4;
        for (size_t k = 0; k < 4; ++k) {
            float d2 = 0;
            for (int a = 0; a < 3; ++a) d2 += (v[c + k].position[a] - card.at[a]) * (v[c + k].position[a] - card.at[a]);
            card.reach = std::max(card.reach, std::sqrt(d2));
        }
        cards.push_back(card);
    }
    return cards;
}

// The highest ground a hero can stand on within `radius` of (x, z): the terrain, or the water
// surface where the hero would swim.
float HighestFooting(float x, float z, float radius) {
    float top = -1e9f;
    constexpr float kStep = 256.0f;
    for (float dx = -radius; dx <= radius; dx += kStep)
        for (float dz = -radius; dz <= radius; dz += kStep) {
            if (dx * dx + dz * dz > radius * radius) continue;
            float p[3] = {x + dx, 0.0f, z + dz};
            if (!TerrainHeightAt(p, 1)) continue;
            top = std::max(top, p[1]);
            float water = 0;
            if (TerrainWaterHeight(p, &water)) top = std::max(top, water);
        }
    return top;
}

}  // namespace

TEST(KitTrees, NoLeafHangsLowEnoughToComeBetweenTheFollowCameraAndTheHero) {
    vxtest::PrepareWorldObjects();
    // Spoke 0 with its trees: the whole written area (blocks 7..10 by 10..13) in the window.
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    d.list.clear();
    int planted = 0;
    for (const auto& block : d.objects)
        for (const kit::TerrainObjectRecord& r : block) planted += r.flags == 1 && r.kind == kit::kDemoTreeProp;
    ASSERT_GT(planted, 0);
    const float middle[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
    vxtest::LoadFlatSpoke(d, middle);
    ASSERT_NE(g_TerrMap, nullptr);

    // Where the camera rides after a load, at the pitch a hero walks with: its eye height
    // above the hero's feet plus the rise of the pitch over the range, which stretches by the
    // forward reach while the hero walks on.
    Camera_ResetForLoad();
    const float range = gCameraDistance + kCameraForwardRange;
    const float rise = kCameraEyeHeight + std::sin(kStartPitch * kRadiansPerUnit) * range;
    const float behind = std::cos(kStartPitch * kRadiansPerUnit) * range;

    ModelInfo& info = ModelInfoTable[kModelInfoPropFirst + kit::kTreePropModel];
    int trees = 0;
    for (auto& column : gTerrSlots)
        for (TerrSlot& slot : column)
            for (int i = 0; i < slot.objectCount; ++i) {
                if (slot.objects[i] & 0x8000) continue;  // a sprite group
                GOBJ* tree = gTerrObj[slot.objects[i]];
                if (!tree || !tree->model || !(tree->kindCode & 0x20)) continue;
                ++trees;
                // Seen from far south, level with the crown: every card is in view.
                Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
                gViewFarDistance = 65536.0f;
                Card_ViewSetZoom(&gMainView, gMainView.zoom);
                gMainView.position[0] = tree->base[0];
                gMainView.position[1] = tree->base[1] + kit::kTreeCrownHeight;
                gMainView.position[2] = tree->base[2] - 40000.0f;
                std::memset(gMainView.angles, 0, sizeof gMainView.angles);
                Card_ViewBuildMatrix(&gMainView);
                // The last draw holds the inner leaves; without them it holds the outer ones.
                std::vector<Card> drawn = LastLeafDraw(tree->model);
                auto* foliage = static_cast<FoliageData*>(info.foliage);
                ASSERT_NE(foliage, nullptr) << "the tree table names the demo tree";
                ModelTexture* second = foliage->second;
                foliage->second = nullptr;
                const std::vector<Card> outer = LastLeafDraw(tree->model);
                foliage->second = second;
                drawn.insert(drawn.end(), outer.begin(), outer.end());
                ASSERT_EQ(drawn.size(), static_cast<size_t>(kit::kTreeLeafBones + kit::kTreeInnerLeafBones));
                // A hero within the camera's range of a card (and the card's own reach) may have
                // the camera behind it, or look past the card at it: the card's lowest corner
                // must stay above where the camera rides over the highest such footing.
                float clearance = 1e9f, low = 0, band = 0;
                for (const Card& c : drawn) {
                    const float lowest = c.at[1] - c.reach;
                    const float top = HighestFooting(c.at[0], c.at[2], behind + c.reach) + rise;
                    if (lowest - top < clearance) clearance = lowest - top, low = lowest, band = top;
                }
                EXPECT_GT(clearance, 0.0f)
                    << "the tree at cell (" << tree->base[0] / kCell << ", " << tree->base[2] / kCell
                    << ") hangs a leaf down to " << low << ", where the follow camera rides up to " << band;
            }
    EXPECT_EQ(trees, planted) << "every tree of the spoke stands in the window";
}
