/*
 * Runs the model runtime on small scenes built in memory and compares the results with values
 * worked out by hand. A scene is written to GLB bytes, read back as a model file and instantiated;
 * controls then play its animations, the model clock is set, and sampling fills a local pose from
 * which world matrices and skinned vertices follow. Controls and instances refer to data inside
 * the loaded file, so the file has to outlive them. Control state is read only after the clock has
 * been set to the moment of interest. The remaining tests give the reader damaged input that it
 * must refuse, and copy texture images into packed pixel formats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/model/model.h"
#include "tools/kit/glb_writer.h"
#include "tools/kit/model_files.h"

namespace {

constexpr float kPi = 3.14159265f;

// Owns one model file read from a scene and frees it at the end of the test. The pointer is null
// when the reader refuses the bytes, so check it before calling info() where loading itself is in
// question.
struct LoadedFile {
    plat::ModelFile* file = nullptr;
    explicit LoadedFile(const kit::GlbScene& scene) {
        // This buffer is gone when the constructor returns, so the loaded file has to stand on its
        // own copy of the data.
        std::vector<uint8_t> bytes = kit::GlbBytes(scene);
        file = plat::ReadModelFileFromMemory(bytes.data(), bytes.size(), "fixture");
    }
    ~LoadedFile() { plat::FreeModelFile(file); }
    plat::ModelFileInfo* info() { return plat::GetModelFileInfo(file); }
};

// A skeleton "Root" > "Spine1" (upper body) and "Root" > "Thigh", with a one-second animation
// turning the given bones about x by a constant angle.
kit::GlbScene Rig(const std::vector<std::pair<int, float>>& turns = {}) {
    kit::GlbScene s;
    s.nodes.resize(3);
    s.nodes[0].name = "Root";
    s.nodes[1].name = "Spine1";
    s.nodes[1].parent = 0;
    s.nodes[1].translation[2] = 10;
    s.nodes[2].name = "Thigh";
    s.nodes[2].parent = 0;
    s.nodes[2].translation[0] = 3;
    // Without turns the scene has no animation at all, which suits tests that need only the bones.
    if (!turns.empty()) {
        kit::GlbAnimation a;
        a.name = "turn";
        for (auto [node, angle] : turns) {
            kit::GlbChannel c;
            c.node = node;
            // Both keys hold the same rotation, so the pose does not depend on the clock, while
            // the last key still gives the animation its length of one second.
            c.times = {0, 1};
            float q[4];
            kit::AxisAngleQuat(1, 0, 0, angle, q);
            c.values.assign(q, q + 4);
            c.values.insert(c.values.end(), q, q + 4);
            a.channels.push_back(c);
        }
        s.animations.push_back(a);
    }
    return s;
}

// A GLB of the JSON text (padded with blanks) and the binary chunk, as given.
std::vector<uint8_t> RawGlb(std::string json, const std::vector<uint8_t>& bin) {
    while (json.size() % 4) json += ' ';
    // Only the JSON is padded here, so the caller must pass a binary chunk whose length is a
    // multiple of four; the callers use 4 and 36 bytes.
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) {
        // Writes the low byte first whatever the machine's own order: 2 becomes 2, 0, 0, 0.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    // The total counts the 12-byte file header and an 8-byte header for each chunk. With 100 bytes
    // of JSON and 4 of binary it is 12 + 8 + 100 + 8 + 4 = 132.
    u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(json.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    out.insert(out.end(), {'B', 'I', 'N', 0});
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

// Compares rotations, not components: q and -q turn alike, so the sign of the dot product is
// dropped. Both inputs must be unit length. The dot product is the cosine of half the angle
// between them, so the default tolerance lets through about 0.028 radians.
void ExpectQuat(const float* q, const float* want, float tol = 1e-4f) {
    float dot = 0;
    for (int i = 0; i < 4; ++i) dot += q[i] * want[i];
    EXPECT_NEAR(std::fabs(dot), 1.0f, tol);
}

}  // namespace

// Follows one control through ease-in, full weight, ease-out and completion by moving only the
// model clock. A second control then shows completion by loop count alone.
TEST(ModelControl, EasedCountedControlReachesFullWeightAndCompletes) {
    LoadedFile f(Rig({{1, 0.5f}}));
    ASSERT_NE(f.file, nullptr);
    plat::ModelInstance* inst = plat::InstantiateModel(&f.info()->models[0]);
    ASSERT_NE(inst, nullptr);
    const plat::Animation* anim = &f.info()->animations[0];
    ASSERT_FLOAT_EQ(anim->duration, 1.0f);

    // A base animation started at 10 with a 0.3 s blend, played twice, easing out at its end.
    plat::ModelControl* c = plat::PlayControlledAnimation(10, anim, inst);
    plat::SetControlSpeed(c, 1);
    plat::SetControlLoopCount(c, 2);
    plat::SetControlWeight(c, 1);
    plat::EaseControlIn(c, 0.3f, false);
    // Speed and loop count are set before this call because the time left depends on them: two
    // loops of one second at speed 1 leave 2, and the start at 10 makes the end 12.
    float end = plat::GetControlDurationLeft(c) + 10;
    EXPECT_FLOAT_EQ(end, 12);
    plat::SetControlEaseOut(c, true);
    // The ease-out curve runs from 11.7 to 12 and falls from 1 to 0, so 11.85 is its midpoint,
    // with a multiplier of 0.5.
    plat::SetControlEaseOutCurve(c, end - 0.3f, end, 1, 1, 0, 0);
    plat::CompleteControlAt(c, end);

    struct Case {
        float clock, multiplier;
        bool complete;
    };
    // The ease-in takes 0.3 s from the start at 10, so 10.15 is halfway up. The control counts as
    // complete at 12 exactly, not only after it.
    for (Case k : {Case{10, 0, false}, Case{10.15f, 0.5f, false}, Case{10.3f, 1, false}, Case{11, 1, false},
                   Case{11.85f, 0.5f, false}, Case{11.99f, 0.0f, false}, Case{12, 0, true}}) {
        plat::SetModelClock(inst, k.clock);
        // At 11.99 the curve is close to zero but not there, so the multiplier in that row is a
        // filler. The row is there to show that the control is not yet complete.
        if (k.clock != 11.99f) {
            EXPECT_NEAR(plat::GetControlEaseCurveMultiplier(c), k.multiplier, 1e-4) << k.clock;
        }
        EXPECT_EQ(plat::ControlIsComplete(c), k.complete) << k.clock;
    }
    // The clock goes back from 12 here, and the time left follows it: 12 - 11.5 = 0.5.
    plat::SetModelClock(inst, 11.5f);
    EXPECT_NEAR(plat::GetControlDurationLeft(c), 0.5f, 1e-5);

    // A counted control with no completion time completes when its loops are done.
    plat::ModelControl* layer = plat::PlayControlledAnimation(11.5f, anim, inst);
    plat::SetControlLoopCount(layer, 1);
    // The layer starts at 11.5 and plays one second, so 12.4 is just short of its end and 12.5 is
    // the end.
    plat::SetModelClock(inst, 12.4f);
    EXPECT_FALSE(plat::ControlIsComplete(layer));
    plat::SetModelClock(inst, 12.5f);
    EXPECT_TRUE(plat::ControlIsComplete(layer));
    // Both controls are past their ends at 12.5, so this frees the two of them; neither pointer
    // may be used afterwards.
    plat::FreeCompletedModelControls(inst);
    EXPECT_EQ(plat::GetModelControlCount(inst), 0);
    plat::FreeModelInstance(inst);
}

// The raw local clock is the position inside the current loop, in animation seconds, so it scales
// with speed and falls back at each wrap.
TEST(ModelControl, RawLocalClockDropsBackEachLoop) {
    LoadedFile f(Rig({{1, 0.5f}}));
    plat::ModelInstance* inst = plat::InstantiateModel(&f.info()->models[0]);
    const plat::Animation* anim = &f.info()->animations[0];
    plat::ModelControl* c = plat::PlayControlledAnimation(5, anim, inst);
    // A loop count of 0 means endless repetition, which is why this control is never reported
    // complete below.
    plat::SetControlLoopCount(c, 0);
    plat::SetControlSpeed(c, 2);
    struct Case {
        float clock, raw;
    };
    // At speed 2 a loop lasts half a second. Clock 5.3 gives 0.3 * 2 = 0.6; 5.6 gives 1.2, which
    // wraps to 0.2; 6.2 gives 2.4, which wraps to 0.4. Before the start the position stays at 0.
    for (Case k : {Case{4, 0}, Case{5, 0}, Case{5.3f, 0.6f}, Case{5.6f, 0.2f}, Case{6.2f, 0.4f}}) {
        plat::SetModelClock(inst, k.clock);
        EXPECT_NEAR(plat::GetControlRawLocalClock(c), k.raw, 1e-4) << k.clock;
    }
    EXPECT_FALSE(plat::ControlIsComplete(c));                  // repeats until replaced
    // At 6.2 the position is 0.4, so 0.6 of the animation remains, which takes 0.3 s at speed 2.
    EXPECT_NEAR(plat::GetControlDurationLeft(c), 0.3f, 1e-4);  // what is left of this loop

    // A control starting in the future waits at its first frame; a finished one holds its end.
    plat::ModelControl* later = plat::PlayControlledAnimation(8, anim, inst);
    plat::SetModelClock(inst, 7.5f);
    EXPECT_EQ(plat::GetControlRawLocalClock(later), 0);
    // The wait counts as well: 0.5 s until the start at 8, then one second of play. No speed or
    // loop count was set, so this also pins the defaults of normal speed and a single pass.
    EXPECT_NEAR(plat::GetControlDurationLeft(later), 1.5f, 1e-5);
    plat::SetModelClock(inst, 9.5f);
    // The clock is 1.5 s past the start. A finished control stays at 1 and does not wrap to 0, so
    // the last frame stays in view.
    EXPECT_EQ(plat::GetControlRawLocalClock(later), 1.0f);
    plat::FreeModelInstance(inst);
}

// Two instances show that the shift reaches the controls of every instance, not just one. Start
// times, ease curves and completion times all have to move together with the clocks.
TEST(ModelControl, RecentringKeepsRelativeTiming) {
    LoadedFile f(Rig({{1, 0.5f}}));
    plat::ModelInstance* a = plat::InstantiateModel(&f.info()->models[0]);
    plat::ModelInstance* b = plat::InstantiateModel(&f.info()->models[0]);
    const plat::Animation* anim = &f.info()->animations[0];
    plat::ModelControl* ca = plat::PlayControlledAnimation(3599.8f, anim, a);
    plat::SetControlLoopCount(ca, 0);
    plat::EaseControlIn(ca, 0.5f, false);
    plat::ModelControl* cb = plat::PlayControlledAnimation(3599.5f, anim, b);
    plat::SetControlLoopCount(cb, 3);
    plat::CompleteControlAt(cb, 3600.6f);
    plat::SetModelClock(a, 3599.99f);
    plat::SetModelClock(b, 3599.99f);
    // These values are taken just before the shift and serve as the reference for everything after
    // it.
    float rawA = plat::GetControlRawLocalClock(ca), mA = plat::GetControlEaseCurveMultiplier(ca);
    float rawB = plat::GetControlRawLocalClock(cb), leftB = plat::GetControlDurationLeft(cb);

    plat::RecenterAllControlClocks(-3600);
    // No clock has been set since the shift, so equal values here mean that the instance clocks
    // moved along with the controls. The loose tolerance is needed because floats near 3600 lie
    // about 0.00024 apart.
    EXPECT_NEAR(plat::GetControlRawLocalClock(ca), rawA, 1e-3);
    EXPECT_NEAR(plat::GetControlEaseCurveMultiplier(ca), mA, 1e-3);
    // Clock 0.01 stands for the former 3600.01, which is 0.02 s after the last setting of 3599.99.
    plat::SetModelClock(a, 0.01f);
    plat::SetModelClock(b, 0.01f);
    EXPECT_NEAR(plat::GetControlRawLocalClock(ca), rawA + 0.02f, 1e-3);
    EXPECT_NEAR(plat::GetControlRawLocalClock(cb), rawB + 0.02f, 1e-3);
    EXPECT_NEAR(plat::GetControlDurationLeft(cb), leftB - 0.02f, 1e-3);
    EXPECT_FALSE(plat::ControlIsComplete(cb));
    // The completion time moved from 3600.6 to 0.6. The three loops alone would have run until
    // 2.5, so it is the shifted completion time that ends the control here.
    plat::SetModelClock(b, 0.61f);
    EXPECT_TRUE(plat::ControlIsComplete(cb));
    plat::FreeModelInstance(a);
    plat::FreeModelInstance(b);
}

// Weights are summed for each bone over the controls that have a track for it. The layer can thus
// take over the spine while the thigh follows the base alone.
TEST(ModelPose, BaseAndUpperBodyLayerBlendPerBone) {
    // Base: spine and thigh turned by 0.4; layer: spine only, turned by -0.6.
    kit::GlbScene scene = Rig({{1, 0.4f}, {2, 0.4f}});
    kit::GlbScene layerScene = Rig({{1, -0.6f}});
    // The layer's animation comes from a second file with the same bones, so both files must stay
    // loaded while the instance plays.
    LoadedFile f(scene), g(layerScene);
    const plat::Model* model = &f.info()->models[0];
    plat::ModelInstance* inst = plat::InstantiateModel(model);
    const plat::ModelSkeleton* skel = plat::GetSourceSkeleton(inst);
    int spine, thigh, root;
    ASSERT_TRUE(plat::FindBoneByName(skel, "Spine1", &spine));
    ASSERT_TRUE(plat::FindBoneByName(skel, "Thigh", &thigh));
    ASSERT_TRUE(plat::FindBoneByName(skel, "Root", &root));

    plat::ModelControl* base = plat::PlayControlledAnimation(0, &f.info()->animations[0], inst);
    plat::SetControlLoopCount(base, 0);
    plat::ModelControl* layer = plat::PlayControlledAnimation(0, &g.info()->animations[0], inst);
    plat::SetControlLoopCount(layer, 0);
    // At 100 to 1 the layer nearly replaces the base on the spine without removing it.
    plat::SetControlWeight(layer, 100);
    plat::SetModelClock(inst, 0.5f);

    plat::LocalPose* local = plat::NewLocalPose(3);
    plat::WorldPose* world = plat::NewWorldPose(3);
    plat::SampleModelAnimations(inst, 0, 3, local);
    plat::BuildWorldPose(skel, 0, 3, local, nullptr, world);

    float qBase[4], qLayer[4], want[4];
    kit::AxisAngleQuat(1, 0, 0, 0.4f, qBase);
    kit::AxisAngleQuat(1, 0, 0, -0.6f, qLayer);
    float len = 0;
    for (int i = 0; i < 4; ++i) {
        // The expected spine rotation is the weighted sum of the two quaternions, made unit
        // afterwards. It comes to a turn of about -0.59 radians, close to the layer's -0.6.
        want[i] = qBase[i] + 100 * qLayer[i];
        len += want[i] * want[i];
    }
    for (float& v : want) v /= std::sqrt(len);
    ExpectQuat(plat::GetLocalPoseTransform(local, spine)->orientation, want);
    // The layer has no track for the thigh, so its weight of 100 must not dilute the base there.
    ExpectQuat(plat::GetLocalPoseTransform(local, thigh)->orientation, qBase);  // left to the base
    const float identity[4] = {0, 0, 0, 1};
    ExpectQuat(plat::GetLocalPoseTransform(local, root)->orientation, identity);  // moved by no control

    // The thigh's world matrix: the base turn about x at (3, 0, 0).
    const float* w = plat::GetWorldPose4x4(world, thigh);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w[12], 3, 1e-5);
    // The root stays at identity, so the thigh's world matrix equals its local one. The signs fix
    // the row-vector layout: a transposed matrix would swap the two sines.
    EXPECT_NEAR(w[5], std::cos(0.4f), 1e-5);
    EXPECT_NEAR(w[6], std::sin(0.4f), 1e-5);
    EXPECT_NEAR(w[9], -std::sin(0.4f), 1e-5);
    // The pose holds bones 0 to 2, so index 3 is the first one out of range and gives null.
    EXPECT_EQ(plat::GetWorldPose4x4(world, 3), nullptr);

    // Below a total weight of 1 the rest pose makes up the difference.
    plat::FreeControl(layer);
    plat::SetControlEaseIn(base, true);
    // All four curve values are 0.5, so the base counts half at any clock from 0 to 1. The rest
    // pose supplies the other half, and the middle between a turn of 0.4 and none is 0.2.
    plat::SetControlEaseInCurve(base, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    plat::SampleModelAnimations(inst, 0, 3, local);
    float half[4];
    kit::AxisAngleQuat(1, 0, 0, 0.2f, half);
    // Without the rest pose's share the thigh would stay at 0.4. That is 0.2 radians off and
    // lowers the dot product by about 0.005, well beyond this tolerance.
    ExpectQuat(plat::GetLocalPoseTransform(local, thigh)->orientation, half, 1e-3f);
    plat::FreeLocalPose(local);
    plat::FreeWorldPose(world);
    plat::FreeModelInstance(inst);
}

// Bends a two-bone arm by a quarter turn at the tip and checks three vertices: one on the base,
// one shared equally, one on the tip.
TEST(ModelPose, TwoBoneSkinning) {
    kit::GlbScene s;
    s.nodes.resize(3);
    s.nodes[0].name = "Base";
    s.nodes[1].name = "Tip";
    s.nodes[1].parent = 0;
    s.nodes[1].translation[2] = 10;
    s.nodes[2].name = "Skin";
    s.nodes[2].parent = 0;
    s.nodes[2].mesh = 0;
    s.nodes[2].skinned = true;
    // Joint numbers in the mesh index this list, not the nodes; here joints 0 and 1 are the bones
    // Base and Tip.
    s.skinJoints = {0, 1};
    kit::GlbMesh m;
    m.name = "ARM";
    m.positions = {1, 0, 5, 0, 0, 15, 0, 1, 15};
    m.normals = {1, 0, 0, 0, 0, 1, 0, 0, 1};
    m.uvs = {0, 0, 0.5f, 0.5f, 1, 1};
    // Each vertex has four joint and four weight entries. The first vertex follows joint 0, the
    // second splits half and half, and the third follows joint 1.
    m.joints = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    m.weights = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
    m.primitives = {{-1, {0, 1, 2}}};
    s.meshes = {m};
    LoadedFile f(s);
    ASSERT_NE(f.file, nullptr);
    const plat::Model* model = &f.info()->models[0];
    ASSERT_EQ(model->meshBindings.size(), 1u);
    const plat::ModelMesh* mesh = model->meshBindings[0];
    EXPECT_FALSE(plat::MeshIsRigid(mesh));
    EXPECT_EQ(mesh->name, "ARM");

    plat::ModelInstance* inst = plat::InstantiateModel(model);
    const plat::ModelSkeleton* skel = plat::GetSourceSkeleton(inst);
    // The same skeleton stands for the one the mesh was built on and the one it is posed with.
    plat::MeshBinding* binding = plat::NewMeshBinding(mesh, skel, skel);
    plat::MeshDeformer* deformer = plat::NewMeshDeformer(mesh, plat::Deform_PositionNormal);
    plat::LocalPose* local = plat::NewLocalPose(3);
    plat::WorldPose* world = plat::NewWorldPose(3);
    plat::SampleModelAnimations(inst, 0, 3, local);  // rest pose
    int tip;
    ASSERT_TRUE(plat::FindBoneByName(skel, "tip", &tip));  // letter case aside
    // The turn has to be written after sampling, which would overwrite it, and before the world
    // pose is built, which reads it.
    kit::AxisAngleQuat(1, 0, 0, kPi / 2, plat::GetLocalPoseTransform(local, tip)->orientation);
    plat::BuildWorldPose(skel, 0, 3, local, nullptr, world);

    plat::PNT332Vertex out[3];
    plat::DeformVertices(deformer, plat::GetMeshBindingToBoneIndices(binding),
                         plat::GetWorldPoseComposite4x4Array(world), 3, mesh->vertices.data(), out);
    // The quarter turn sends z to -y around the tip at z = 10. The third vertex is (0, 1, 5) from
    // the tip, turns to (0, -5, 1) and lands at (0, -5, 11). The tip would take the second to (0,
    // -5, 10) and the base leaves it at (0, 0, 15), so their average is (0, -2.5, 12.5).
    const float want[3][3] = {{1, 0, 5}, {0, -2.5f, 12.5f}, {0, -5, 11}};
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[v].position[c], want[v][c], 1e-4) << v << "," << c;
    // The normal (0, 0, 1) turns with the tip to (0, -1, 0), with no share of the tip's offset.
    EXPECT_NEAR(out[2].normal[1], -1, 1e-5);
    EXPECT_NEAR(out[2].normal[2], 0, 1e-5);
    EXPECT_FLOAT_EQ(out[1].uv[0], 0.5f);

    plat::FreeMeshDeformer(deformer);
    plat::FreeMeshBinding(binding);
    plat::FreeLocalPose(local);
    plat::FreeWorldPose(world);
    plat::FreeModelInstance(inst);
}

// Loads a generated humanoid and checks what lookups by name depend on: bone names, mesh names,
// triangle groups and the texture behind a material.
TEST(ModelFile, HumanoidBonesMeshesAndTextures) {
    kit::HumanoidLook look;
    look.prefix = "PCHM";
    LoadedFile f(kit::HumanoidBody(look));
    ASSERT_NE(f.file, nullptr);
    plat::ModelFileInfo* info = f.info();
    ASSERT_EQ(info->models.size(), 1u);
    const plat::ModelSkeleton* skel = info->models[0].skeleton;
    for (const char* name : {"Bip01 Spine3", "Bip01 Spine2", "Bip01 R Hand", "Bip01 L Hand", "HandRBase", "HandLBase",
                             "EmitBase", "HelmBase", "ROOTNODE", "Bip01 R Calf", "Bip01 L Toe0", "EyeBaseA"})
        EXPECT_TRUE(plat::FindBoneByName(skel, name, nullptr)) << name;
    // The index pointer may be null when the caller only asks whether a bone exists.
    EXPECT_FALSE(plat::FindBoneByName(skel, "Bip01 Tail", nullptr));
    int hand = -1;
    ASSERT_TRUE(plat::FindBoneByName(skel, "bip01 r hand", &hand));
    // Lookup ignores letter case, but the bone keeps the spelling of the file.
    EXPECT_EQ(skel->bones[hand].name, "Bip01 R Hand");

    ASSERT_EQ(info->models[0].meshBindings.size(), 2u);
    const plat::ModelMesh* body = info->models[0].meshBindings[0];
    EXPECT_EQ(body->name, "BODY");
    ASSERT_EQ(plat::GetMeshTriangleGroupCount(body), 2);  // two primitives sharing one vertex set
    const plat::TriangleGroup* g = plat::GetMeshTriangleGroups(body);
    EXPECT_EQ(g[0].materialIndex, 0);
    // Groups lie one after the other and firstTriangle counts triangles, not indices: if the first
    // group had 10 triangles, the second would start at triangle 10, which is index 30.
    EXPECT_EQ(g[1].firstTriangle, g[0].triangleCount);
    EXPECT_EQ(plat::GetMeshIndexCount(body), 3 * (g[0].triangleCount + g[1].triangleCount));
    const plat::ModelTexture* tex =
        plat::GetMaterialTextureByType(body->materialBindings[0], plat::MaterialTexture_Diffuse);
    ASSERT_NE(tex, nullptr);
    // The file name starts with the prefix set in look, so changing one means changing the other.
    EXPECT_EQ(tex->fileName, "PCHM_BODY.png");
    EXPECT_EQ(tex->width, 32);
}

// The reader has to answer damaged input with null. Where a file is built for one fault, the rest
// of it is kept valid, so the refusal can be traced to that fault.
TEST(ModelFile, MalformedFilesAreRefused) {
    kit::GlbScene s = Rig();
    kit::GlbMesh m;
    m.name = "BAD";
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // There are three vertices, so the valid indices are 0 to 2.
    m.primitives = {{-1, {0, 1, 7}}};  // an index beyond the vertices
    s.meshes = {m};
    s.nodes[0].mesh = 0;
    std::vector<uint8_t> bytes = kit::GlbBytes(s);
    EXPECT_EQ(plat::ReadModelFileFromMemory(bytes.data(), bytes.size(), "bad"), nullptr);

    // The cut file keeps its header, which still announces the full length, but only half the
    // bytes follow.
    std::vector<uint8_t> good = kit::GlbBytes(Rig({{1, 0.5f}}));
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    EXPECT_EQ(plat::ReadModelFileFromMemory(cut.data(), cut.size(), "cut"), nullptr);
    EXPECT_EQ(plat::ReadModelFile("grn_model/missing.gr2"), nullptr);

    // An image whose buffer view runs past its 4-byte buffer.
    std::vector<uint8_t> past = RawGlb(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4}],)"
                                       R"("bufferViews":[{"buffer":0,"byteOffset":4,"byteLength":16}],)"
                                       R"("images":[{"bufferView":0,"mimeType":"image/png"}]})",
                                       {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(plat::ReadModelFileFromMemory(past.data(), past.size(), "past"), nullptr);

    // A skinned mesh whose skin names joint node 7 of a file of one node.
    std::vector<uint8_t> positions(36, 0);
    std::vector<uint8_t> joint = RawGlb(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36}],)"
                                        R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
                                        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
                                        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                                        R"("skins":[{"joints":[7]}],"nodes":[{"name":"Root","mesh":0,"skin":0}],)"
                                        R"("scenes":[{"nodes":[0]}],"scene":0})",
                                        positions);
    EXPECT_EQ(plat::ReadModelFileFromMemory(joint.data(), joint.size(), "joint"), nullptr);
}

// A primitive may list no indices. Copying must then leave the destination alone, and the value 7
// in both buffers would show a stray write.
TEST(ModelFile, MeshWithoutIndicesCopiesNone) {
    kit::GlbScene s = Rig();
    kit::GlbMesh m;
    m.name = "POINTS";
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.primitives = {{-1, {}}};
    s.meshes = {m};
    s.nodes[0].mesh = 0;
    LoadedFile f(s);
    ASSERT_NE(f.file, nullptr);
    const plat::ModelMesh* mesh = &f.info()->meshes.at(0);
    ASSERT_EQ(plat::GetMeshIndexCount(mesh), 0);
    uint32_t wide[2] = {7, 7};
    uint16_t narrow[2] = {7, 7};
    // The second argument is the size of one index in bytes, so it must match the element type of
    // the destination: 4 for uint32_t, 2 for uint16_t.
    plat::CopyMeshIndices(mesh, 4, wide);
    plat::CopyMeshIndices(mesh, 2, narrow);
    EXPECT_EQ(wide[0], 7u);
    EXPECT_EQ(narrow[0], 7u);
}

// Copies a 2 by 2 image into each format and checks its first and last texels, which together
// cover the channel order, the bit packing and the step from row to row.
TEST(ModelTexture, CopiesIntoTheSixCardFormats) {
    plat::ModelTexture t;
    t.width = 2;
    t.height = 2;
    // (r, g, b, a): a warm texel, black, white, a pale blue.
    t.rgba = {0xFF, 0x80, 0x10, 0x40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0x40, 0xF0, 0x80};
    struct Case {
        plat::PixelFormat format;
        // The bytes are listed in memory order, so 16-bit texels show their low byte first.
        std::vector<uint8_t> firstTexel;
        std::vector<uint8_t> lastTexel;
    };
    // Narrow channels keep their top bits, with blue lowest. In BGR565 the warm texel has blue
    // 0x10 >> 3 = 2, green 0x80 >> 2 = 32 and red 31, which pack to 0xFC02 and are stored as 02
    // FC. In BGRA5551 alpha keeps one bit, so 0x40 becomes 0 and 0x80 becomes 1.
    const Case cases[] = {
        {plat::PixelFormat_BGRA8888, {0x10, 0x80, 0xFF, 0x40}, {0xF0, 0x40, 0x20, 0x80}},
        {plat::PixelFormat_BGRA4444, {0x81, 0x4F}, {0x4F, 0x82}},
        {plat::PixelFormat_BGRA5551, {0x02, 0x7E}, {0x1E, 0x91}},
        {plat::PixelFormat_BGR565, {0x02, 0xFC}, {0x1E, 0x22}},
        {plat::PixelFormat_BGR555, {0x02, 0x7E}, {0x1E, 0x11}},
        {plat::PixelFormat_BGR888, {0x10, 0x80, 0xFF}, {0xF0, 0x40, 0x20}},
    };
    for (const Case& c : cases) {
        int bpp = plat::GetPixelLayout(c.format)->bytesPerPixel;
        // For a 2-byte format the pitch is 7, so the second row starts at byte 7. Code that
        // ignored the pitch would put it at byte 4.
        int pitch = 2 * bpp + 3;  // rows padded beyond the texels
        // The fill value makes bytes that the copy did not touch recognisable.
        std::vector<uint8_t> out(static_cast<size_t>(pitch) * 2, 0xCD);
        ASSERT_TRUE(plat::CopyTextureImage(&t, 0, 0, c.format, 2, 2, pitch, out.data())) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + bpp), c.firstTexel) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + pitch + bpp, out.begin() + pitch + 2 * bpp), c.lastTexel)
            << c.format;
        EXPECT_EQ(out[2 * bpp], 0xCD) << c.format;  // padding untouched
        // A pitch one byte short of a full row is refused, as the rows would overlap.
        EXPECT_FALSE(plat::CopyTextureImage(&t, 0, 0, c.format, 2, 2, 2 * bpp - 1, out.data()));
        // The requested size has to be the image's own; a width of 4 for an image 2 wide is
        // refused and not scaled.
        EXPECT_FALSE(plat::CopyTextureImage(&t, 0, 0, c.format, 4, 2, pitch, out.data()));
    }
    plat::ModelTexture empty;
    // A texture may carry a file name and no pixels. The copy reports failure even though the
    // requested size of 0 by 0 equals the texture's own.
    empty.fileName = "CacheOnly.png";
    uint8_t px[4];
    EXPECT_FALSE(plat::CopyTextureImage(&empty, 0, 0, plat::PixelFormat_BGRA8888, 0, 0, 4, px));
}
