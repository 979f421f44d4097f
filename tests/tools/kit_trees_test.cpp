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
#include "shell/game_math.h"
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
    float corners[4][3];
};

// The cards of the last leaf draw of `tree`, as the main view sees them.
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
        Card card{{0, 0, 0}, 0, {}};
        for (size_t k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) {
                card.at[a] += v[c + k].position[a] / 4;
                card.corners[k][a] = v[c + k].position[a];
            }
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

// Every card of `tree` as the main view sees it: the last draw holds the inner leaves; without
// them it holds the outer ones.
std::vector<Card> AllLeafCards(GOBJ* tree) {
    std::vector<Card> drawn = LastLeafDraw(tree->model);
    auto* foliage = static_cast<FoliageData*>(ModelInfoTable[kModelInfoPropFirst + kit::kTreePropModel].foliage);
    if (!foliage) return {};
    ModelTexture* second = foliage->second;
    foliage->second = nullptr;
    const std::vector<Card> outer = LastLeafDraw(tree->model);
    foliage->second = second;
    drawn.insert(drawn.end(), outer.begin(), outer.end());
    return drawn;
}

// The main view at `eye`, looking at `at`.
void LookFrom(const float* eye, const float* at) {
    Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
    gViewFarDistance = 65536.0f;
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    std::memcpy(gMainView.position, eye, sizeof gMainView.position);
    gMainView.angles[0] = -PitchTo(eye, at);
    gMainView.angles[1] = HeadingTo(eye, at);
    gMainView.angles[2] = 0;
    Card_ViewBuildMatrix(&gMainView);
}

// Spoke 0 with its trees: the whole written area (blocks 7..10 by 10..13) in the window.
// Returns how many trees the kit plants.
int LoadSpokeZeroTrees() {
    vxtest::PrepareWorldObjects();
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    d.list.clear();
    int planted = 0;
    for (const auto& block : d.objects)
        for (const kit::TerrainObjectRecord& r : block) planted += r.flags == 1 && r.kind == kit::kDemoTreeProp;
    const float middle[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
    vxtest::LoadFlatSpoke(d, middle);
    return planted;
}

// The trees of the loaded spoke.
std::vector<GOBJ*> Trees() {
    std::vector<GOBJ*> trees;
    for (auto& column : gTerrSlots)
        for (TerrSlot& slot : column)
            for (int i = 0; i < slot.objectCount; ++i) {
                if (slot.objects[i] & 0x8000) continue;  // a sprite group
                GOBJ* tree = gTerrObj[slot.objects[i]];
                if (tree && tree->model && (tree->kindCode & 0x20)) trees.push_back(tree);
            }
    return trees;
}

}  // namespace

TEST(KitTrees, NoLeafHangsLowEnoughToComeBetweenTheFollowCameraAndTheHero) {
    const int planted = LoadSpokeZeroTrees();
    ASSERT_GT(planted, 0);
    ASSERT_NE(g_TerrMap, nullptr);

    // Where the camera rides after a load, at the pitch a hero walks with: its eye height
    // above the hero's feet plus the rise of the pitch over the range, which stretches by the
    // forward reach while the hero walks on.
    Camera_ResetForLoad();
    const float range = gCameraDistance + kCameraForwardRange;
    const float rise = kCameraEyeHeight + std::sin(kStartPitch * kRadiansPerUnit) * range;
    const float behind = std::cos(kStartPitch * kRadiansPerUnit) * range;

    const std::vector<GOBJ*> trees = Trees();
    for (GOBJ* tree : trees) {
        // Seen from far south, level with the crown: every card is in view.
        const float eye[3] = {tree->base[0], tree->base[1] + kit::kTreeCrownHeight, tree->base[2] - 40000.0f};
        const float crown[3] = {tree->base[0], eye[1], tree->base[2]};
        LookFrom(eye, crown);
        const std::vector<Card> drawn = AllLeafCards(tree);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(kit::kTreeLeafBones + kit::kTreeInnerLeafBones))
            << "the tree table names the demo tree";
        // A hero within the camera's range of a card (and the card's own reach) may have
        // the camera behind it, or look past the card at it: the card's lowest corner
        // must stay above where the camera rides over the highest such footing.
        float clearance = 1e9f, low = 0, band = 0;
        for (const Card& c : drawn) {
            const float lowest = c.at[1] - c.reach;
            const float top = HighestFooting(c.at[0], c.at[2], behind + c.reach) + rise;
            if (lowest - top < clearance) clearance = lowest - top, low = lowest, band = top;
        }
        EXPECT_GT(clearance, 0.0f) << "the tree at cell (" << tree->base[0] / kCell << ", " << tree->base[2] / kCell
                                   << ") hangs a leaf down to " << low << ", where the follow camera rides up to "
                                   << band;
    }
    EXPECT_EQ(static_cast<int>(trees.size()), planted) << "every tree of the spoke stands in the window";
}

// The sphere a tree is culled by holds every leaf card, whichever way the view looks at it:
// the crown's top is drawn whenever it is on screen, as when looking up at a tree a few
// thousand units off, where the sphere of the wood alone leaves the top of the crown outside.
TEST(KitTrees, EveryLeafCardLiesInsideTheSphereTheTreeIsCulledBy) {
    ASSERT_GT(LoadSpokeZeroTrees(), 0);
    const std::vector<GOBJ*> trees = Trees();
    ASSERT_FALSE(trees.empty());
    for (GOBJ* tree : trees) {
        const float centre[3] = {tree->base[0] + tree->centreOffset[0], tree->base[1] + tree->centreOffset[1],
                                 tree->base[2] + tree->centreOffset[2]};
        const float crown[3] = {tree->base[0], tree->base[1] + kit::kTreeCrownHeight, tree->base[2]};
        // From far south level with the crown, from below its side a few thousand units off,
        // from above and from nearly straight below.
        const float eyes[][3] = {{0, 0, -40000}, {3000, -5000, 1000}, {-2000, 8000, 2000}, {300, -5000, 0}};
        for (const auto& offset : eyes) {
            const float eye[3] = {crown[0] + offset[0], crown[1] + offset[1], crown[2] + offset[2]};
            LookFrom(eye, crown);
            const std::vector<Card> cards = AllLeafCards(tree);
            EXPECT_FALSE(cards.empty()) << offset[0] << ", " << offset[1] << ", " << offset[2];
            float reach = 0;
            for (const Card& c : cards)
                for (const auto& corner : c.corners)
                    reach = std::max(reach,
                                     std::hypot(corner[0] - centre[0], corner[1] - centre[1], corner[2] - centre[2]));
            EXPECT_LE(reach, tree->boundRadius)
                << "the tree at cell (" << tree->base[0] / kCell << ", " << tree->base[2] / kCell
                << ") seen from offset (" << offset[0] << ", " << offset[1] << ", " << offset[2]
                << ") has a leaf card corner outside its culling sphere";
        }
    }
}
