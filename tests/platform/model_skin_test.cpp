// The posing and skinning loops against plain element-by-element copies of the same rules:
// results must agree to the bit over chains of bones, weight patterns and scales.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/model/model.h"

namespace {

// ---- Plain reference forms -------------------------------------------------------------------

void RefMultiply(const float* a, const float* b, float* out) {
    // Matrices are row-major and points are row vectors, so the product applies a first and b
    // second. The four products are added from left to right; another order may round differently
    // and break the bit-for-bit comparison. The output must not overlap an input, since entries
    // are written while others are still to be read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] =
                a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

// Expects a unit quaternion stored as x, y, z, w, and does not normalise it. For a turn by angle t
// about x, x is sin(t/2) and w is cos(t/2), so m[5] becomes cos t and m[6] becomes sin t.
void RefFromTransform(const plat::BoneTransform& t, float* m) {
    float x = t.orientation[0], y = t.orientation[1], z = t.orientation[2], w = t.orientation[3];
    float r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int i = 0; i < 3; ++i) {
        // Scaling row i scales the input's axis i before the rotation, which is what makes
        // non-uniform scale come out right with row vectors.
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = r[i][j] * t.scale[i];
        m[i * 4 + 3] = 0;
    }
    m[12] = t.position[0];
    m[13] = t.position[1];
    m[14] = t.position[2];
    m[15] = 1;
}

// A single forward pass is enough only because a parent comes before its children. The caller
// sizes both outputs to 16 floats per bone.
void RefBuildWorldPose(const plat::ModelSkeleton& skel, const std::vector<plat::BoneTransform>& local,
                       const float* offset, std::vector<float>& world, std::vector<float>& composite) {
    for (size_t b = 0; b < skel.bones.size(); ++b) {
        const plat::ModelBone& bone = skel.bones[b];
        float m[16];
        RefFromTransform(local[b], m);
        float* w = &world[16 * b];
        // A parent index that is not below the bone's own is treated like no parent, since that
        // matrix is not built yet. The offset is applied to roots alone; children receive it
        // through their parent's world matrix.
        if (bone.parent >= 0 && bone.parent < static_cast<int>(b))
            RefMultiply(m, &world[16 * bone.parent], w);
        else if (offset)
            RefMultiply(m, offset, w);
        else
            std::memcpy(w, m, sizeof m);
        // With row vectors this takes a vertex from the bind pose into the bone's space, then out
        // to the posed position.
        RefMultiply(bone.inverseWorld, w, &composite[16 * b]);
    }
}

// Linear-blend skinning in its plain form: the bone matrices of the weight slots up to the
// last non-zero one blended by weight, element by element, then the vertex through the blend;
// the normal made unit by its correctly rounded length.
void RefDeform(bool normals, const int* boneIndices, const float* composites, int count,
               const plat::ModelVertex* source, plat::PNT332Vertex* destination) {
    for (int i = 0; i < count; ++i) {
        const plat::ModelVertex& v = source[i];
        plat::PNT332Vertex& o = destination[i];
        // Only trailing zeros are cut: weights {0.5, 0, 0.5, 0} keep three slots, the zero in the
        // middle included. One slot remains even when all four weights are zero.
        int slots = 4;
        while (slots > 1 && v.boneWeight[slots - 1] == 0) --slots;
        float blend[16];
        for (int k = 0; k < slots; ++k) {
            // The lookup has two steps: the vertex names a binding slot, and boneIndices turns
            // that into a bone of the skeleton.
            const float* m = composites + 16 * boneIndices[v.boneIndex[k]];
            // The first slot assigns instead of adding to zero, because 0 + -0 gives +0 and would
            // lose a sign bit that memcmp sees.
            for (int e = 0; e < 16; ++e) blend[e] = k == 0 ? v.boneWeight[k] * m[e] : blend[e] + v.boneWeight[k] * m[e];
        }
        float n[3];
        for (int c = 0; c < 3; ++c) {
            o.position[c] =
                v.position[0] * blend[c] + v.position[1] * blend[4 + c] + v.position[2] * blend[8 + c] + blend[12 + c];
            // The normal leaves out the translation row, as it is a direction.
            n[c] = v.normal[0] * blend[c] + v.normal[1] * blend[4 + c] + v.normal[2] * blend[8 + c];
        }
        if (normals) {
            float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A blended normal of zero length cannot be made unit, so the vertex keeps its source
            // normal.
            for (int c = 0; c < 3; ++c) o.normal[c] = len > 0 ? n[c] / len : v.normal[c];
        } else {
            // The normal passes through unchanged, which lets the test compare whole vertices for
            // either kind.
            std::memcpy(o.normal, v.normal, sizeof o.normal);
        }
        o.uv[0] = v.uv[0];
        o.uv[1] = v.uv[1];
    }
}

// ---- Cases -----------------------------------------------------------------------------------

struct SkinCase {
    const char* name;
    int bones;
    int slots;        // weight slots filled per vertex (1..4)
    bool zeroInside;  // a zero weight between filled slots, as an unsorted file may carry
    // A negative value is a marker: each axis of each bone then gets its own random scale between
    // 0.5 and 2.
    float scale;      // bone scale: 1, non-uniform about it, tiny or huge
    bool offset;      // an offset above the roots
};

// Divides four random components by their length, since RefFromTransform relies on unit
// quaternions.
void RandomQuat(std::mt19937& rng, float* q) {
    std::uniform_real_distribution<float> u(-1, 1);
    float len = 0;
    for (int c = 0; c < 4; ++c) {
        q[c] = u(rng);
        len += q[c] * q[c];
    }
    len = std::sqrt(len);
    for (int c = 0; c < 4; ++c) q[c] /= len;
}

// Each case builds a random skeleton and mesh, runs them through the runtime and the reference
// functions, and compares raw bytes. A rounding difference in the last bit is therefore a failure,
// and a change to the arithmetic order on one side must be made on the other.
TEST(ModelSkin, PoseAndSkinningMatchThePlainFormToTheBit) {
    const SkinCase cases[] = {
        {"one bone, rigid", 1, 1, false, 1, false},    {"chain, two weights", 12, 2, false, 1, false},
        {"tree, four weights", 40, 4, false, 1, true}, {"zero weight between", 20, 3, true, 1, false},
        {"non-uniform scale", 16, 4, false, -1, true}, {"tiny scale", 16, 2, false, 1e-3f, false},
        {"huge scale", 16, 3, false, 1e3f, true},      {"full skeleton", 255, 4, true, 1, false},
    };
    for (const SkinCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The seed depends only on the case, so a failure can be repeated: one bone with one slot
        // gives 1234 + 7 + 1 = 1242.
        std::mt19937 rng(1234u + static_cast<unsigned>(tc.bones * 7 + tc.slots));
        std::uniform_real_distribution<float> u(-1, 1);
        std::uniform_real_distribution<float> s(0.5f, 2);

        plat::ModelSkeleton skel;
        skel.bones.resize(tc.bones);
        std::vector<plat::BoneTransform> local(tc.bones);
        for (int b = 0; b < tc.bones; ++b) {
            plat::ModelBone& bone = skel.bones[b];
            // The remainder is below b, which keeps parents ahead of children. Bone 0 is handled
            // apart because a remainder by zero is undefined.
            bone.parent = b == 0 ? -1 : static_cast<int>(rng() % static_cast<unsigned>(b));
            if (b > 0 && b % 9 == 0) bone.parent = -1;  // a second root
            plat::BoneTransform& t = local[b];
            RandomQuat(rng, t.orientation);
            for (int c = 0; c < 3; ++c) {
                t.position[c] = 10 * u(rng);
                t.scale[c] = tc.scale < 0 ? s(rng) : tc.scale;
            }
            plat::BoneTransform bind;
            RandomQuat(rng, bind.orientation);
            // This matrix need not be the inverse of any pose; the comparison only needs both
            // sides to multiply by the same values.
            RefFromTransform(bind, bone.inverseWorld);
            for (int c = 0; c < 3; ++c) bone.inverseWorld[12 + c] = 5 * u(rng);
        }
        float offset[16];
        plat::BoneTransform above;
        RandomQuat(rng, above.orientation);
        above.position[0] = 100;
        RefFromTransform(above, offset);

        plat::LocalPose* pose = plat::NewLocalPose(tc.bones);
        for (int b = 0; b < tc.bones; ++b) *plat::GetLocalPoseTransform(pose, b) = local[b];
        plat::WorldPose* world = plat::NewWorldPose(tc.bones);
        plat::BuildWorldPose(&skel, 0, tc.bones, pose, tc.offset ? offset : nullptr, world);
        std::vector<float> refWorld(16 * tc.bones), refComposite(16 * tc.bones);
        RefBuildWorldPose(skel, local, tc.offset ? offset : nullptr, refWorld, refComposite);
        const float* composites = plat::GetWorldPoseComposite4x4Array(world);
        for (int b = 0; b < tc.bones; ++b) {
            // 64 bytes are the 16 floats of one matrix.
            EXPECT_EQ(std::memcmp(plat::GetWorldPose4x4(world, b), &refWorld[16 * b], 64), 0) << "world " << b;
            EXPECT_EQ(std::memcmp(composites + 16 * b, &refComposite[16 * b], 64), 0) << "composite " << b;
        }

        // Vertices naming bindings that map onto the skeleton out of order.
        std::vector<int> binding(tc.bones);
        // With 12 bones, slot 0 maps to bone 11. Code that used a vertex's index directly as a
        // bone would pick the wrong matrix.
        for (int b = 0; b < tc.bones; ++b) binding[b] = tc.bones - 1 - b;
        // 303 vertices make 75 full blocks and three left over.
        std::vector<plat::ModelVertex> vertices(303);  // the skinning loop's last block of four is short
        for (plat::ModelVertex& v : vertices) {
            // Slots that are not filled must hold weight zero, as the reference counts slots by
            // trailing zeros.
            std::memset(&v, 0, sizeof v);
            for (int c = 0; c < 3; ++c) {
                v.position[c] = 20 * u(rng);
                v.normal[c] = u(rng);
            }
            v.uv[0] = u(rng);
            v.uv[1] = u(rng);
            float sum = 0;
            for (int k = 0; k < tc.slots && k < 4; ++k) {
                v.boneIndex[k] = static_cast<uint8_t>(rng() % static_cast<unsigned>(tc.bones));
                // Weights start at 0.5 or more, so the sum they are divided by cannot be zero.
                v.boneWeight[k] = s(rng);
                sum += v.boneWeight[k];
            }
            for (int k = 0; k < tc.slots && k < 4; ++k) v.boneWeight[k] /= sum;
            // Cleared after the division, so the weights no longer add up to 1; both sides must
            // use them as given.
            if (tc.zeroInside && tc.slots > 2) v.boneWeight[1] = 0;
        }
        // Index 0 lies in a full block of four and index 301 in the short last one, so both paths
        // meet a zero normal.
        for (size_t i : {size_t{0}, vertices.size() - 2}) {
            plat::ModelVertex& v = vertices[i];
            v.normal[0] = v.normal[1] = v.normal[2] = 0;  // keeps its own normal
        }

        plat::ModelMesh mesh;
        mesh.vertices = vertices;
        const int count = static_cast<int>(vertices.size());
        for (plat::DeformKind kind : {plat::Deform_Position, plat::Deform_PositionNormal}) {
            plat::MeshDeformer* deformer = plat::NewMeshDeformer(&mesh, kind);
            std::vector<plat::PNT332Vertex> got(vertices.size()), want(vertices.size());
            plat::DeformVertices(deformer, binding.data(), composites, count, vertices.data(), got.data());
            // The reference uses its own composites, not the runtime's, so a posing mismatch
            // reported above can also show up here.
            RefDeform(kind == plat::Deform_PositionNormal, binding.data(), refComposite.data(), count, vertices.data(),
                      want.data());
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(std::memcmp(&got[i], &want[i], sizeof got[i]), 0) << "kind " << kind << " vertex " << i;
            plat::FreeMeshDeformer(deformer);
        }
        plat::FreeWorldPose(world);
        plat::FreeLocalPose(pose);
    }
}

}  // namespace
