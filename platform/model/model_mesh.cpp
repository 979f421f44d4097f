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

// True when every lane of a comparison result is set.
typedef int32_t Int4 __attribute__((vector_size(16)));
inline bool Float4_AllSet(Int4 mask) {
#if defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) == 0xF;
#else
    return mask[0] && mask[1] && mask[2] && mask[3];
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

namespace {

// The four-vertex transposes of the normal pass: lanes 0 to 2 of four vectors to three
// vectors of one component each, and back (lane 3 of the result is 0).
inline void Float4_Transpose3(const Float4* v, Float4* x, Float4* y, Float4* z) {
    const Float4 t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const Float4 t2 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const Float4 t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    *x = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
    *y = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
    *z = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
}

inline void Float4_Untranspose3(Float4 x, Float4 y, Float4 z, Float4* v) {
    const Float4 zero = {0, 0, 0, 0};
    const Float4 a0 = __builtin_shufflevector(x, y, 0, 4, 1, 5), a1 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    const Float4 b0 = __builtin_shufflevector(z, zero, 0, 4, 1, 5), b1 = __builtin_shufflevector(z, zero, 2, 6, 3, 7);
    v[0] = __builtin_shufflevector(a0, b0, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(a0, b0, 2, 3, 6, 7);
    v[2] = __builtin_shufflevector(a1, b1, 0, 1, 4, 5);
    v[3] = __builtin_shufflevector(a1, b1, 2, 3, 6, 7);
}

// One vertex through its bones: the bone matrices blended by weight into one, then the
// position and the (not yet unit) normal through it; lane 3 is unused.
inline void SkinVertex(const ModelVertex& v, const int* __restrict bones, const float* __restrict mats, Float4* p,
                       Float4* n) {
    // Slots up to the last non-zero weight (the loader moves zero weights last); a zero weight
    // inside adds nothing and its bone index is always a valid binding entry.
    const int slots = v.boneWeight[3] != 0 ? 4 : v.boneWeight[2] != 0 ? 3 : v.boneWeight[1] != 0 ? 2 : 1;
    const float* m = mats + 16 * bones[v.boneIndex[0]];
    const float w0 = v.boneWeight[0];
    Float4 r0 = w0 * Float4_Load(m), r1 = w0 * Float4_Load(m + 4), r2 = w0 * Float4_Load(m + 8),
           r3 = w0 * Float4_Load(m + 12);
    for (int k = 1; k < slots; ++k) {
        const float w = v.boneWeight[k];
        const float* mk = mats + 16 * bones[v.boneIndex[k]];
        r0 += w * Float4_Load(mk);
        r1 += w * Float4_Load(mk + 4);
        r2 += w * Float4_Load(mk + 8);
        r3 += w * Float4_Load(mk + 12);
    }
    *p = v.position[0] * r0 + v.position[1] * r1 + v.position[2] * r2 + r3;
    *n = v.normal[0] * r0 + v.normal[1] * r1 + v.normal[2] * r2;
}

// The four normals made unit with one square root and three divisions, each lane correctly
// rounded as the scalar forms are; a normal of no length is left as the vertex's own.
inline void UnitNormals(Float4* n, const ModelVertex* v, int count) {
    Float4 x, y, z;
    Float4_Transpose3(n, &x, &y, &z);
    const Float4 len = Float4_Sqrt(x * x + y * y + z * z);
    Float4_Untranspose3(x / len, y / len, z / len, n);
    const Float4 zero = {0, 0, 0, 0};
    if (Float4_AllSet(len > zero)) return;
    for (int j = 0; j < count; ++j)
        if (!(len[j] > 0)) n[j] = Float4{v[j].normal[0], v[j].normal[1], v[j].normal[2], 0};
}

// The drawn vertex as two registers: position and normal x, then normal y, z and uv.
inline void StoreVertex(Float4 p, Float4 n, const ModelVertex& v, PNT332Vertex* out) {
    static_assert(sizeof(PNT332Vertex) == 2 * sizeof(Float4), "two registers a vertex");
    const Float4 uv = {v.uv[0], v.uv[1], 0, 0};
    const Float4 lo = __builtin_shufflevector(p, n, 0, 1, 2, 4), hi = __builtin_shufflevector(n, uv, 1, 2, 4, 5);
    std::memcpy(reinterpret_cast<char*>(out), &lo, sizeof lo);
    std::memcpy(reinterpret_cast<char*>(out) + sizeof lo, &hi, sizeof hi);
}

}  // namespace

// Four vertices at a time, all in registers: each through its blended bone matrix, the four
// normals made unit together, and each vertex stored once.
VX_MODEL_SIMD_CLONES void DeformVertices(const MeshDeformer* deformer, const int* boneIndices, const float* composites,
                                         int vertexCount, const ModelVertex* source, PNT332Vertex* destination) {
    if (!deformer || !boneIndices || !composites || !source || !destination) return;
    const bool normals = deformer->kind == Deform_PositionNormal;
    const int* __restrict bones = boneIndices;
    const float* __restrict mats = composites;
    const ModelVertex* __restrict in = source;
    PNT332Vertex* __restrict out = destination;
    for (int first = 0; first < vertexCount; first += 4) {
        const int count = vertexCount - first < 4 ? vertexCount - first : 4;
        const ModelVertex* v = in + first;
        Float4 p[4], n[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            if (j < count) {
                SkinVertex(v[j], bones, mats, &p[j], &n[j]);
            } else {
                p[j] = Float4{0, 0, 0, 0};
                n[j] = Float4{1, 0, 0, 0};  // a unit normal fills the lanes past the last vertex
            }
        }
        if (normals) {
            UnitNormals(n, v, count);
        } else {
            for (int j = 0; j < count; ++j) n[j] = Float4{v[j].normal[0], v[j].normal[1], v[j].normal[2], 0};
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            if (j < count) StoreVertex(p[j], n[j], v[j], &out[first + j]);
    }
}

}  // namespace plat
