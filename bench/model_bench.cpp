// Animating the demo body: 64 instances a frame, each sampled with a walk and an upper-body
// attack layer, posed and skinned. Reports instances per millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/model/model.h"
#include "tools/kit/model_files.h"

namespace {

// Builds the body and its two animations in memory, so no file access is involved, and prepares
// every instance, pose and output buffer before timing starts. Each frame then takes every
// instance through the same chain: set its clock, sample its animations into a local pose, build
// the world pose, and skin each mesh with the resulting matrices. The model, skeleton and
// animations are reached through pointers obtained from the loaded files, which therefore stay
// open until the end.
plat::ModelFile* Load(const kit::GlbScene& scene) {
    std::vector<uint8_t> bytes = kit::GlbBytes(scene);
    return plat::ReadModelFileFromMemory(bytes.data(), bytes.size(), "bench");
}

}  // namespace

static void BM_AnimateSkinDemoBody(benchmark::State& state) {
    constexpr int kInstances = 64;
    kit::HumanoidLook look;
    look.prefix = "PCHM";
    plat::ModelFile* body = Load(kit::HumanoidBody(look));
    plat::ModelFile* walk = Load(kit::HumanoidAnimation(look, kit::Motion::Walk, "walk"));
    plat::ModelFile* attack = Load(kit::HumanoidAnimation(look, kit::Motion::AttackUpper, "attack"));
    const plat::Model* model = &plat::GetModelFileInfo(body)->models[0];
    const plat::ModelSkeleton* skel = model->skeleton;
    int bones = static_cast<int>(skel->bones.size());

    struct Instance {
        plat::ModelInstance* inst;
        plat::WorldPose* world;
        // One output array per mesh, in the order of model->meshBindings.
        std::vector<std::vector<plat::PNT332Vertex>> deformed;
    };
    std::vector<Instance> instances;
    std::vector<plat::MeshBinding*> bindings;
    // One deformer, made from the first mesh, skins all the meshes, so they must share its vertex
    // layout. The bindings are per mesh and are looked up by the same index as the meshes.
    plat::MeshDeformer* deformer = plat::NewMeshDeformer(model->meshBindings[0], plat::Deform_PositionNormal);
    for (const plat::ModelMesh* m : model->meshBindings) bindings.push_back(plat::NewMeshBinding(m, skel, skel));
    for (int i = 0; i < kInstances; ++i) {
        Instance in{plat::InstantiateModel(model), plat::NewWorldPose(bones), {}};
        // Start times are staggered so the instances are not all in the same pose: instance 10
        // starts its walk at 0.1 and its attack at 0.2.
        plat::ModelControl* base =
            plat::PlayControlledAnimation(0.01f * i, &plat::GetModelFileInfo(walk)->animations[0], in.inst);
        plat::SetControlLoopCount(base, 0);
        plat::ModelControl* layer =
            plat::PlayControlledAnimation(0.02f * i, &plat::GetModelFileInfo(attack)->animations[0], in.inst);
        plat::SetControlLoopCount(layer, 0);
        plat::SetControlWeight(layer, 100);
        plat::EaseControlIn(layer, 0.3f, false);
        // Sized here so that skinning writes into existing storage and the timed loop allocates no
        // vertex arrays.
        for (const plat::ModelMesh* m : model->meshBindings) in.deformed.emplace_back(m->vertices.size());
        instances.push_back(std::move(in));
    }
    // A single local pose is enough because each instance turns it into its own world pose before
    // the next one overwrites it.
    plat::LocalPose* local = plat::NewLocalPose(bones);
    float clock = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        clock += 0.016f;
        for (Instance& in : instances) {
            plat::SetModelClock(in.inst, clock);
            plat::SampleModelAnimations(in.inst, 0, bones, local);
            plat::BuildWorldPose(skel, 0, bones, local, nullptr, in.world);
            const float* composites = plat::GetWorldPoseComposite4x4Array(in.world);
            for (size_t m = 0; m < model->meshBindings.size(); ++m) {
                const plat::ModelMesh* mesh = model->meshBindings[m];
                plat::DeformVertices(deformer, plat::GetMeshBindingToBoneIndices(bindings[m]), composites,
                                     plat::GetMeshVertexCount(mesh), mesh->vertices.data(), in.deformed[m].data());
            }
            benchmark::DoNotOptimize(in.deformed[0].data());
        }
    }
    // Covers the whole loop, so the rate is overall: 100 iterations in 320 ms would give 6400 /
    // 320 = 20 instances per millisecond.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["instances_per_ms"] = ms > 0 ? static_cast<double>(state.iterations()) * kInstances / ms : 0;
    // Adds up the first two meshes only, and needs the body to have at least two.
    state.counters["vertices"] =
        static_cast<double>(model->meshBindings[0]->vertices.size() + model->meshBindings[1]->vertices.size());
    // Poses, instances and bindings go before the model files whose skeleton and meshes they were
    // made from.
    plat::FreeLocalPose(local);
    for (Instance& in : instances) {
        plat::FreeWorldPose(in.world);
        plat::FreeModelInstance(in.inst);
    }
    for (plat::MeshBinding* b : bindings) plat::FreeMeshBinding(b);
    plat::FreeMeshDeformer(deformer);
    plat::FreeModelFile(body);
    plat::FreeModelFile(walk);
    plat::FreeModelFile(attack);
}
BENCHMARK(BM_AnimateSkinDemoBody)->Unit(benchmark::kMillisecond);
