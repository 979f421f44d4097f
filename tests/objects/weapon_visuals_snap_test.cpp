// Weapon visuals on screen over the demo terrain, in whole level frames of a new game: the
// hero's burning sword and the trail of a swung sword, each snapped (kept as a PNG with the
// test output) and found in its colour along the blade, and not there in the same view without
// it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/combat_services.h"
#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/particles.h"
#include "objects/weapon_trails.h"
#include "platform/gfx/gfx.h"
#include "render/string_files.h"
#include "render/view.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/level_tick.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/objects/effect_snap_world.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/new_game.h"
#include "tools/kit/datakit.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kSword = 29;              // longsword
constexpr int kRedLook = 1;             // a burning weapon of red bolts and a red glow
constexpr int kFireTrailTexture = 123;  // the demo's orange sword trail

// Whole level frames; the hero slides `slide` units along x before each. Only the last is
// drawn: nothing reads the others.
vxtest::Frame Frames(int count, float slide = 0.0f) {
    for (int frame = 0; frame < count; ++frame) {
        plat::Gfx_CurrentDevice()->SetDrawing(frame == count - 1);
        gFrameMs = 33;
        gFrameSec = 0.033f;
        Monster[gControlPC].position[0] += slide;
        Level_UpdateAndRender(gControlPC);
        Frame_End();
    }
    return vxtest::PresentedFrame();
}

// The red of the burning look drawn over the meadow or the sky: strong red, little green or
// blue. Neither the bare meadow, the sky nor the hero shows it.
bool RedFire(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 150 && r > g + 60 && r > b + 50;
}
// The fire trail's warm light laid translucently over the meadow: red over green (the bare
// meadow is green over red) and well over blue.
bool OrangeTrail(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 100 && r > g + 5 && r > b + 40;
}

// Pixels passing `test` within `half` pixels of the screen point of `world`.
template <typename Test>
int Around(const vxtest::Frame& f, const float* world, int half, Test test) {
    float camera[3], sx = 0, sy = 0;
    Card_WorldToCamera(&gMainView, world, camera);
    if (camera[2] <= 0.0f) return 0;
    Card_ProjectPoint(&gMainView, camera, &sx, &sy);
    int n = 0;
    for (int y = static_cast<int>(sy) - half; y < static_cast<int>(sy) + half; ++y)
        for (int x = static_cast<int>(sx) - half; x < static_cast<int>(sx) + half; ++x)
            if (x >= 0 && y >= 0 && x < f.w && y < f.h) n += test(f.at(x, y)) ? 1 : 0;
    return n;
}

class WeaponSnaps : public ::testing::Test {
protected:
    void SetUp() override {
        efxtest::OpenEffectSnapWorld(kW, kH);
        if (HasFatalFailure()) return;
        AttachMonsterWeapon(gControlPC, kSword);  // the hero readies a sword
        before_ = Frames(8);
        ASSERT_GT(before_.w, 0);
        sword_ = HeroSword();
        ASSERT_NE(sword_, nullptr) << "the sword hangs in the hero's hand";
    }
    void TearDown() override { efxtest::CloseEffectSnapWorld(); }

    // The sword's object on the hero's body.
    static GOBJ* HeroSword() {
        GOBJ* body = Monster[gControlPC].obj;
        if (!body) return nullptr;
        for (GOBJAttachSlot* slot : body->attach)
            if (slot && slot->object && slot->object->tag == OBJTAG_ATTACH + kSword) return slot->object;
        return nullptr;
    }
    int SwordItem() const { return kSword; }

    vxtest::Frame before_;
    GOBJ* sword_ = nullptr;
};

}  // namespace

TEST_F(WeaponSnaps, TheHerosSwordBurnsRedAlongItsBlade) {
    float base[3], tip[3], middle[3];
    ASSERT_EQ(GetWeaponBladePoints(gControlPC, SwordItem(), 32.0f, base, tip), 0);
    for (int k = 0; k < 3; ++k) middle[k] = (base[k] + tip[k]) / 2;
    const int redBefore = Around(before_, middle, 40, RedFire);

    const int32_t combat[4] = {10, 25, 9, 30};
    StartFireSword(gControlPC, kRedLook, 20000, combat, -1, 11, SwordItem());
    const vxtest::Frame burning = Frames(6);
    EXPECT_TRUE(vxtest::KeepPicture("burning_weapon_before", before_));
    EXPECT_TRUE(vxtest::KeepPicture("burning_weapon", burning));
    ASSERT_GE(FindFireSword(gControlPC), 0);
    const FireSwordEffect& f = gFireSwords[FindFireSword(gControlPC)];
    EXPECT_EQ(f.timeLeftMs, 20000 - 6 * 33) << "the frame spends its time";
    ASSERT_EQ(GetWeaponBladePoints(gControlPC, SwordItem(), 32.0f, base, tip), 0);
    for (int k = 0; k < 3; ++k) middle[k] = (base[k] + tip[k]) / 2;
    EXPECT_GT(Around(burning, middle, 40, RedFire), redBefore + 40) << "the blade glows red";
    EXPECT_GT(Around(burning, tip, 40, RedFire), Around(before_, tip, 40, RedFire) + 50) << "up to its tip";

    StopFireSword(gControlPC);
    const vxtest::Frame after = Frames(4);
    EXPECT_LE(Around(after, middle, 40, RedFire), redBefore) << "the fire is gone with the effect";
}

TEST_F(WeaponSnaps, ASwungSwordLeavesAFadingOrangeTrail) {
    StartWeaponTrail(sword_, Monster[gControlPC].obj, kFireTrailTexture, 255);
    ASSERT_NE(sword_->trail, nullptr);
    // The hero slides sideways: the sword sweeps through the air, recorded as the body is drawn.
    const vxtest::Frame swing = Frames(4, 1000.0f);
    EXPECT_TRUE(vxtest::KeepPicture("weapon_trail", swing));
    const WeaponTrail* t = sword_->trail;
    ASSERT_NE(t, nullptr);
    EXPECT_GE(__builtin_popcount(t->visibleMask), 3) << "the drawn frames recorded the blade";
    // Half way along the blade between the two pairs before the last (clear of the hero, who
    // stands where the last pair is), the ribbon shows.
    const int last = (t->writeIndex + kTrailPoints - 2) % kTrailPoints;
    const int previous = (t->writeIndex + kTrailPoints - 3) % kTrailPoints;
    float between[3];
    for (int k = 0; k < 3; ++k)
        between[k] =
            (t->basePoints[last][k] + t->tipPoints[last][k] + t->basePoints[previous][k] + t->tipPoints[previous][k]) /
            4;
    const int ribbon = Around(swing, between, 30, OrangeTrail);
    EXPECT_GT(ribbon, 40) << "the ribbon between the last two blades";

    StopWeaponTrail(sword_);
    const vxtest::Frame faded = Frames(8);
    EXPECT_LT(Around(faded, between, 30, OrangeTrail), ribbon / 4) << "gone within 150 ms of stopping";
    for (const WeaponTrail& w : gWeaponTrails) EXPECT_EQ(w.flags, 0) << "and its record freed";
}
