// The model manager over the demo tree's models on the recording card: loading every kind,
// alternative models, controls in their layers, cues, placement and bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/particles.h"
#include "platform/sys/files.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/model_files.h"

using namespace cardtest;

namespace {

// Drives the model manager on the recording card and checks what it leaves in the model table, the
// instances and the log. ModelInfoTable holds one shared record per model index, with its files,
// animations and textures, while a ZEMModel is one loaded instance with its own controls and
// placement. The animation tests start controls, move the global gModelClock by hand or through
// RunTo, and read the weights and slots back. That clock and the table outlive a single call, so
// the tests set or reopen what they depend on and free instances before unloading records.
constexpr int kBody = 1;       // the first player body
constexpr int kGeneric = 17;   // the generic creature
constexpr int kHelmet = 2040;  // its helmet, an alternative model
constexpr int kChest = 172;
// These index the animation arrays of a ModelInfo. Control numbers such as baseSlot, or the result
// of SetZEMModelBaseAnimation, index the arrays of the instance instead; m->anim[c] leads from a
// control to its animation slot.
constexpr int kSlotIdle = 0, kSlotWalk = 1, kSlotAttack = 9;

void OpenManager() { OpenModelManager(Backend::Recording); }

// An index that no kind has yields the first kind and not a failure, so pass only indices from the
// demo list.
const kit::DemoModelKind& Kind(int index) {
    for (const kit::DemoModelKind& k : kit::DemoModelKinds())
        if (k.index == index) return k;
    return kit::DemoModelKinds().front();
}

// A line shorter than the prefix does not match, because compare clips its range to the line's
// end.
bool LogHasPrefix(const std::string& prefix) {
    for (const std::string& l : Log())
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Advances the model clock to `t` in frames of `step` seconds, running the per-frame upkeep.
void RunTo(ZEMModel* m, float t, float step = 0.02f) {
    gFrameSec = step;
    // The loop ends only because ZEMGranny_RecenterClocks advances gModelClock by gFrameSec. The
    // small margin lets the last frame run despite float rounding: from 10.0 to 10.1 in steps of
    // 0.02 takes five frames. A target less than one step ahead runs none.
    while (gModelClock + step <= t + 1e-5f) {
        // The clock moves first, so the controls are brought up to date at the new frame's time.
        ZEMGranny_RecenterClocks();
        UpdateZEMModelControls(m);
    }
}

// The control's set weight times its ease multiplier at gModelClock. A base counts up to 1 and a
// part layer up to 100, so compare a result with the scale of its own kind.
float Weight(ZEMModel* m, int c) {
    plat::SetModelClock(m->parts[0].instance, gModelClock);
    return plat::GetControlWeight(m->control[c]) * plat::GetControlEaseCurveMultiplier(m->control[c]);
}

}  // namespace

// Walks the kinds in list order, which requires a parent to come before its alternative: byIndex
// would otherwise create a null entry and pass that as the parent.
TEST(ModelManager, EveryDemoModelLoadsAndFrees) {
    OpenManager();
    std::vector<ZEMModel*> made;
    std::map<int, ZEMModel*> byIndex;
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) {
        SCOPED_TRACE(k.file);
        // Only a kind whose first animation sits in slot 0 starts playing on load. The others pass
        // ZEMLOAD_NOANIM and must end up with no base control, baseSlot -1.
        int flags = k.animations.empty() || k.animations[0].first != 0 ? ZEMLOAD_NOANIM : 0;
        ZEMModel* m =
            k.parent ? LoadGrannyALTModel(k.index, 0, byIndex[k.parent], flags) : LoadGrannyModel(k.index, 0, flags);
        ASSERT_NE(m, nullptr);
        byIndex[k.index] = m;
        ModelInfo* info = GranModelIndex(m);
        EXPECT_EQ(m->partCount, info->partCount);
        EXPECT_EQ(m->baseSlot, flags ? -1 : 0);
        EXPECT_EQ(m->useLod, k.parent ? 0 : 1) << "every base model has its side file";
        for (const auto& [slot, file] : k.animations) EXPECT_TRUE(info->animFlags[slot] & ANIMF_LOADED) << file;
        made.push_back(m);
    }
    // A load can succeed and still have logged a complaint, so the absence of these prefixes is
    // checked once over the whole run of loads.
    EXPECT_FALSE(LogHasPrefix("GRANNY LOG (2")) << "no warning";
    EXPECT_FALSE(LogHasPrefix("GRANNY LOG (3"));
    EXPECT_FALSE(LogHasPrefix("GRANNY LOAD"));
    EXPECT_FALSE(LogHasPrefix("SETZEMANIM"));
    EXPECT_FALSE(LogHasPrefix("LOD FILE"));
    EXPECT_FALSE(LogHasPrefix("loadCacheTexture"));

    // The helmet shares its parent's body texture and animations and owns none of them.
    ModelInfo& parent = ModelInfoTable[kGeneric];
    ModelInfo& alt = ModelInfoTable[kHelmet];
    int shared = 0;
    // Empty texture pointers are skipped, since two null entries would otherwise count as a shared
    // texture.
    for (int t = 0; t < alt.textureCount; ++t)
        for (int p = 0; p < parent.textureCount; ++p)
            if (alt.textures[t].texture && alt.textures[t].texture == parent.textures[p].texture) {
                ++shared;
                EXPECT_FALSE(alt.textures[t].flags & MATF_OWNED);
            }
    EXPECT_GE(shared, 1);
    int loaded = 0;
    // The alternative's slots must point at the parent's very animations, and a null animFile
    // shows that it holds no file of its own to release.
    for (int s = 0; s < kModelAnimSlots; ++s)
        if (alt.animFlags[s] & ANIMF_LOADED) {
            ++loaded;
            EXPECT_EQ(alt.anim[s], parent.anim[s]);
            EXPECT_EQ(alt.animFile[s], nullptr);
        }
    EXPECT_EQ(loaded, static_cast<int>(Kind(kGeneric).animations.size()));

    // The sword's texture comes from the shared cache.
    ModelInfo& sword = ModelInfoTable[752];
    // Each assertion guards the indexing of the next: a part, then a material in its first mesh,
    // then a material that is not null.
    ASSERT_GE(sword.partCount, 1);
    ASSERT_GE(sword.parts[0].meshes[0].materialCount, 1);
    ASSERT_NE(sword.parts[0].meshes[0].materials[0], nullptr);
    EXPECT_NE(sword.parts[0].meshes[0].materials[0]->cache, nullptr);

    // Instances go first, then the alternative, then the base models, because the helmet's record
    // points at animations and textures its parent owns.
    for (ZEMModel* m : made) FreeZEMModelInstance(m);
    UnloadGrannyALTModel(kHelmet);
    for (const kit::DemoModelKind& k : kit::DemoModelKinds())
        if (!k.parent) UnloadGrannyModel(k.index);
    EXPECT_EQ(ModelInfoTable[kBody].file, nullptr);
    // A second load reads the file again.
    ZEMModel* again = LoadGrannyModel(kBody, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(again, nullptr);
    FreeZEMModelInstance(again);
    UnloadGrannyModel(kBody);
}

TEST(ModelManager, LodFileThatDoesNotFitIsIgnored) {
    OpenManager();
    // The chest's side file claims one mesh more than the model has.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(plat::ReadWholeFile("grn_model/PROP_CHEST.LOD", &bytes));
    // Only the copy in memory changes here; the load sees the new count once the bytes are written
    // back.
    bytes[8] = static_cast<unsigned char>(bytes[8] + 1);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream("grn_model/PROP_CHEST.LOD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ZEMModel* m = LoadGrannyModel(kChest, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->useLod, 0);
    EXPECT_EQ(ModelInfoTable[kChest].lod, nullptr);
    // A record named ".grn" reads the ".gr2" of the same name.
    ModelInfo_SetModel(173, "PROP_CHEST.grn", 1.0f);
    ZEMModel* grn = LoadGrannyModel(173, 0, ZEMLOAD_NOANIM);
    EXPECT_NE(grn, nullptr);
    FreeZEMModelInstance(grn);
    FreeZEMModelInstance(m);
}

TEST(ModelManager, TableRulesAndClockWrap) {
    OpenManager();
    ZEMModel probe{};
    for (int bad : {0, 2074}) {
        probe.modelIndex = static_cast<int16_t>(bad);
        EXPECT_EQ(GranModelIndex(&probe), nullptr);
        EXPECT_TRUE(LogHas("GranModelIndex: Invalid zemModelIndex = " + std::to_string(bad)));
    }
    ModelInfo* r = &ModelInfoTable[kBody];
    // 63 letters and the terminator fill 64 bytes, the longest name accepted. Naming a slot only
    // marks it as wanted and loads nothing.
    SetZEMModelAnimInfo(r, 5, std::string(63, 'a').c_str());
    EXPECT_EQ(std::strlen(r->animName[5]), 63u);
    EXPECT_EQ(r->animFlags[5], ANIMF_WANTED);
    // Takes the wanted mark back, so the load below is not asked for the 63-letter name.
    r->animFlags[5] = 0;
    ModelInfo_SetAnimDropFlag(r, 7);  // never loaded: only loses the mark
    ZEMModel* m = LoadGrannyModel(kBody, 0, 0);
    ASSERT_NE(m, nullptr);
    // The drop flag only marks the slot. UnloadZEMModelDroppedAnimations does the removal, and the
    // walk, which was not marked, must stay loaded.
    ModelInfo_SetAnimDropFlag(r, kSlotAttack);
    UnloadZEMModelDroppedAnimations(kBody);
    EXPECT_EQ(r->animFlags[kSlotAttack], 0);
    EXPECT_EQ(r->animFlags[7], 0);
    EXPECT_TRUE(r->animFlags[kSlotWalk] & ANIMF_LOADED);

    // Recentring moves every clock back together.
    gModelClock = 3599.0f;
    ASSERT_GE(SetZEMModelBaseAnimation(m, kSlotWalk, 0, 0, 1.0f), 0);
    // Three frames of 0.5 s from 3599 would reach 3600.5; the expected 0.5 shows that 3600 was
    // taken off on the way.
    gFrameSec = 0.5f;
    ZEMGranny_RecenterClocks();
    plat::SetModelClock(m->parts[0].instance, gModelClock);
    float before = plat::GetControlRawLocalClock(m->control[m->baseSlot]);
    ZEMGranny_RecenterClocks();
    ZEMGranny_RecenterClocks();
    EXPECT_NEAR(gModelClock, 0.5f, 1e-3f);
    plat::SetModelClock(m->parts[0].instance, gModelClock);
    float duration = ModelInfoTable[kBody].anim[kSlotWalk]->duration;
    // The loop may have wrapped between the two readings, so one duration is added before fmod.
    // With a duration of 1.2, going from 0.5 to 0.3 gives 0.3 - 0.5 + 1.2 = 1.0, the second that
    // passed.
    EXPECT_NEAR(std::fmod(plat::GetControlRawLocalClock(m->control[m->baseSlot]) - before + duration, duration),
                std::fmod(1.0f, duration), 1e-3f);
    FreeZEMModelInstance(m);
}

TEST(ModelManager, TooLongAnimationNameIsFatal) {
    // The call runs in a child process, so its exit does not end the test program and the table
    // here stays as it was. 64 letters need 65 bytes with the terminator, one too many.
    EXPECT_EXIT(SetZEMModelAnimInfo(&ModelInfoTable[3], 0, std::string(64, 'a').c_str()), ::testing::ExitedWithCode(1),
                "");
    EXPECT_TRUE(LogHasPrefix("KORVEX ERROR: SetZEMModelAnimInfo: FILENAME > 64 bytes aaaa"));
}

TEST(ModelControls, EasedBaseReachesFullWeightAndCompletes) {
    OpenManager();
    ZEMModel* m = LoadGrannyModel(kBody, 0, 0);
    ASSERT_NE(m, nullptr);
    // A round start time makes the checkpoints plain offsets: 10.1 is a third of the way through
    // the 0.3 s ease, and 10.3 is its end.
    gModelClock = 10.0f;
    int idle = m->baseSlot;
    int c = SetZEMModelBaseAnimation(m, kSlotAttack, 1, 0.3f, 1.0f);
    ASSERT_GE(c, 0);
    EXPECT_EQ(m->baseSlot, c);
    float duration = ModelInfoTable[kBody].anim[kSlotAttack]->duration;
    RunTo(m, 10.1f);
    EXPECT_GT(Weight(m, c), 0.0f);
    EXPECT_LT(Weight(m, c), 1.0f);
    EXPECT_LT(Weight(m, idle), 1.0f) << "the previous base fades out";
    RunTo(m, 10.3f);
    EXPECT_NEAR(Weight(m, c), 1.0f, 1e-4f);
    EXPECT_EQ(m->anim[idle], -1) << "the faded base completed and was freed";
    // When the control completes, its followUp value must be handed on to lastFollowUp; 42 is
    // merely recognisable.
    m->followUp[c] = 42;
    RunTo(m, 10.0f + duration - 0.04f);
    EXPECT_EQ(m->anim[c], kSlotAttack);
    RunTo(m, 10.0f + duration + 0.02f);
    EXPECT_EQ(m->anim[c], -1);
    EXPECT_EQ(m->baseSlot, -1);
    EXPECT_EQ(m->lastFollowUp, 42);
    FreeZEMModelInstance(m);
}

TEST(ModelControls, LayersAppendAndTrim) {
    OpenManager();
    ZEMModel* m = LoadGrannyModel(kBody, 0, 0);
    ASSERT_NE(m, nullptr);
    // Three base starts 0.1 s apart keep the newest and at most two fading controls.
    for (int i = 0; i < 3; ++i) {
        // The starts are 0.1 s apart and ease over 0.3 s, so older bases are still fading when the
        // next one begins.
        ASSERT_GE(SetZEMModelBaseAnimation(m, i % 2 ? kSlotWalk : kSlotIdle, 0, 0.3f, 1.0f), 0);
        RunTo(m, gModelClock + 0.1f, 0.05f);
    }
    int bases = 0;
    for (int c = 0; c < kZEMControls; ++c) bases += m->kind[c] == ZEMCTRL_BASE;
    EXPECT_LE(bases, 3);
    // A layer with one loop fades out over the last half second and completes.
    int layer = SetZEMModelPartAnimation(m, kSlotAttack, 1, 0.2f, 1.0f);
    ASSERT_GE(layer, 0);
    EXPECT_EQ(m->layer1Slot, layer);
    // One loop lasts one duration from now, so end - 0.25 falls halfway through the half-second
    // fade, where the weight lies between 0 and the layer's full 100.
    float end = gModelClock + ModelInfoTable[kBody].anim[kSlotAttack]->duration;
    RunTo(m, end - 0.25f);
    EXPECT_LT(Weight(m, layer), 100.0f);
    EXPECT_GT(Weight(m, layer), 0.0f);
    RunTo(m, end + 0.05f);
    EXPECT_EQ(m->layer1Slot, -1);
    // An append eases in over no more than what is left of the base.
    int base = SetZEMModelBaseAnimation(m, kSlotAttack, 1, 0, 1.0f);
    RunTo(m, gModelClock + 0.2f);
    // The time left is worked out from the instance's own clock, which must be brought up to
    // gModelClock before asking.
    plat::SetModelClock(m->parts[0].instance, gModelClock);
    float left = plat::GetControlDurationLeft(m->control[base]);
    float now = gModelClock;
    // Asks for an ease 5 s longer than the base has left. Unless it were cut to that remainder,
    // the weight would still be far below 1 when the base ends and the queued control takes over.
    int queued = AppendZEMModelBaseAnimation(m, kSlotWalk, 0, left + 5.0f, 1.0f);
    ASSERT_GE(queued, 0);
    EXPECT_EQ(m->queuedSlot, queued);
    RunTo(m, now + left + 0.03f);
    EXPECT_EQ(m->baseSlot, queued);
    EXPECT_NEAR(Weight(m, queued), 1.0f, 1e-4f);
    FreeZEMModelInstance(m);
}

TEST(ModelControls, CuesFireOncePerLoop) {
    OpenManager();
    Monster[3].position[0] = 100;
    // The tag ties the instance to Monster[3], whose x of 100 is where the puffs must appear.
    ZEMModel* m = LoadGrannyModel(kBody, OBJTAG_MONSTER | 3, 0);
    ASSERT_NE(m, nullptr);
    int c = SetZEMModelBaseAnimation(m, kSlotWalk, 0, 0, 1.0f);
    // The cue lies 500 ms into the loop, hence the demand below that the walk last longer than 0.5
    // s.
    AddZEMModelAnimCue(m, c, 500.0f, 0, 2, 0);
    float duration = ModelInfoTable[kBody].anim[kSlotWalk]->duration;
    ASSERT_GT(duration, 0.5f);
    InitEmitterPresets();
    InitParticles();
    // Covers three loops and stops before a fourth cue. With a duration of 1.0 the cues fall at
    // 0.5, 1.5 and 2.5, and the run ends near 3.01.
    RunTo(m, gModelClock + 3 * duration + 0.01f, 0.01f);
    // Cue kind 2: a smoke puff at twice the size where the creature stands.
    int puffs = 0;
    for (const Emitter& e : gEmitters) {
        if (!(e.flags & EMITF_INUSE)) continue;
        ++puffs;
        EXPECT_EQ(e.preset, 65);
        EXPECT_EQ(e.textures[0], 109);
        EXPECT_EQ(e.position[0], 100.0f);
        EXPECT_EQ(e.sizeBase, gEmitterPresets[65].sizeBase * 2);
    }
    EXPECT_EQ(puffs, 3);
    FreeZEMModelInstance(m);
}

TEST(ModelControls, BaseAndUpperLayerBlendAsTheRuntimeDoes) {
    OpenManager();
    ZEMModel* m = LoadGrannyModel(kBody, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    gModelClock = 2.0f;
    ASSERT_GE(SetZEMModelBaseAnimation(m, kSlotWalk, 0, 0, 1.0f), 0);
    ASSERT_GE(SetZEMModelPartAnimation(m, kSlotAttack, 0, 0.2f, 1.0f), 0);
    // At 0.35 s the 0.2 s ease is over, so the layer stands at full weight in both blends.
    gModelClock = 2.35f;
    PoseZEMModel(m, true);

    // The same blend built directly on the runtime.
    const ModelInfo& info = ModelInfoTable[kBody];
    const plat::Model* model = &info.fileInfo->models[0];
    plat::ModelInstance* ref = plat::InstantiateModel(model);
    // The reference must repeat what the manager sets: the same start time, endless loops, weight
    // 100 for the attack and an ease from 2.0 to 2.2. A change to those values in the manager
    // belongs here too.
    plat::ModelControl* walk = plat::PlayControlledAnimation(2.0f, info.anim[kSlotWalk], ref);
    plat::SetControlLoopCount(walk, 0);
    plat::EaseControlIn(walk, 0, true);
    plat::ModelControl* attack = plat::PlayControlledAnimation(2.0f, info.anim[kSlotAttack], ref);
    plat::SetControlLoopCount(attack, 0);
    plat::SetControlWeight(attack, 100.0f);
    plat::SetControlEaseIn(attack, true);
    plat::SetControlEaseInCurve(attack, 2.0f, 2.2f, 0, 0, 0.01f, 1.0f);
    plat::SetModelClock(ref, 2.35f);
    int bones = static_cast<int>(model->skeleton->bones.size());
    plat::LocalPose* local = plat::NewLocalPose(bones);
    plat::WorldPose* world = plat::NewWorldPose(bones);
    plat::SampleModelAnimations(ref, 0, bones, local);
    plat::BuildWorldPose(model->skeleton, 0, bones, local, nullptr, world);
    // A hand, a calf and the head sample different branches of the skeleton. One bone index serves
    // both poses because both come from the same model.
    for (const char* bone : {"Bip01 R Hand", "Bip01 L Calf", "Bip01 Head"}) {
        SCOPED_TRACE(bone);
        int b = FindZEMModelBone(m, bone);
        ASSERT_GE(b, 0);
        const float* got = plat::GetWorldPose4x4(m->parts[0].worldPose, b);
        const float* want = plat::GetWorldPose4x4(world, b);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << k;
    }
    plat::FreeLocalPose(local);
    plat::FreeWorldPose(world);
    plat::FreeModelInstance(ref);
    FreeZEMModelInstance(m);
}

TEST(ModelPlacement, WorldToModelSpaceAndBones) {
    OpenManager();
    ZEMModel* m = LoadGrannyModel(kChest, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    const float at[3] = {10, 0, 5}, still[3] = {0, 0, 0};
    // World (x, y, z) is stored as (x, -z, y), so (10, 0, 5) becomes (10, -5, 0). Bone positions
    // come back in world order, which puts the bone's height of 60 in p[1].
    SetZEMModelPlacement(m, at, still);
    EXPECT_FLOAT_EQ(m->position[0], 10);
    EXPECT_FLOAT_EQ(m->position[1], -5);
    EXPECT_FLOAT_EQ(m->position[2], 0);
    // "EmitBase" stands 60 units above the chest's origin (model z up).
    float p[3] = {7, 7, 7}, mat[9];
    ASSERT_EQ(GetZEMModelBonePositionByName(m, "EmitBase", p, mat), 1);
    EXPECT_NEAR(p[0], 10, 1e-4f);
    EXPECT_NEAR(p[1], 60, 1e-4f);
    EXPECT_NEAR(p[2], 5, 1e-4f);
    EXPECT_EQ(GETGRANNYBONELIST(m), 3);
    EXPECT_NEAR(gBoneList[2][1], 60, 1e-4f);
    float untouched[3] = {7, 7, 7};
    EXPECT_EQ(GetZEMModelBonePositionByName(m, "NoSuchBone", untouched, mat), 0);
    EXPECT_EQ(untouched[0], 7);
    // Scale 2 makes rows of length 2; a quarter turn of heading moves the bone nowhere.
    m->scale = 2.0f;
    const float turn[3] = {0, 256, 0};
    SetZEMModelPlacement(m, at, turn);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(Vec3_Length(m->matrix + 3 * r), 2.0f, 1e-4f);
    ASSERT_EQ(GetZEMModelBonePositionByName(m, "EmitBase", p, mat), 1);
    EXPECT_NEAR(p[1], 120, 1e-3f);
    FreeZEMModelInstance(m);
}

TEST(ModelPlacement, MatrixAnglesRoundTrip) {
    const float cases[][3] = {{0, 0, 0}, {0, 256, 0}, {30, 100, -20}, {-60, 700, 45}, {100, -300, 10}, {0, 512, 0}};
    // No manager is opened here, so the test prepares the trig tables itself.
    TrigTables();
    for (const auto& a : cases) {
        SCOPED_TRACE(::testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        float m[9], back[3], again[9];
        Mat3_FromAngles(m, a);
        GetAnglesFromMatrix(back, m);
        // The angles come back in world order; an instance stores them first, third, second.
        const float stored[3] = {back[0], back[2], back[1]};
        Mat3_FromAngles(again, stored);
        // Matrices are compared and not angles, since different angles can give one rotation: with
        // 1024 to a full turn, a heading of 700 equals -324.
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(again[k], m[k], 2e-3f) << k;
    }
}
