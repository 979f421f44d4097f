// Bone emitters, burning weapons, weapon trails and the creature decal hooks on a demo creature
// holding its sword: emitters follow the animated bone or the blade tip and stop by key, a
// burning weapon gives its combat values until it ends, trails record the blade and fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/bone_emitters.h"
#include "objects/creature_attach_points.h"
#include "objects/creature_decals.h"
#include "objects/effects_frame.h"
#include "objects/fire_swords.h"
#include "objects/object_def_rows.h"
#include "objects/object_emitters.h"
#include "objects/particles.h"
#include "objects/weapon_trails.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/view.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/objects/creature_effects_fixture.h"
#include "tools/kit/sound_files.h"

using namespace bonetest;

namespace {

constexpr int kBoltTexture = 95, kBeamTexture = 122;  // the first look of a burning weapon
constexpr int kTrailTexture = 112;

class BoneEffects : public ::testing::Test {
protected:
    void SetUp() override {
        const float at[3] = {0.0f, 0.0f, 3000.0f};
        body_ = StandArmedCreature(cardtest::Backend::Recording, at, 512.0f);
        ASSERT_NE(body_, nullptr);
        ASSERT_NE(body_->model, nullptr);
        for (int id : {kBoltTexture, kBeamTexture, kTrailTexture}) WriteEffectTexture(id, 0xFFFF8000u);
        InitSPELL_EFXLIST();
        Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
        gEffectView = &gMainView;
        gFrameMs = 20;
        gFrameSec = 0.02f;
        InitEmitterPresets();
        InitParticles();
        InitSPELL_PROPEFX();
        InitBoneEmitters();
        InitFireSwords();
        InitDecals();
    }
    void TearDown() override {
        FreeBoneEmitters();
        FreeFireSwords();
        FreeObjectEmitters();
        EFXCACHE_Flush();
        FreeCreature();
    }

    static int InUse() {
        int n = 0;
        for (const BoneEmitter& e : gBoneEmitters) n += (e.flags & BONEEMIT_INUSE) ? 1 : 0;
        return n;
    }
    static const BoneEmitter* Slot(int row, int key) {
        for (const BoneEmitter& e : gBoneEmitters)
            if ((e.flags & BONEEMIT_INUSE) && e.row == row && e.key == key) return &e;
        return nullptr;
    }
    // Registers a looping sound under sound table row 40 with audio open.
    static int LoopSound() {
        std::string error;
        EXPECT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
        EXPECT_EQ(Audio_Open(0), 0);
        SFXCache_Init();
        for (int32_t& h : gMonSound.handle) h = -1;
        const int entry = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
        static char name[] = "slowmo_hum.wav";
        gMonSound.handle[40] = entry;
        gMonSound.name[40] = name;
        return entry;
    }

    GOBJ* body_ = nullptr;
    const int32_t textures_[3] = {-1, -1, -1};
};

}  // namespace

TEST_F(BoneEffects, AnEmitterFollowsItsAnimatedBoneOrTheBladeTip) {
    constexpr int kHandPoint = 0;  // "HandRBase"
    gModelClock = 1.0f;
    ASSERT_GE(SetZEMModelBaseAnimation(body_->model, 0, 0, 0.0f, 1.0f), 0);  // standing, looped
    StartBoneEmitter(kRow, 50, kHandPoint, textures_, -1, 0);
    const BoneEmitter* hand = Slot(kRow, kHandPoint);
    ASSERT_NE(hand, nullptr);
    float bone[3], matrix[9];
    ASSERT_EQ(GetCreatureBoneTransform(kRow, kHandPoint, bone, matrix), 0);
    EXPECT_LT(Distance(hand->position, bone), 0.01f) << "starts on the bone";
    const float rest[3] = {bone[0], bone[1], bone[2]};

    // The standing sway (a two-second cycle) swings the arm: at its widest, half a second on,
    // the emitter has gone with the hand.
    gModelClock = 1.5f;
    UpdateBoneEmitters();
    ASSERT_EQ(GetCreatureBoneTransform(kRow, kHandPoint, bone, matrix), 0);
    EXPECT_GT(Distance(bone, rest), 10.0f) << "the animation moved the hand";
    EXPECT_LT(Distance(hand->position, bone), 0.01f) << "the emitter followed it";

    // A blade emitter sits 128 units short of the sword's end, in the right hand for any key
    // but 1.
    StartBoneEmitter(kRow, 58, 4, textures_, -1, kSword);
    const BoneEmitter* blade = Slot(kRow, 4);
    ASSERT_NE(blade, nullptr);
    float base[3], tip[3];
    ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, -128.0f, base, tip), 0);
    EXPECT_LT(Distance(blade->position, tip), 0.01f);
    UpdateBoneEmitters();
    ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, -128.0f, base, tip), 0);
    EXPECT_LT(Distance(blade->position, tip), 0.01f);
}

TEST_F(BoneEffects, EmittersStartAndStopByRowAndKey) {
    StartBoneEmitter(kRow, 50, 0, textures_, -1, 0);
    StartBoneEmitter(kRow, 57, 3, textures_, -1, 0);
    StartBoneEmitter(kRow, 57, 3, textures_, -1, 0);  // replaces the running one
    EXPECT_EQ(InUse(), 2);
    struct Ask {
        int row, key, active;
    };
    const Ask running[] = {{kRow, 0, 1}, {kRow, 3, 1}, {kRow, -1, 1}, {kRow, 5, 0}, {kRow + 1, -1, 0}};
    for (const Ask& a : running) EXPECT_EQ(IsBoneEmitterActive(a.row, a.key), a.active) << a.row << " " << a.key;

    // A few frames: the emitters spawn their particles as they draw.
    for (int frame = 0; frame < 10; ++frame) {
        UpdateEmitters();
        UpdateBoneEmitters();
        DrawBoneEmitters();
    }
    // Stopping one key leaves the other running; a stopping emitter is no longer active although
    // its slot lingers with its particles.
    StopBoneEmitters(kRow, 0);
    const Ask stopped[] = {{kRow, 0, 0}, {kRow, 3, 1}, {kRow, -1, 1}};
    for (const Ask& a : stopped) EXPECT_EQ(IsBoneEmitterActive(a.row, a.key), a.active) << a.key;
    ASSERT_NE(Slot(kRow, 0), nullptr);
    EXPECT_TRUE(Slot(kRow, 0)->flags & BONEEMIT_STOPPING);
    StopBoneEmitters(kRow, -1);
    EXPECT_EQ(IsBoneEmitterActive(kRow, -1), 0);

    // The glow fades while the emitter stops, and the slot is freed once its particles are gone.
    ASSERT_EQ(Slot(kRow, 0)->alpha, 255);
    UpdateEmitters();
    UpdateBoneEmitters();
    ASSERT_NE(Slot(kRow, 0), nullptr) << "its particles still show";
    EXPECT_EQ(Slot(kRow, 0)->alpha, 247) << "the glow fades by 384 a second: 7.68 in 20 ms, cut down";
    for (int frame = 0; frame < 400 && InUse() > 0; ++frame) {
        UpdateEmitters();
        UpdateBoneEmitters();
        DrawBoneEmitters();
    }
    EXPECT_EQ(InUse(), 0);

    // A full table starts nothing more.
    for (int i = 0; i < kMaxBoneEmitters; ++i) StartBoneEmitter(kRow, 50, i, textures_, -1, 0);
    EXPECT_EQ(InUse(), kMaxBoneEmitters);
    StartBoneEmitter(kRow, 50, 99, textures_, -1, 0);
    EXPECT_EQ(IsBoneEmitterActive(kRow, 99), 0);
}

TEST_F(BoneEffects, AnEmitterGoesWithItsModelAndItsSoundStops) {
    const int entry = LoopSound();
    ASSERT_GE(entry, 0);
    StartBoneEmitter(kRow, 50, 0, textures_, 40, 0);
    const BoneEmitter* e = Slot(kRow, 0);
    ASSERT_NE(e, nullptr);
    const int handle = e->soundHandle;
    ASSERT_GE(handle, 0);
    ASSERT_NE(Sound_Emitter(entry, handle), nullptr);
    EXPECT_EQ(Sound_Emitter(entry, handle)->kind, EMIT_CREATURE) << "the sound follows the creature";
    EXPECT_EQ(Sound_Emitter(entry, handle)->index, kRow);

    FreeCreature();
    UpdateBoneEmitters();
    EXPECT_EQ(InUse(), 0) << "released at the next update";
    EXPECT_EQ(SFXCache_HasVoice(entry, handle), nullptr) << "its sound stopped";
    Audio_Close();
}

TEST_F(BoneEffects, AnEffectOnAMissingCreatureKeepsNoSoundAndStopsNoOther) {
    const int entry = LoopSound();
    ASSERT_GE(entry, 0);
    constexpr int kMissing = 30;
    ASSERT_EQ(Monster[kMissing].inUse, 0);
    const int32_t combat[4] = {0, 0, 0, 0};
    struct Effect {
        const char* what;
        int (*start)(const int32_t* textures, const int32_t* combat);
        void (*stop)();
    };
    const Effect effects[] = {
        {"a bone emitter",
         [](const int32_t* textures, const int32_t*) {
             StartBoneEmitter(kMissing, 50, 0, textures, 40, 0);
             for (const BoneEmitter& e : gBoneEmitters)
                 if ((e.flags & BONEEMIT_INUSE) && e.row == kMissing) return static_cast<int>(e.soundHandle);
             return -9;
         },
         [] {
             for (int i = 0; i < kMaxBoneEmitters; ++i)
                 if (gBoneEmitters[i].row == kMissing) ReleaseBoneEmitter(i);
         }},
        {"a burning weapon",
         [](const int32_t*, const int32_t* values) { return StartFireSword(kMissing, 0, 1000, values, 40, 0, kSword); },
         [] { StopFireSword(kMissing); }},
    };
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.what);
        // Another sound of the same entry plays as its instance 0.
        ASSERT_EQ(Sound_Play(entry, 1), 0);
        EXPECT_EQ(e.start(textures_, combat), -1) << "no instance kept";
        e.stop();
        EXPECT_NE(SFXCache_HasVoice(entry, 0), nullptr) << "the other sound plays on";
        Sound_Stop(entry, 0);
    }
    Audio_Close();
}

TEST_F(BoneEffects, ABurningWeaponGivesItsValuesUntilItEnds) {
    const int32_t combat[4] = {10, 25, 9, 30};
    EXPECT_EQ(StartFireSword(kRow, 0, 1000, combat, -1, 11, kSword), -1) << "no sound, no handle";
    const int index = FindFireSword(kRow);
    ASSERT_GE(index, 0);
    int toHit = 0, damage = 0, hitKind = 0, fireKind = 0;
    ASSERT_TRUE(FireSwordValues(kRow, &toHit, &damage, &hitKind, &fireKind));
    EXPECT_EQ(toHit, 10);
    EXPECT_EQ(damage, 25);
    EXPECT_EQ(hitKind, 9);
    EXPECT_EQ(fireKind, 30);
    EXPECT_FALSE(FireSwordValues(kRow + 1, &toHit, &damage, &hitKind, &fireKind));

    // Each update spends the frame and lays the blade along the sword in the hand.
    UpdateFireSwords();
    EXPECT_EQ(gFireSwords[index].timeLeftMs, 980);
    float base[3], tip[3];
    ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, 32.0f, base, tip), 0);
    EXPECT_LT(Distance(gFireSwords[index].bladeTip, tip), 0.01f);
    EXPECT_LT(Distance(gFireSwords[index].bladeBase, base), 0.01f);
    // A restart for the row takes the same record with the new values.
    const int32_t other[4] = {1, 2, 3, 4};
    StartFireSword(kRow, 1, 500, other, -1, 0, kSword);
    EXPECT_EQ(FindFireSword(kRow), index);
    EXPECT_EQ(gFireSwords[index].timeLeftMs, 500);

    // What ends it at its next update.
    struct End {
        const char* why;
        int kind, ms, item;
        bool ends;
    };
    const End ends[] = {
        {"time left", 0, 1000, kSword, false},   {"no time", 0, 0, kSword, true},
        {"the last frame", 0, 20, kSword, true}, {"an unknown look", 3, 1000, kSword, true},
        {"no weapon", 0, 1000, 0, true},
    };
    for (const End& e : ends) {
        StartFireSword(kRow, e.kind, e.ms, combat, -1, 0, e.item);
        UpdateFireSwords();
        EXPECT_EQ(FindFireSword(kRow) >= 0, !e.ends) << e.why;
    }
    StartFireSword(kRow, 0, 1000, combat, -1, 0, kSword);
    Monster[kRow].inUse = 0;
    UpdateFireSwords();
    EXPECT_EQ(FindFireSword(kRow), -1) << "its wielder left";
    Monster[kRow].inUse = 1;
    StartFireSword(kRow, 0, 1000, combat, -1, 0, kSword);
    StopFireSword(kRow);
    EXPECT_EQ(FindFireSword(kRow), -1);

    // Sixteen burn at once; the seventeenth is refused.
    for (int row = 20; row < 20 + kMaxFireSwords; ++row) StartFireSword(row, 0, 1000, combat, -1, 0, kSword);
    EXPECT_EQ(StartFireSword(kRow, 0, 1000, combat, -1, 0, kSword), -1);
    EXPECT_EQ(FindFireSword(kRow), -1);
}

TEST_F(BoneEffects, BoltsKeepTheirLastThirtyTwoPointsAndFade) {
    const int32_t combat[4] = {0, 0, 0, 0};
    StartFireSword(kRow, 0, 10000, combat, -1, 0, kSword);
    const int index = FindFireSword(kRow);
    ASSERT_GE(index, 0);
    UpdateFireSwords();
    FireSwordEffect& f = gFireSwords[index];
    const float length = Vec3_Length(f.blade);
    ASSERT_GT(length, 700.0f);
    DrawFireSwords();
    EXPECT_EQ(f.ringIndex, 1);
    EXPECT_EQ(f.boltActive[0], 1);
    EXPECT_EQ(f.boltMs[0], 100);
    EXPECT_EQ(f.boltCount[0], static_cast<int>(length / 64.0f + 2.0f)) << "every point of a sword's bolt is kept";
    // Every stored point lies on the blade's line, within its ends.
    for (int p = 0; p < f.boltCount[0]; ++p) {
        float along[3];
        Vec3_SubOut(f.boltPoints[0][p], f.bladeBase, along);
        EXPECT_LE(Vec3_Length(along), length + 0.01f);
        EXPECT_GE(Vec3_Dot(along, f.blade), 0.0f);
        EXPECT_GT(f.boltSizes[0][p], 60.0f);
    }
    // A blade three times as long draws more points in its first frame but keeps 32.
    for (int k = 0; k < 3; ++k) f.blade[k] *= 3.0f;
    DrawFireSwords();
    EXPECT_EQ(f.boltCount[1], kFireSwordBoltPoints);
    // The first bolt has lost one frame; four more frames end it.
    EXPECT_EQ(f.boltMs[0], 80);
    for (int frame = 0; frame < 3; ++frame) DrawFireSwords();
    EXPECT_EQ(f.boltActive[0], 1);
    EXPECT_EQ(f.boltMs[0], 20);
    DrawFireSwords();
    EXPECT_EQ(f.boltActive[0], 0);
    EXPECT_EQ(f.boltMs[0], 0);
}

TEST_F(BoneEffects, ATrailRecordsTheBladeAndFades) {
    GOBJ* sword = body_->attach[0] ? body_->attach[0]->object : nullptr;
    for (int s = 0; !sword && s < 16; ++s)
        if (body_->attach[s] && body_->attach[s]->object) sword = body_->attach[s]->object;
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(sword->tag, OBJTAG_ATTACH + kSword);
    ASSERT_EQ(sword->kindCode, 4);

    StartWeaponTrail(sword, body_, kTrailTexture, 200);
    WeaponTrail* t = sword->trail;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->visibleMask, 1u) << "the first pair is recorded at once";
    EXPECT_EQ(t->timers[0], kTrailPointMs);
    float base[3], tip[3];
    ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, 0.0f, base, tip), 0);
    EXPECT_LT(Distance(t->tipPoints[0], tip), 0.01f) << "the sword's own blade";
    EXPECT_LT(Distance(t->basePoints[0], base), 0.01f);

    // Forty frames of swing: the ring holds the last 32 pairs.
    for (int i = 1; i < 40; ++i) AddWeaponTrailPoint(sword, body_);
    EXPECT_EQ(t->writeIndex, 40 % kTrailPoints);
    EXPECT_EQ(t->visibleMask, 0xFFFFFFFFu);
    // A wielder that is not a creature adds nothing.
    GOBJ prop{};
    prop.tag = OBJTAG_PROP + 3;
    AddWeaponTrailPoint(sword, &prop);
    EXPECT_EQ(t->writeIndex, 40 % kTrailPoints);

    // The weapon is no longer drawn: its pairs fade within 150 ms and the record is freed.
    gFrameMs = 50;
    DrawWeaponTrails();
    EXPECT_EQ(t->timers[0], 100);
    DrawWeaponTrails();
    EXPECT_EQ(t->flags, TRAIL_INUSE);
    DrawWeaponTrails();
    EXPECT_EQ(t->visibleMask, 0u);
    EXPECT_EQ(t->flags, 0) << "freed";
    EXPECT_EQ(sword->trail, t) << "the stale pointer stays until the next point";
    AddWeaponTrailPoint(sword, body_);
    EXPECT_EQ(sword->trail, nullptr);
}

TEST_F(BoneEffects, AStoppedTrailFadesWhileANewOneRecords) {
    GOBJ weapon{};
    weapon.tag = OBJTAG_ATTACH + kSword;
    weapon.kindCode = 4;
    StartWeaponTrail(&weapon, body_, kTrailTexture, 255);
    WeaponTrail* first = weapon.trail;
    ASSERT_NE(first, nullptr);
    StopWeaponTrail(&weapon);
    EXPECT_EQ(weapon.trail, nullptr);
    EXPECT_EQ(first->flags, TRAIL_INUSE | TRAIL_ENDING);
    StartWeaponTrail(&weapon, body_, kTrailTexture, 255);
    ASSERT_NE(weapon.trail, nullptr);
    EXPECT_NE(weapon.trail, first) << "a new record";
    AddWeaponTrailPoint(&weapon, body_);
    EXPECT_EQ(first->visibleMask, 1u) << "the ending trail records no more";
    gFrameMs = 200;
    DrawWeaponTrails();
    EXPECT_EQ(first->flags, 0);
    StopWeaponTrail(&weapon);

    // All 32 records in use: the weapon gets no trail.
    GOBJ weapons[kMaxWeaponTrails] = {};
    for (GOBJ& w : weapons) StartWeaponTrail(&w, body_, kTrailTexture, 255);
    GOBJ late{};
    StartWeaponTrail(&late, body_, kTrailTexture, 255);
    EXPECT_EQ(late.trail, nullptr);
    StartWeaponTrail(nullptr, body_, kTrailTexture, 255);  // nothing for no weapon
    for (GOBJ& w : weapons) StopWeaponTrail(&w);
}

TEST_F(BoneEffects, BladesLieAlongTheHandBySize) {
    constexpr int kItem = 900;
    ItemDef saved = gItemData[kItem];
    float h0[3], h1[3];
    ASSERT_EQ(GetRightHandPoints(body_, h0, h1), 0);
    float d[3];
    Vec3_SubOut(h1, h0, d);
    ASSERT_GT(Vec3_Length(d), 0.0f) << "the demo hand has its tip bone";
    Vec3_Normalize(d);
    struct Size {
        int itemClass, group;
        float start, length;
    };
    const Size sizes[] = {{ITEMCLASS_WEAPON, 1, 104, 748}, {ITEMCLASS_WEAPON, 2, 80, 960},
                          {ITEMCLASS_WEAPON, 3, 80, 1200}, {ITEMCLASS_WEAPON, 4, 104, 380},
                          {ITEMCLASS_WEAPON, 0, 104, 748}, {ITEMCLASS_ARMOUR, 3, 104, 748}};
    for (const Size& s : sizes) {
        gItemData[kItem].itemClass = static_cast<int16_t>(s.itemClass);
        gItemData[kItem].weaponGroup = static_cast<int16_t>(s.group);
        float base[3], tip[3];
        ASSERT_EQ(GetWeaponBladePoints(kRow, kItem, 16.0f, base, tip), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(base[k], h0[k] + d[k] * s.start, 0.05f) << s.group;
            EXPECT_NEAR(tip[k], base[k] + d[k] * (s.length + 16.0f), 0.05f) << s.group;
        }
    }
    gItemData[kItem] = saved;
    // The left hand has its own bones; a free row has no blade and leaves the outputs alone.
    float left[3], leftTip[3], right[3], rightTip[3];
    ASSERT_EQ(GetWeaponBladePointsLeft(kRow, kSword, 0.0f, left, leftTip), 0);
    ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, 0.0f, right, rightTip), 0);
    EXPECT_GT(Distance(left, right), 10.0f);
    float untouched[3] = {1, 2, 3}, untouchedTip[3] = {4, 5, 6};
    EXPECT_EQ(GetWeaponBladePoints(kRow + 1, kSword, 0.0f, untouched, untouchedTip), -1);
    EXPECT_EQ(untouched[0], 1.0f);
    EXPECT_EQ(untouchedTip[2], 6.0f);
}

// The sword in the hand is drawn where its trail and glow go: standing, in the sway of the
// idle motion and through a chop, both blade points lie on the drawn sword's long axis between
// its hilt and its point, and the second is the point.
TEST_F(BoneEffects, TheBladePointsLieOnTheDrawnSword) {
    GOBJ* sword = nullptr;
    for (GOBJAttachSlot* slot : body_->attach)
        if (slot && slot->object && slot->object->tag == OBJTAG_ATTACH + kSword) sword = slot->object;
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(sword->model, nullptr);
    // The kit's scene of the model file the sword's item names.
    const kit::GlbScene scene = kit::DemoObjectScene(objdefs::kItemRows.rows[Item_Def(kSword).modelId].file);
    ASSERT_FALSE(scene.meshes.empty());
    struct Pose {
        int slot;
        float clock;
    };
    constexpr int kChop = 9;
    const Pose poses[] = {{0, 0.0f}, {0, 0.5f}, {kChop, 0.15f}, {kChop, 0.3f}};
    for (const Pose& p : poses) {
        gModelClock = 0.0f;
        ASSERT_GE(SetZEMModelBaseAnimation(body_->model, p.slot, 0, 0.0f, 1.0f), 0) << p.slot;
        gModelClock = p.clock;
        float base[3], tip[3];
        ASSERT_EQ(GetWeaponBladePoints(kRow, kSword, 0.0f, base, tip), 0);
        DrawObjectAttachments(body_, 0);  // hangs the sword in the hand as a drawn frame does
        plat::Matrix4 w;
        ZEMModel_WorldMatrix(sword->model, nullptr, &w);
        auto toWorld = [&w](const float* v, float* out) {
            for (int k = 0; k < 3; ++k) out[k] = v[0] * w.m[0][k] + v[1] * w.m[1][k] + v[2] * w.m[2][k] + w.m[3][k];
        };
        // The drawn sword: from its grip (the model's origin) to its point, the middle of the
        // vertices farthest from the grip.
        const float origin[3] = {0, 0, 0};
        float grip[3];
        toWorld(origin, grip);
        std::vector<std::array<float, 3>> drawn;
        float reach = 0;
        for (const kit::GlbMesh& m : scene.meshes)
            for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
                std::array<float, 3> v;
                toWorld(&m.positions[i], v.data());
                drawn.push_back(v);
                reach = std::max(reach, Distance(v.data(), grip));
            }
        float point[3] = {0, 0, 0};
        int ends = 0;
        for (const auto& v : drawn)
            if (Distance(v.data(), grip) > reach - 1.0f) {
                for (int k = 0; k < 3; ++k) point[k] += v[k];
                ++ends;
            }
        for (float& c : point) c /= static_cast<float>(ends);
        float axis[3];
        Vec3_SubOut(point, grip, axis);
        const float length = Vec3_Length(axis);
        ASSERT_GT(length, 100.0f);
        Vec3_Normalize(axis);
        auto along = [&](const float* q) {
            return (q[0] - grip[0]) * axis[0] + (q[1] - grip[1]) * axis[1] + (q[2] - grip[2]) * axis[2];
        };
        float hilt = 0;
        for (const auto& v : drawn) hilt = std::min(hilt, along(v.data()));
        for (const float* q : {base, tip}) {
            const float t = along(q);
            float off[3];
            for (int k = 0; k < 3; ++k) off[k] = q[k] - grip[k] - axis[k] * t;
            EXPECT_LT(Vec3_Length(off), 16.0f)
                << "within the blade's thickness of its axis, pose " << p.slot << " at " << p.clock;
            EXPECT_GT(t, hilt) << "past the hilt";
            EXPECT_LT(t, length + 4.0f) << "not beyond the point";
        }
        EXPECT_NEAR(along(tip), length, 4.0f) << "the second blade point is the sword's point";
        EXPECT_GT(along(base), 0.0f) << "the first lies ahead of the grip";
    }
}

TEST_F(BoneEffects, DecalHooksKeepTheirTableAndStopSoundsWhenFreed) {
    const int entry = LoopSound();
    ASSERT_GE(entry, 0);
    static const float kZero[3] = {0, 0, 0};
    const int handle = Sound_PlayAt(entry, 1, EMIT_CREATURE, kRow, kZero);
    ASSERT_GE(handle, 0);
    gCreatureDecals[3] = {1, 40, handle};
    gCreatureDecals[5] = {0, 40, 7};  // not in use: left alone
    UpdateDecals();
    DrawDecals();
    EXPECT_EQ(gCreatureDecals[3].flags, 1) << "the frame's hooks leave the records";
    FreeDecals();
    EXPECT_EQ(gCreatureDecals[3].flags, 0);
    EXPECT_EQ(gCreatureDecals[3].soundHandle, -1);
    EXPECT_EQ(SFXCache_HasVoice(entry, handle), nullptr) << "its sound stopped";
    EXPECT_EQ(gCreatureDecals[5].soundHandle, 7);
    InitDecals();
    EXPECT_EQ(gCreatureDecals[5].soundHandle, -1);
    Audio_Close();
}
