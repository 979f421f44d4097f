// Mesh access, mesh bindings and linear-blend skinning.
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/model/model_local.h"

namespace plat {

namespace {

// Square roots of four floats, correctly rounded as std::sqrt is.
inline Float4 Float4_Sqrt(Float4 v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    for (int j = 0; j < 4; ++j) v[j] = std::sqrt(v[j]);
    return v;
#endif
}

}  // namespace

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

// Per vertex: the weight slots up to the last non-zero one, each summed without a test (a zero
// weight adds nothing, and its bone index is always a valid binding entry). Each bone's
// composite is applied as four rows in one register; per component the sums are those of the
// plain scalar form in the same order, so the result is the same to the bit.
void DeformVertices(const MeshDeformer* deformer, const int* boneIndices, const float* composites, int vertexCount,
                    const ModelVertex* source, PNT332Vertex* destination) {
    if (!deformer || !boneIndices || !composites || !source || !destination) return;
    const bool normals = deformer->kind == Deform_PositionNormal;
    const int* __restrict bones = boneIndices;
    const float* __restrict mats = composites;
    const ModelVertex* __restrict in = source;
    PNT332Vertex* __restrict out = destination;
    for (int i = 0; i < vertexCount; ++i) {
        const ModelVertex& v = in[i];
        const float x = v.position[0], y = v.position[1], z = v.position[2];
        const float nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
        // Slots up to the last non-zero weight (the loader moves zero weights last).
        const int slots = v.boneWeight[3] != 0 ? 4 : v.boneWeight[2] != 0 ? 3 : v.boneWeight[1] != 0 ? 2 : 1;
        Float4 p = {0, 0, 0, 0}, n = {0, 0, 0, 0};
        for (int k = 0; k < slots; ++k) {
            const float w = v.boneWeight[k];
            const float* m = mats + 16 * bones[v.boneIndex[k]];
            const Float4 r0 = Float4_Load(m), r1 = Float4_Load(m + 4), r2 = Float4_Load(m + 8);
            p += w * (x * r0 + y * r1 + z * r2 + Float4_Load(m + 12));
            n += w * (nx * r0 + ny * r1 + nz * r2);
        }
        // The output vertex as two registers: position and normal x, then normal y, z and uv.
        // Normals are made unit below, four vertices at a time.
        if (!normals) n = Float4{nx, ny, nz, 0};
        const Float4 lo = {p[0], p[1], p[2], n[0]}, hi = {n[1], n[2], v.uv[0], v.uv[1]};
        static_assert(sizeof(PNT332Vertex) == 2 * sizeof(Float4), "two registers a vertex");
        std::memcpy(reinterpret_cast<char*>(&out[i]), &lo, sizeof lo);
        std::memcpy(reinterpret_cast<char*>(&out[i]) + sizeof lo, &hi, sizeof hi);
    }
    if (!normals) return;
    // One square root and three divisions for four normals, each correctly rounded as the
    // scalar forms are; a normal of no length is left as the vertex's own.
    for (int first = 0; first < vertexCount; first += 4) {
        const int count = vertexCount - first < 4 ? vertexCount - first : 4;
        Float4 x = {0, 0, 0, 0}, y = x, z = x;
        for (int j = 0; j < count; ++j) {
            x[j] = out[first + j].normal[0];
            y[j] = out[first + j].normal[1];
            z[j] = out[first + j].normal[2];
        }
        const Float4 len = Float4_Sqrt(x * x + y * y + z * z);
        const Float4 ux = x / len, uy = y / len, uz = z / len;
        for (int j = 0; j < count; ++j) {
            const ModelVertex& v = in[first + j];
            PNT332Vertex& o = out[first + j];
            const bool unit = len[j] > 0;
            o.normal[0] = unit ? ux[j] : v.normal[0];
            o.normal[1] = unit ? uy[j] : v.normal[1];
            o.normal[2] = unit ? uz[j] : v.normal[2];
        }
    }
}

}  // namespace plat
