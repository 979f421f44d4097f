// A creature drawn on the GL device wearing what its record arms it with: the picture is kept
// under the test output, and the sword and the helmet show where the body's hand and head are.
#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "creatures/creature_appearance.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/object_draw_queue.h"
#include "render/view.h"
#include "shell/spoke.h"
#include "shell/world_to_screen.h"
#include "tests/render/model_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tools/kit/model_files.h"
#include "tools/kit/object_files.h"

using namespace cardtest;

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kBackground = 0x203040;
constexpr int kRow = 10;
constexpr int kSword = 29;  // longsword
constexpr int kHelm = 193;  // footman's helm

struct Rgb {
    int r, g, b;
};
Rgb Split(uint32_t p) {
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
}

// The demo helmet is gold: red and green well over blue.
bool Gold(uint32_t p) {
    const Rgb c = Split(p);
    return c.r > c.b + 60 && c.g > c.b + 40;
}
// The demo sword is steel: bright and a little blue.
bool Steel(uint32_t p) {
    const Rgb c = Split(p);
    return c.b >= c.r && c.r > 90 && c.b - c.r < 40 && c.g > 90;
}

// Pixels of the kind within `radius` of (x, y).
template <typename Test>
int Near(const vxtest::Frame& f, int x, int y, int radius, Test test) {
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            if (i >= 0 && j >= 0 && i < f.w && j < f.h) n += test(f.at(i, j));
    return n;
}

vxtest::Frame Draw(GOBJ* obj) {
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u | kBackground, 0.0f, 0);
    d->SetRenderState(plat::RS_AMBIENT, 0xFFFFFFFFu);
    Card_EnableFog(0);
    DrawObjectModel(&gMainView, obj);
    FlushObjectModelQueue();
    Card_EndFrame();
    return vxtest::PresentedFrame();
}

}  // namespace

TEST(CreatureSnap, AnArmedCreatureShowsItsSwordAndHelmet) {
    ASSERT_NO_FATAL_FAILURE(OpenModelView(kW, kH));
    std::string error;
    ASSERT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;  // the item models
    gNumItems = MakeITEMS();
    gSpokeNumber = 1;

    // The generic body, its record putting the sword in the main hand.
    static MonRec record{};
    record.data.equipment[0] = {1, 100, kSword};
    record.data.equipment[1] = {3, 100, kHelm};
    MonsterData& m = Monster[kRow];
    m.rec = &record;
    CreateMonsterModel(kRow, 0);
    GOBJ* obj = m.obj;
    ASSERT_NE(obj->model, nullptr);
    const float at[3] = {0, -900, 3600};
    const float facing[3] = {0, 512, 0};  // towards the camera
    for (int k = 0; k < 3; ++k) obj->base[k] = m.position[k] = at[k];
    SetZEMModelPlacement(obj->model, at, facing);
    gModelClock = 0.5f;
    const vxtest::Frame bare = Draw(obj);

    for (int item : {kSword, kHelm}) EquipMonsterItem(kRow, item);
    ASSERT_EQ(m.weaponHands[0], 0);
    ASSERT_EQ(m.armourSlots[5], 1);
    const vxtest::Frame armed = Draw(obj);
    ASSERT_EQ(armed.w, kW);
    EXPECT_TRUE(vxtest::KeepPicture("creature_sword_helmet", armed));

    // Where the hand and the top of the head project, the sword and the helmet show.
    float hand[3], head[3], mat[9];
    ASSERT_TRUE(GetZEMModelBonePositionByName(obj->model, "HandRBase", hand, mat));
    ASSERT_TRUE(GetZEMModelBonePositionByName(obj->model, "Bip01 Head", head, mat));
    int hx = 0, hy = 0, tx = 0, ty = 0;
    ASSERT_EQ(WorldToScreen(&gMainView, hand, &hx, &hy), 0);
    ASSERT_EQ(WorldToScreen(&gMainView, head, &tx, &ty), 0);
    EXPECT_GT(Near(armed, tx, ty, 12, Gold), 40) << "the helmet over the head at " << tx << "," << ty;
    EXPECT_EQ(Near(bare, tx, ty, 12, Gold), 0) << "no helmet before it is worn";
    EXPECT_GT(Near(armed, hx, hy, 16, Steel), 20) << "the sword at the hand at " << hx << "," << hy;
    EXPECT_EQ(Near(bare, hx, hy, 16, Steel), 0) << "no sword before it is worn";

    UnequipMonsterItem(kRow, kHelm);
    const vxtest::Frame helmless = Draw(obj);
    EXPECT_EQ(Near(helmless, tx, ty, 12, Gold), 0) << "the helmet comes off";
    EXPECT_GT(Near(helmless, hx, hy, 16, Steel), 20) << "the sword stays";
    DetachCreatureAttachments(kRow);
    UnloadMonsterModel(kRow);
}
