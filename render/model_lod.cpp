// The ".LOD" side file of a model: replacement vertices for the meshes of the file's first
// model, their indices and triangle groups. Every count is checked against the file and the
// model before anything is used; a file that does not fit leaves the model without LOD data.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/model_local.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"

namespace {

constexpr int kLodHeaderCountMax = 256;  // the header's count field

struct LodRead {
    LodMesh mesh{};
    std::vector<plat::ModelVertex> vertices;
};

void FreeLodMesh(LodMesh& l) {
    delete[] l.indices;
    delete[] l.extra;
    delete[] l.vertexMap;
    for (int g = 0; g < l.groupCount && l.groups; ++g) delete[] l.groups[g].extra;
    delete[] l.groups;
    l = LodMesh{};
}

// One mesh block; false when it does not fit the file or the mesh it replaces.
bool ReadMesh(ByteReader& r, const plat::ModelMesh* mesh, LodRead* out) {
    LodMesh& l = out->mesh;
    l.vertexCount = r.i32();
    l.stride = r.i32();
    l.indexCount = r.i32();
    l.extraCount = r.i32();
    l.groupCount = r.i32();
    if (!r.ok() || l.vertexCount < 0 || l.indexCount < 0 || l.extraCount < 0 || l.groupCount < 0) return false;
    // The vertices replace the mesh's own, so they must be of its kind and number.
    if (l.stride != static_cast<int32_t>(sizeof(plat::ModelVertex)) ||
        static_cast<size_t>(l.vertexCount) != mesh->vertices.size() ||
        static_cast<size_t>(l.indexCount) > mesh->indices.size() ||
        static_cast<size_t>(l.groupCount) != mesh->groups.size())
        return false;
    size_t need = static_cast<size_t>(l.vertexCount) * static_cast<size_t>(l.stride) +
                  static_cast<size_t>(l.indexCount) * 2 + static_cast<size_t>(l.extraCount) * 4 +
                  static_cast<size_t>(l.vertexCount) * 4 + static_cast<size_t>(l.groupCount) * 12;
    if (need > r.remaining()) return false;
    out->vertices.resize(static_cast<size_t>(l.vertexCount));
    for (plat::ModelVertex& v : out->vertices) {
        for (float& f : v.position) f = r.f32();
        for (float& f : v.normal) f = r.f32();
        for (float& f : v.uv) f = r.f32();
        for (float& f : v.boneWeight) f = r.f32();
        for (uint8_t& b : v.boneIndex) {
            b = r.u8();
            // The skinning looks the index up in the mesh's bone bindings.
            if (b >= mesh->boneBindings.size() && b != 0) return false;
        }
    }
    l.indices = new uint16_t[static_cast<size_t>(l.indexCount) + 1];
    for (int i = 0; i < l.indexCount; ++i) {
        l.indices[i] = r.u16();
        if (l.indices[i] >= l.vertexCount) return false;
    }
    l.extra = new int32_t[static_cast<size_t>(l.extraCount) + 1];
    for (int i = 0; i < l.extraCount; ++i) l.extra[i] = r.i32();
    l.vertexMap = new int32_t[static_cast<size_t>(l.vertexCount) + 1];
    for (int i = 0; i < l.vertexCount; ++i) l.vertexMap[i] = r.i32();
    l.groups = new LodGroup[static_cast<size_t>(l.groupCount) + 1]();
    for (int g = 0; g < l.groupCount; ++g) {
        LodGroup& grp = l.groups[g];
        grp.firstTriangle = r.i32();
        grp.endTriangle = r.i32();
        grp.third = r.i32();
        if (!r.ok() || static_cast<size_t>(l.extraCount) * 4 > r.remaining()) return false;
        grp.extra = new int32_t[static_cast<size_t>(l.extraCount) + 1];
        for (int i = 0; i < l.extraCount; ++i) grp.extra[i] = r.i32();
        if (grp.firstTriangle < 0 || grp.endTriangle < grp.firstTriangle ||
            static_cast<int64_t>(grp.endTriangle) * 3 > l.indexCount)
            return false;
    }
    return r.ok();
}

}  // namespace

void ZEMGranny_ReadLodFile(ModelInfo* info) {
    if (!info->fileInfo || info->fileInfo->models.empty()) return;
    char path[kModelNameBytes + 16];
    std::snprintf(path, sizeof path, "grn_model/%s", info->name);
    char* dot = std::strrchr(path, '.');
    if (dot) *dot = '\0';
    std::strncat(path, ".LOD", sizeof path - std::strlen(path) - 1);
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) return;
    ByteReader r(bytes);
    uint8_t magic[4] = {r.u8(), r.u8(), r.u8(), r.u8()};
    int32_t count = r.i32();
    int32_t meshCount = r.i32();
    const plat::Model& first = info->fileInfo->models[0];
    if (!r.ok() || magic[0] != 0xDE || magic[1] != 0xAD || magic[2] != 0xBE || magic[3] != 0xEF ||
        count > kLodHeaderCountMax || meshCount != static_cast<int32_t>(first.meshBindings.size()))
        return;
    std::vector<LodRead> meshes(static_cast<size_t>(meshCount));
    for (int m = 0; m < meshCount; ++m) {
        if (!ReadMesh(r, first.meshBindings[static_cast<size_t>(m)], &meshes[static_cast<size_t>(m)])) {
            DebugLog("LOD FILE DOES NOT FIT ITS MODEL: %s (mesh %d)", path, m);
            for (LodRead& l : meshes) FreeLodMesh(l.mesh);
            return;
        }
    }
    info->lod = new LodMesh[static_cast<size_t>(meshCount) + 1]();
    info->lodCount = meshCount;
    for (int m = 0; m < meshCount; ++m) {
        plat::ModelMesh* mesh = first.meshBindings[static_cast<size_t>(m)];
        mesh->vertices = std::move(meshes[static_cast<size_t>(m)].vertices);
        info->lod[m] = meshes[static_cast<size_t>(m)].mesh;
    }
}
