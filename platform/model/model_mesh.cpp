// Mesh access, mesh bindings and linear-blend skinning.
#include <cmath>
#include <cstring>

#include "platform/model/model_local.h"

namespace plat {

struct MeshBinding {
    std::vector<int> boneIndices;
};

struct MeshDeformer {
    DeformKind kind;
};

int GetMeshVertexCount(const ModelMesh* mesh) { return mesh ? static_cast<int>(mesh->vertices.size()) : 0; }

int GetMeshIndexCount(const ModelMesh* mesh) { return mesh ? static_cast<int>(mesh->indices.size()) : 0; }

void CopyMeshIndices(const ModelMesh* mesh, int bytesPerIndex, void* destination) {
    // A mesh may come without indices: its index data is empty, not there.
    if (!mesh || !destination || mesh->indices.empty()) return;
    if (bytesPerIndex == 4) {
        std::memcpy(destination, mesh->indices.data(), mesh->indices.size() * 4);
        return;
    }
    auto* out = static_cast<uint16_t*>(destination);
    for (size_t i = 0; i < mesh->indices.size(); ++i) out[i] = static_cast<uint16_t>(mesh->indices[i]);
}

void CopyMeshVertices(const ModelMesh* mesh, VertexLayout layout, void* destination) {
    if (!mesh || !destination) return;
    if (layout == VertexLayout_PNT332) {
        auto* out = static_cast<PNT332Vertex*>(destination);
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            std::memcpy(&out[i], &mesh->vertices[i], sizeof(PNT332Vertex));
    } else {
        auto* out = static_cast<float*>(destination);
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            std::memcpy(out + 3 * i, mesh->vertices[i].position, 3 * sizeof(float));
    }
}

bool MeshIsRigid(const ModelMesh* mesh) { return mesh && mesh->rigid; }

int GetMeshTriangleGroupCount(const ModelMesh* mesh) { return mesh ? static_cast<int>(mesh->groups.size()) : 0; }

const TriangleGroup* GetMeshTriangleGroups(const ModelMesh* mesh) {
    return mesh && !mesh->groups.empty() ? mesh->groups.data() : nullptr;
}

MeshBinding* NewMeshBinding(const ModelMesh* mesh, const ModelSkeleton* from, const ModelSkeleton* to) {
    if (!mesh || !to) return nullptr;
    (void)from;  // bone names are the same in both where a mesh is bound to its own model
    auto* binding = new MeshBinding;
    for (const std::string& name : mesh->boneBindings) {
        int bone = 0;
        if (!FindBoneByName(to, name.c_str(), &bone)) {
            ModelLog(ModelLog_Remark, ModelOrigin_Model, "mesh %s: bone %s is not in skeleton %s", mesh->name.c_str(),
                     name.c_str(), to->name.c_str());
            bone = 0;
        }
        binding->boneIndices.push_back(bone);
    }
    if (binding->boneIndices.empty()) binding->boneIndices.push_back(0);
    return binding;
}

void FreeMeshBinding(MeshBinding* binding) { delete binding; }

const int* GetMeshBindingToBoneIndices(const MeshBinding* binding) {
    return binding ? binding->boneIndices.data() : nullptr;
}

int GetMeshBindingBoneCount(const MeshBinding* binding) {
    return binding ? static_cast<int>(binding->boneIndices.size()) : 0;
}

MeshDeformer* NewMeshDeformer(const ModelMesh* mesh, DeformKind kind) {
    if (!mesh || (kind != Deform_Position && kind != Deform_PositionNormal)) {
        ModelLog(ModelLog_Warning, ModelOrigin_Deformer, "no deformer of kind %d", static_cast<int>(kind));
        return nullptr;
    }
    return new MeshDeformer{kind};
}

void FreeMeshDeformer(MeshDeformer* deformer) { delete deformer; }

void DeformVertices(const MeshDeformer* deformer, const int* boneIndices, const float* composites, int vertexCount,
                    const ModelVertex* source, PNT332Vertex* destination) {
    if (!deformer || !boneIndices || !composites || !source || !destination) return;
    bool normals = deformer->kind == Deform_PositionNormal;
    for (int i = 0; i < vertexCount; ++i) {
        const ModelVertex& v = source[i];
        PNT332Vertex& o = destination[i];
        float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            float w = v.boneWeight[k];
            if (w == 0) continue;
            const float* m = composites + 16 * boneIndices[v.boneIndex[k]];
            for (int c = 0; c < 3; ++c) {
                p[c] += w * (v.position[0] * m[c] + v.position[1] * m[4 + c] + v.position[2] * m[8 + c] + m[12 + c]);
                n[c] += w * (v.normal[0] * m[c] + v.normal[1] * m[4 + c] + v.normal[2] * m[8 + c]);
            }
        }
        std::memcpy(o.position, p, sizeof p);
        if (normals) {
            float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int c = 0; c < 3; ++c) o.normal[c] = len > 0 ? n[c] / len : v.normal[c];
        } else {
            std::memcpy(o.normal, v.normal, sizeof o.normal);
        }
        o.uv[0] = v.uv[0];
        o.uv[1] = v.uv[1];
    }
}

}  // namespace plat
