// A model file through the model runtime: read from memory, then every mesh copied, bound
// and deformed, every texture converted, and every model instanced with each animation
// played and sampled into a pose.
#include <vector>

#include "platform/model/model.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Tries each mesh against each skeleton in the file, including pairs its author never meant to go
// together, so binding has to cope with names and counts that don't match.
void WalkMeshes(plat::ModelFileInfo* info) {
    for (plat::ModelMesh& mesh : info->meshes) {
        const int vertices = plat::GetMeshVertexCount(&mesh);
        // The extra element keeps the buffer non-empty for a mesh without indices. Sized for
        // 4-byte indices, it also holds the 2-byte pass: 6 indices give 28 bytes, of which the
        // passes need 24 and 12.
        std::vector<uint32_t> indices(static_cast<size_t>(plat::GetMeshIndexCount(&mesh)) + 1);
        plat::CopyMeshIndices(&mesh, 4, indices.data());
        plat::CopyMeshIndices(&mesh, 2, indices.data());
        std::vector<plat::PNT332Vertex> out(static_cast<size_t>(vertices) + 1);
        plat::CopyMeshVertices(&mesh, plat::VertexLayout_PNT332, out.data());
        plat::GetMeshTriangleGroups(&mesh);
        for (const plat::ModelSkeleton& skeleton : info->skeletons) {
            plat::MeshBinding* binding = plat::NewMeshBinding(&mesh, &skeleton, &skeleton);
            if (!binding) continue;
            const int bones = plat::GetMeshBindingBoneCount(binding);
            // Only meshes that aren't rigid are deformed. The pose is sized by the skeleton, not
            // by the binding's bone count, because the binding's indices pick bones out of the
            // whole skeleton.
            if (!plat::MeshIsRigid(&mesh)) {
                plat::MeshDeformer* deformer = plat::NewMeshDeformer(&mesh, plat::Deform_PositionNormal);
                plat::WorldPose* pose = plat::NewWorldPose(static_cast<int>(skeleton.bones.size()));
                if (deformer && pose && bones > 0)
                    plat::DeformVertices(deformer, plat::GetMeshBindingToBoneIndices(binding),
                                         plat::GetWorldPoseComposite4x4Array(pose), vertices, mesh.vertices.data(),
                                         out.data());
                // Outside the check above, so that whichever of the two was made is released even
                // when the deform is skipped.
                plat::FreeWorldPose(pose);
                plat::FreeMeshDeformer(deformer);
            }
            plat::FreeMeshBinding(binding);
        }
    }
}

void WalkTextures(plat::ModelFileInfo* info) {
    for (const plat::ModelTexture& t : info->textures) {
        // Sides of zero or less would turn into huge sizes in the cast below, and the upper limit
        // holds the buffer to 1024 * 1024 * 4 bytes, 4 MiB.
        if (t.width <= 0 || t.height <= 0 || t.width > 1024 || t.height > 1024) continue;
        // Room for the wider format serves both copies: a 64 by 32 texture gets 8192 bytes, of
        // which the 4444 copy, with rows of 128 bytes, needs 4096 and the 8888 copy all.
        std::vector<uint8_t> out(static_cast<size_t>(t.width) * t.height * 4);
        plat::CopyTextureImage(&t, 0, 0, plat::PixelFormat_BGRA4444, t.width, t.height, t.width * 2, out.data());
        plat::CopyTextureImage(&t, 0, 0, plat::PixelFormat_BGRA8888, t.width, t.height, t.width * 4, out.data());
    }
}

void WalkModels(plat::ModelFileInfo* info) {
    for (const plat::Model& model : info->models) {
        plat::ModelInstance* instance = plat::InstantiateModel(&model);
        if (!instance) continue;
        // Every animation is started at time 0 on the one instance before any sampling, so each
        // sample below meets them all together.
        for (const plat::Animation& animation : info->animations)
            plat::PlayControlledAnimation(0.0f, &animation, instance);
        if (const plat::ModelSkeleton* skeleton = plat::GetSourceSkeleton(instance)) {
            const int bones = static_cast<int>(skeleton->bones.size());
            plat::LocalPose* local = plat::NewLocalPose(bones);
            plat::WorldPose* world = plat::NewWorldPose(bones);
            for (float clock : {0.0f, 0.4f, 7.5f}) {
                plat::SetModelClock(instance, clock);
                // Sampling fills the local pose for the clock just set, and the world pose is then
                // built from it, so these three calls must keep their order.
                plat::SampleModelAnimations(instance, 0, bones, local);
                plat::BuildWorldPose(skeleton, 0, bones, local, nullptr, world);
            }
            plat::FreeLocalPose(local);
            plat::FreeWorldPose(world);
        }
        plat::FreeModelInstance(instance);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    // Static because the captureless reset lambda frees what the load lambda stored.
    static plat::ModelFile* file = nullptr;
    return fuzz::RunInput(
        [&] {
            file = plat::ReadModelFileFromMemory(data, size, "fuzz.gr2");
            // Input that isn't a readable model ends the run here, with nothing to walk.
            if (!file) return;
            plat::ModelFileInfo* info = plat::GetModelFileInfo(file);
            WalkMeshes(info);
            WalkTextures(info);
            WalkModels(info);
        },
        [] {
            plat::FreeModelFile(file);
            file = nullptr;
        });
}
