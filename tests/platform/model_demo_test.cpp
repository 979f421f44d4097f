// The demo tree's models: every one loads in the runtime, every side file matches its model,
// and the Khronos validator finds no error in any of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/model/model.h"
#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The tests read the models from the test data directory, so that tree has to be built before they
// run.
const fs::path kModels = fs::path(vxtest::kTestDataDir) / "grn_model";

// The detour through unsigned char matters because std::tolower is undefined for negative values,
// and a char above 0x7F may be negative.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// One body instance stays alive for the whole directory walk. Files whose first model has meshes
// are instantiated and compared with their side file; files without meshes are taken as animations
// and played on that body.
TEST(ModelDemo, EveryModelLoadsAndPoses) {
    int models = 0, animations = 0;
    std::string errors;
    plat::SetModelLogCallback(
        [](int type, int, const char* text, void* user) {
            if (type >= plat::ModelLog_Warning) *static_cast<std::string*>(user) += std::string(text) + "\n";
        },
        &errors);
    // One body to play every animation file on.
    plat::ModelFile* bodyFile = plat::ReadModelFile((kModels / "PCHM_basemodel.gr2").c_str());
    ASSERT_NE(bodyFile, nullptr);
    plat::ModelInstance* body = plat::InstantiateModel(&plat::GetModelFileInfo(bodyFile)->models[0]);
    // The 256 transforms here match the bone count passed when sampling below, so raise both
    // together.
    plat::LocalPose* pose = plat::NewLocalPose(256);

    for (const auto& entry : fs::directory_iterator(kModels)) {
        if (Lower(entry.path().extension().string()) != ".gr2") continue;
        plat::ModelFile* file = plat::ReadModelFile(entry.path().c_str());
        ASSERT_NE(file, nullptr) << entry.path();
        plat::ModelFileInfo* info = plat::GetModelFileInfo(file);
        ASSERT_GE(info->models.size(), 1u) << entry.path();
        bool hasMeshes = !info->models[0].meshBindings.empty();
        if (hasMeshes) {
            ++models;
            plat::ModelInstance* inst = plat::InstantiateModel(&info->models[0]);
            ASSERT_NE(inst, nullptr);
            for (const plat::ModelMesh* mesh : info->models[0].meshBindings) {
                EXPECT_GT(plat::GetMeshIndexCount(mesh), 0) << entry.path();
                // An index equal to the vertex count is already out of range, hence the strict
                // comparison.
                for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
            }
            plat::FreeModelInstance(inst);
            // The side file: magic, then the first model's mesh count and each mesh's vertices.
            fs::path lod = entry.path();
            lod.replace_extension(".LOD");
            // A model without a side file is still counted; only the comparison is skipped.
            if (fs::exists(lod)) {
                std::vector<unsigned char> bytes;
                ASSERT_TRUE(plat::ReadWholeFile(lod.c_str(), &bytes));
                ByteReader r(bytes);
                // Each read moves the reader on, so these checks must stay in the order of the
                // file's fields.
                EXPECT_EQ(r.u32(), 0xEFBEADDEu);
                EXPECT_LE(r.i32(), 256);
                ASSERT_EQ(r.i32(), static_cast<int32_t>(info->models[0].meshBindings.size())) << lod;
                int32_t vertexCount = r.i32();
                EXPECT_EQ(vertexCount, plat::GetMeshVertexCount(info->models[0].meshBindings[0])) << lod;
                // The vertex size stored in the file has to equal the runtime's struct, so a
                // change to the size of ModelVertex fails here until the side files are written
                // again.
                EXPECT_EQ(r.i32(), static_cast<int32_t>(sizeof(plat::ModelVertex)));
            }
        } else if (!info->animations.empty() && info->animations[0].tracks.size() > 0 &&
                   entry.path().filename().string().rfind("PC", 0) == 0) {
            ++animations;
            plat::ModelControl* c = plat::PlayControlledAnimation(0, &info->animations[0], body);
            plat::SetModelClock(body, 0.3f);
            plat::SampleModelAnimations(body, 0, 256, pose);
            // The control goes before the file that owns its animation, and before the next file
            // is played, so that no two animations blend on the body.
            plat::FreeControl(c);
        }
        plat::FreeModelFile(file);
    }
    // The floors keep the test from passing on an empty or half-built directory, where the loop
    // would check little or nothing.
    EXPECT_GE(models, 13);
    EXPECT_GE(animations, 100);
    EXPECT_EQ(errors, "");
    // The instance was made from a model inside bodyFile, so the file is released after it.
    plat::FreeLocalPose(pose);
    plat::FreeModelInstance(body);
    plat::FreeModelFile(bodyFile);
    // The callback holds the address of a local string, so it is taken out before that string goes
    // away.
    plat::SetModelLogCallback(nullptr, nullptr);
}

// The checking is done by a Node script, whose exit status decides the result. A machine without
// the validator package or without node skips the test instead of failing it.
TEST(ModelDemo, KhronosValidatorFindsNoErrors) {
    fs::path build = fs::path(vxtest::kTestDataDir).parent_path();
    fs::path validator = build / "gltf-validator" / "node_modules" / "gltf-validator";
    if (!fs::exists(validator / "package.json"))
        GTEST_SKIP() << "the glTF validator is not installed in " << validator << " (scripts/setup installs it)";
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    // The quotes keep paths with blanks whole. Both output streams go to validator.txt in the
    // working directory, which becomes the failure message below.
    std::string command = "node \"" + std::string(vxtest::kSourceDir) + "/tests/platform/validate_models.js\" \"" +
                          validator.string() + "\" \"" + std::string(vxtest::kTestDataDir) + "\" > validator.txt 2>&1";
    int rc = std::system(command.c_str());
    std::vector<unsigned char> text;
    plat::ReadWholeFile("validator.txt", &text);
    EXPECT_EQ(rc, 0) << std::string(text.begin(), text.end());
}
