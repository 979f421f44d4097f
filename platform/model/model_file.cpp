// Reading model files: GLB through tinygltf into the runtime's file contents, every count,
// offset and index checked on the way.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <exception>
#include <map>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/model/model_local.h"
#include "platform/sys/files.h"

namespace plat {

namespace {

// Largest number of bones a skeleton may have (the model manager's bone lists hold 256 and
// its shared poses grow to the largest; this only stops absurd files).
constexpr size_t kMaxBones = 4096;

// Thrown by Fail from any depth of the reading and caught in ReadModelFileFromMemory, which logs
// the text and refuses the whole file. It does not derive from std::exception, so a handler for
// that type will not catch it.
struct ReadError {
    std::string text;
};

// Being noreturn lets callers use it as the last statement of a function that returns a value, as
// getIndex does.
[[noreturn]] void Fail(const std::string& text) { throw ReadError{text}; }

// Reads element `i`, component `c` of an accessor as a float, bounds checked at setup.
class AccessorView {
public:
    // All range checks happen here once, so that get and getIndex can read without any. The view
    // keeps a bare pointer into the model's buffer, so the model must outlive it and its buffers
    // must not change meanwhile.
    AccessorView(const tinygltf::Model& m, int accessorIndex, int wantType, const char* what) {
        if (accessorIndex < 0 || accessorIndex >= static_cast<int>(m.accessors.size()))
            Fail(std::string("bad accessor for ") + what);
        const tinygltf::Accessor& a = m.accessors[accessorIndex];
        if (a.type != wantType) Fail(std::string("wrong accessor type for ") + what);
        // A sparse accessor keeps replacement values elsewhere, and get reads only the plain
        // buffer view, so it would return the wrong numbers.
        if (a.sparse.isSparse) Fail(std::string("sparse accessor for ") + what);
        count_ = a.count;
        components_ = tinygltf::GetNumComponentsInType(a.type);
        componentType_ = a.componentType;
        normalized_ = a.normalized;
        int componentSize = tinygltf::GetComponentSizeInBytes(a.componentType);
        if (components_ <= 0 || componentSize <= 0) Fail(std::string("bad component type for ") + what);
        size_t elementSize = static_cast<size_t>(components_) * componentSize;
        // An empty accessor needs no buffer view. The data pointer stays null, so callers must
        // loop up to count and not read element 0 unasked.
        if (count_ == 0) return;
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
            Fail(std::string("accessor without data for ") + what);
        const tinygltf::BufferView& bv = m.bufferViews[a.bufferView];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m.buffers.size()))
            Fail(std::string("bad buffer for ") + what);
        const std::vector<unsigned char>& buffer = m.buffers[bv.buffer].data;
        // A stride of zero in the file means tightly packed elements, so the element size takes
        // its place.
        stride_ = bv.byteStride ? bv.byteStride : elementSize;
        if (stride_ < elementSize) Fail(std::string("short stride for ") + what);
        // The offset is tested first so that the subtraction cannot wrap below zero. Adding offset
        // and length instead could overflow and pass.
        if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset)
            Fail(std::string("buffer view outside its buffer for ") + what);
        // The last element needs only its own size, not a full stride. Ten three-float positions
        // at stride 32 need 32 * 9 + 12 = 300 bytes, and asking for 320 would refuse valid
        // interleaved data.
        size_t need = a.byteOffset + stride_ * (count_ - 1) + elementSize;
        if (a.byteOffset > bv.byteLength || need > bv.byteLength || need < a.byteOffset)
            Fail(std::string("accessor outside its buffer view for ") + what);
        data_ = buffer.data() + bv.byteOffset + a.byteOffset;
    }
    size_t count() const { return count_; }
    int components() const { return components_; }
    // The caller keeps i below count and c below components. Values are copied out with memcpy
    // because the file's bytes need not be aligned for their type.
    float get(size_t i, int c) const {
        const unsigned char* p = data_ + stride_ * i;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p + 4 * c, 4);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                float v = p[c];
                return normalized_ ? v / 255.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float v = static_cast<int8_t>(p[c]);
                // The signed range has one more negative step than positive: -128 / 127 is about
                // -1.008, so the result is clamped to -1. The 16-bit case below does the same.
                return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t u;
                std::memcpy(&u, p + 2 * c, 2);
                return normalized_ ? u / 65535.0f : static_cast<float>(u);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                return normalized_ ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * c, 4);
                return static_cast<float>(u);
            }
        }
        return 0;
    }
    // Reads the first component as an integer rather than through get, since a float cannot hold
    // every whole number above 16777216 and large indices would be rounded.
    uint32_t getIndex(size_t i) const {
        const unsigned char* p = data_ + stride_ * i;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t u;
                std::memcpy(&u, p, 2);
                return u;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
        }
        Fail("indices of a non-integer type");
    }

private:
    const unsigned char* data_ = nullptr;
    size_t count_ = 0;
    size_t stride_ = 0;
    int components_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
};

// Turns a node's placement into position, scale and quaternion (x, y, z, w). A full matrix takes
// precedence over the separate parts; otherwise a part the node lacks keeps the value
// BoneTransform starts with.
BoneTransform NodeTransform(const tinygltf::Node& n) {
    BoneTransform t;
    if (n.matrix.size() == 16) {
        // Column-major glTF matrix: decompose translation, scale and rotation.
        const auto& m = n.matrix;
        t.position[0] = static_cast<float>(m[12]);
        t.position[1] = static_cast<float>(m[13]);
        t.position[2] = static_cast<float>(m[14]);
        double cols[3][3];
        for (int c = 0; c < 3; ++c) {
            // The length of each column is the scale along that axis. Dividing it out leaves the
            // pure rotation, and an axis of zero length gives a zero column instead of a division
            // by zero.
            double len = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
            t.scale[c] = static_cast<float>(len);
            for (int r = 0; r < 3; ++r) cols[c][r] = len > 0 ? m[c * 4 + r] / len : 0;
        }
        // Rotation matrix R[r][c] = cols[c][r] to quaternion.
        double r00 = cols[0][0], r11 = cols[1][1], r22 = cols[2][2];
        // Each branch takes the square root for a quaternion component that is large enough,
        // making s four times that component, so the divisions stay well away from zero. For a
        // half turn about z the diagonal is -1, -1, 1 and the trace is -1; the last branch gets s
        // = 4, z = 1 and w = 0.
        double trace = r00 + r11 + r22;
        double x, y, z, w;
        if (trace > 0) {
            double s = std::sqrt(trace + 1.0) * 2;
            w = 0.25 * s;
            x = (cols[1][2] - cols[2][1]) / s;
            y = (cols[2][0] - cols[0][2]) / s;
            z = (cols[0][1] - cols[1][0]) / s;
        } else if (r00 > r11 && r00 > r22) {
            double s = std::sqrt(1.0 + r00 - r11 - r22) * 2;
            w = (cols[1][2] - cols[2][1]) / s;
            x = 0.25 * s;
            y = (cols[1][0] + cols[0][1]) / s;
            z = (cols[2][0] + cols[0][2]) / s;
        } else if (r11 > r22) {
            double s = std::sqrt(1.0 + r11 - r00 - r22) * 2;
            w = (cols[2][0] - cols[0][2]) / s;
            x = (cols[1][0] + cols[0][1]) / s;
            y = 0.25 * s;
            z = (cols[2][1] + cols[1][2]) / s;
        } else {
            double s = std::sqrt(1.0 + r22 - r00 - r11) * 2;
            w = (cols[0][1] - cols[1][0]) / s;
            x = (cols[2][0] + cols[0][2]) / s;
            y = (cols[2][1] + cols[1][2]) / s;
            z = 0.25 * s;
        }
        t.orientation[0] = static_cast<float>(x);
        t.orientation[1] = static_cast<float>(y);
        t.orientation[2] = static_cast<float>(z);
        t.orientation[3] = static_cast<float>(w);
        return t;
    }
    if (n.translation.size() == 3)
        for (int i = 0; i < 3; ++i) t.position[i] = static_cast<float>(n.translation[i]);
    if (n.rotation.size() == 4)
        for (int i = 0; i < 4; ++i) t.orientation[i] = static_cast<float>(n.rotation[i]);
    if (n.scale.size() == 3)
        for (int i = 0; i < 3; ++i) t.scale[i] = static_cast<float>(n.scale[i]);
    return t;
}

// Converts one parsed glTF model into the runtime's contents, for a single call of run. Each scene
// root becomes one model with its own skeleton, in which every node below the root is a bone. The
// maps keyed by node carry what collect and readSkeleton find out to readMesh.
class Reader {
public:
    Reader(const tinygltf::Model& m, ModelFileInfo& info) : m_(m), info_(info) {}

    void run() {
        // Textures come before materials and materials before meshes, because each step stores
        // pointers into the array filled by the one before and checks its indices against that
        // array's size.
        readTextures();
        readMaterials();
        std::vector<int> roots = sceneRoots();
        // Size every array first so that pointers into them stay put.
        std::vector<std::vector<int>> subtreeNodes(roots.size());
        std::vector<int> ownerModel(m_.nodes.size(), -1);
        // Counts nodes that carry a mesh, not the file's meshes. A mesh used by two nodes is read
        // twice, because each copy has its own bone bindings and, when rigid, its own placement.
        size_t meshTotal = 0;
        for (size_t r = 0; r < roots.size(); ++r) {
            collect(roots[r], -1, subtreeNodes[r], ownerModel, static_cast<int>(r));
            if (subtreeNodes[r].size() > kMaxBones) Fail("too many bones");
            for (int n : subtreeNodes[r])
                if (m_.nodes[n].mesh >= 0) ++meshTotal;
        }
        info_.skeletons.resize(roots.size());
        info_.models.resize(roots.size());
        info_.meshes.resize(meshTotal);
        size_t meshNext = 0;
        for (size_t r = 0; r < roots.size(); ++r) {
            // Must run before this root's meshes are read, since readMesh takes bone names from
            // the skeleton and the rest placement from restWorld_.
            readSkeleton(subtreeNodes[r], info_.skeletons[r]);
            Model& model = info_.models[r];
            model.name = m_.nodes[roots[r]].name;
            model.skeleton = &info_.skeletons[r];
            for (size_t b = 0; b < subtreeNodes[r].size(); ++b) {
                int n = subtreeNodes[r][b];
                if (m_.nodes[n].mesh < 0) continue;
                ModelMesh& mesh = info_.meshes[meshNext++];
                readMesh(n, static_cast<int>(b), info_.skeletons[r], mesh);
                // This pointer stays good only because meshes was given its full size above;
                // growing the array later would leave the bindings dangling.
                model.meshBindings.push_back(&mesh);
            }
        }
        readAnimations();
    }

private:
    // Gives the nodes at which models begin. The default scene is used alone when it is valid,
    // otherwise the nodes of all scenes are joined in order.
    std::vector<int> sceneRoots() {
        std::vector<int> roots;
        // With no scenes in the file, a node that no other node lists as a child counts as a root.
        // Nodes that form a closed ring all have a parent, so none of them is picked.
        if (m_.scenes.empty()) {
            std::vector<bool> child(m_.nodes.size(), false);
            for (const auto& n : m_.nodes)
                for (int c : n.children)
                    if (c >= 0 && c < static_cast<int>(child.size())) child[c] = true;
            for (size_t i = 0; i < m_.nodes.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
            return roots;
        }
        std::vector<int> scenes;
        if (m_.defaultScene >= 0 && m_.defaultScene < static_cast<int>(m_.scenes.size()))
            scenes.push_back(m_.defaultScene);
        else
            for (size_t s = 0; s < m_.scenes.size(); ++s) scenes.push_back(static_cast<int>(s));
        for (int s : scenes)
            for (int n : m_.scenes[s].nodes) {
                if (n < 0 || n >= static_cast<int>(m_.nodes.size())) Fail("scene names a missing node");
                // A node may be listed by several scenes. Keeping it twice would make collect meet
                // it again and refuse the file as not being a tree.
                if (std::find(roots.begin(), roots.end(), n) == roots.end()) roots.push_back(n);
            }
        return roots;
    }

    // Depth-first, parents before children; a node reached twice is a malformed graph.
    void collect(int node, int parentBone, std::vector<int>& out, std::vector<int>& owner, int model) {
        if (node < 0 || node >= static_cast<int>(m_.nodes.size())) Fail("a node names a missing child");
        // The owner mark is set before the children are visited, so a ring of nodes ends here
        // instead of recursing for ever.
        if (owner[node] != -1) Fail("node graph is not a tree");
        owner[node] = model;
        // A node's bone index is its place in the visiting order, so a parent's index is lower
        // than its children's. For A with children B and C, and D under B, the order is A, B, D, C
        // and the parents are -1, 0, 1, 0.
        int bone = static_cast<int>(out.size());
        out.push_back(node);
        parents_[node] = parentBone;
        boneOfNode_[node] = bone;
        // Tested on every visit, not only when the subtree is done, so a very long chain of nodes
        // is stopped before the recursion grows too deep.
        if (out.size() > kMaxBones) Fail("too many bones");
        for (int c : m_.nodes[node].children) collect(c, bone, out, owner, model);
    }

    // Builds the bones from nodes in collect's order. World matrices are built in one forward
    // pass, which works only because a parent's matrix is finished before its children need it.
    void readSkeleton(const std::vector<int>& nodes, ModelSkeleton& skeleton) {
        skeleton.name = m_.nodes[nodes[0]].name;
        skeleton.bones.resize(nodes.size());
        std::vector<float> world(16 * nodes.size());
        for (size_t b = 0; b < nodes.size(); ++b) {
            ModelBone& bone = skeleton.bones[b];
            const tinygltf::Node& n = m_.nodes[nodes[b]];
            bone.name = n.name;
            bone.parent = parents_[nodes[b]];
            bone.local = NodeTransform(n);
            float local[16];
            Mat4_FromTransform(bone.local, local);
            if (bone.parent < 0)
                std::memcpy(&world[16 * b], local, sizeof local);
            else
                Mat4_Multiply(local, &world[16 * bone.parent], &world[16 * b]);
            // A placement that cannot be inverted, such as one with zero scale, gets the identity
            // so that the bone still has defined values.
            if (!Mat4_InverseAffine(&world[16 * b], bone.inverseWorld)) Mat4_Identity(bone.inverseWorld);
            // Kept after the local array is gone, because readMesh needs it to place rigid
            // vertices.
            restWorld_[nodes[b]].assign(world.begin() + 16 * b, world.begin() + 16 * b + 16);
        }
        // A skin's inverse bind matrices are the bind pose of its joints.
        for (size_t b = 0; b < nodes.size(); ++b) {
            // This second pass replaces the inverses computed from the rest placement. Bones
            // outside any skin, or whose skin brings no matrices, keep the computed ones; where
            // skins share a joint, the last one read decides.
            int skin = m_.nodes[nodes[b]].skin;
            if (skin < 0) continue;
            if (skin >= static_cast<int>(m_.skins.size())) Fail("a node names a missing skin");
            const tinygltf::Skin& s = m_.skins[skin];
            if (s.inverseBindMatrices < 0) continue;
            AccessorView ibm(m_, s.inverseBindMatrices, TINYGLTF_TYPE_MAT4, "inverse bind matrices");
            if (ibm.count() < s.joints.size()) Fail("too few inverse bind matrices");
            for (size_t j = 0; j < s.joints.size(); ++j) {
                int jn = s.joints[j];
                if (jn < 0 || jn >= static_cast<int>(m_.nodes.size()) || boneOfNode_.count(jn) == 0)
                    Fail("a skin names a missing joint");
                // boneOfNode_ gives an index within the node's own root, and that number may also
                // fit this skeleton when the joint belongs to another root. The name is therefore
                // compared as well.
                if (skeleton.bones.size() <= static_cast<size_t>(boneOfNode_[jn]) ||
                    skeleton.bones[boneOfNode_[jn]].name != m_.nodes[jn].name)
                    Fail("a skin joint lies outside its model");
                ModelBone& bone = skeleton.bones[boneOfNode_[jn]];
                // glTF column-major equals our row-vector row-major layout.
                for (int k = 0; k < 16; ++k) bone.inverseWorld[k] = ibm.get(j, k);
            }
        }
    }

    // Reads one node's mesh, joining its triangle primitives into one vertex list and one index
    // list, with a triangle group for each primitive. A skinned mesh binds to its skin's joints in
    // the skin's order, and the vertices' bone indices count in that list. A rigid mesh binds to
    // the node's own bone alone.
    void readMesh(int node, int boneIndex, const ModelSkeleton& skeleton, ModelMesh& mesh) {
        const tinygltf::Node& n = m_.nodes[node];
        if (n.mesh >= static_cast<int>(m_.meshes.size())) Fail("a node names a missing mesh");
        const tinygltf::Mesh& gm = m_.meshes[n.mesh];
        mesh.name = gm.name;
        const tinygltf::Skin* skin = nullptr;
        if (n.skin >= 0) {
            if (n.skin >= static_cast<int>(m_.skins.size())) Fail("a node names a missing skin");
            skin = &m_.skins[n.skin];
            // Vertices store a bone index in eight bits, so 256 joints, numbered 0 to 255, is the
            // most that fits.
            if (skin->joints.empty() || skin->joints.size() > 256) Fail("a skin has no joints or too many");
            for (int j : skin->joints) {
                if (j < 0 || j >= static_cast<int>(m_.nodes.size())) Fail("a skin names a missing joint");
                mesh.boneBindings.push_back(m_.nodes[j].name);
            }
            mesh.rigid = false;
        } else {
            mesh.boneBindings.push_back(skeleton.bones[boneIndex].name);
            mesh.rigid = true;
        }
        const float* nodeWorld = restWorld_[node].data();
        // Runs parallel to mesh.materialBindings and holds the file's material number for each
        // slot, so that a repeated material can be found again.
        std::vector<int> materialOfBinding;
        // Pairs each attribute set already read with the index of its first vertex in this mesh.
        std::vector<std::pair<std::map<std::string, int>, size_t>> readSets;
        for (const tinygltf::Primitive& p : gm.primitives) {
            if (p.mode != TINYGLTF_MODE_TRIANGLES) {
                ModelLog(ModelLog_Remark, ModelOrigin_Model,
                         "mesh %s: a primitive that is not a triangle list is left out", gm.name.c_str());
                continue;
            }
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end()) Fail("a primitive without positions");
            AccessorView positions(m_, pos->second, TINYGLTF_TYPE_VEC3, "positions");
            size_t count = positions.count();
            // Primitives that share their vertex attributes share the mesh's vertices.
            auto shared =
                std::find_if(readSets.begin(), readSets.end(), [&](const auto& r) { return r.first == p.attributes; });
            bool reuse = shared != readSets.end();
            // Two primitives over the same 100 vertices both get the same first vertex; the second
            // adds indices and a group but no vertices.
            size_t first = reuse ? shared->second : mesh.vertices.size();
            if (!reuse) readSets.emplace_back(p.attributes, first);
            // The limit covers the whole mesh, since first already counts the vertices of earlier
            // primitives.
            if (first + count > 0xFFFFFFu) Fail("too many vertices");
            if (!reuse) mesh.vertices.resize(first + count);
            std::unique_ptr<AccessorView> normals, uvs, joints, weights;
            if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end())
                normals = std::make_unique<AccessorView>(m_, it->second, TINYGLTF_TYPE_VEC3, "normals");
            if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end())
                uvs = std::make_unique<AccessorView>(m_, it->second, TINYGLTF_TYPE_VEC2, "texture coordinates");
            if (skin) {
                auto j = p.attributes.find("JOINTS_0");
                auto w = p.attributes.find("WEIGHTS_0");
                // Once the node has a skin, every primitive must bring joints and weights: the
                // vertices are left for the skinning to place, and without weights nothing would
                // say by which bone.
                if (j == p.attributes.end() || w == p.attributes.end()) Fail("a skinned primitive without weights");
                joints = std::make_unique<AccessorView>(m_, j->second, TINYGLTF_TYPE_VEC4, "joints");
                weights = std::make_unique<AccessorView>(m_, w->second, TINYGLTF_TYPE_VEC4, "weights");
            }
            // The loop below reads every view with the same i, and get does no checking, so a
            // shorter attribute would be read past its end.
            for (auto* a : {normals.get(), uvs.get(), joints.get(), weights.get()})
                if (a && a->count() != count) Fail("attribute counts differ");
            for (size_t i = 0; i < count && !reuse; ++i) {
                ModelVertex& v = mesh.vertices[first + i];
                // Clearing the whole vertex leaves texture coordinates at zero where the file has
                // none, and bone index 0 for rigid vertices.
                std::memset(&v, 0, sizeof v);
                float p3[3] = {positions.get(i, 0), positions.get(i, 1), positions.get(i, 2)};
                // Used when the primitive has no normals, so that a rigid vertex still has a
                // direction to turn and normalize.
                float n3[3] = {0, 0, 1};
                if (normals)
                    for (int c = 0; c < 3; ++c) n3[c] = normals->get(i, c);
                if (uvs) {
                    v.uv[0] = uvs->get(i, 0);
                    v.uv[1] = uvs->get(i, 1);
                }
                if (skin) {
                    // Skinned vertices are stored as the file has them. The node's own placement
                    // is not applied, as it is for rigid ones.
                    std::memcpy(v.position, p3, sizeof p3);
                    std::memcpy(v.normal, n3, sizeof n3);
                    for (int c = 0; c < 4; ++c) {
                        float jf = joints->get(i, c);
                        float wf = weights->get(i, c);
                        // Written as a negated comparison so that NaN is refused too, before the
                        // cast to an integer. The upper bound keeps the index inside boneBindings
                        // and, with the joint limit above, inside eight bits.
                        if (!(jf >= 0) || jf >= static_cast<float>(skin->joints.size()))
                            Fail("a vertex names a missing joint");
                        if (!(wf >= 0)) Fail("a negative or invalid weight");
                        v.boneIndex[c] = static_cast<uint8_t>(jf);
                        v.boneWeight[c] = wf;
                    }
                    float sum = v.boneWeight[0] + v.boneWeight[1] + v.boneWeight[2] + v.boneWeight[3];
                    // With no weight at all there is nothing to divide by, so the first slot's
                    // bone takes the vertex completely. Otherwise the weights are scaled to add up
                    // to 1: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0.
                    if (sum <= 0) {
                        v.boneWeight[0] = 1;
                    } else {
                        for (float& w : v.boneWeight) w /= sum;
                    }
                    // Zero weights go last, keeping the others' order (and so the skinning's sums),
                    // naming the first slot's bone: the skinning stops at the last non-zero slot.
                    int used = 0;
                    // Packing in place works because used never runs ahead of c. Weights 0.5, 0,
                    // 0.5, 0 on bones 7, 3, 9, 0 become 0.5, 0.5, 0, 0 on bones 7, 9, 7, 7.
                    for (int c = 0; c < 4; ++c)
                        if (v.boneWeight[c] != 0) {
                            v.boneWeight[used] = v.boneWeight[c];
                            v.boneIndex[used++] = v.boneIndex[c];
                        }
                    for (int c = used; c < 4; ++c) {
                        v.boneWeight[c] = 0;
                        v.boneIndex[c] = v.boneIndex[0];
                    }
                } else {
                    // Rigid vertices go into model space with their node's rest placement.
                    Mat4_TransformPoint(nodeWorld, p3, v.position);
                    // A normal is a direction, so only the three axis rows of the matrix apply and
                    // the translation row is left out. Scale in those rows changes its length,
                    // hence the division that follows; a zero normal is left as it is.
                    for (int c = 0; c < 3; ++c)
                        v.normal[c] = n3[0] * nodeWorld[c] + n3[1] * nodeWorld[4 + c] + n3[2] * nodeWorld[8 + c];
                    float len =
                        std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
                    if (len > 0)
                        for (float& c : v.normal) c /= len;
                    // Full weight on slot 0, whose index 0 is the single entry of a rigid mesh's
                    // boneBindings.
                    v.boneWeight[0] = 1;
                }
            }
            TriangleGroup group;
            // Counted in triangles, not indices: 36 indices already in the list make the next
            // group start at triangle 12.
            group.firstTriangle = static_cast<int>(mesh.indices.size() / 3);
            size_t indexFirst = mesh.indices.size();
            if (p.indices >= 0) {
                AccessorView idx(m_, p.indices, TINYGLTF_TYPE_SCALAR, "indices");
                if (idx.count() % 3) Fail("an index count that is not a whole number of triangles");
                for (size_t i = 0; i < idx.count(); ++i) {
                    uint32_t k = idx.getIndex(i);
                    // File indices count from the primitive's own first vertex, so they are
                    // checked against its count and only then shifted. With first at 100, index 2
                    // becomes 102. Checking against the whole mesh would let an index reach a
                    // neighbour's vertices.
                    if (k >= count) Fail("an index beyond the vertices");
                    mesh.indices.push_back(static_cast<uint32_t>(first + k));
                }
            } else {
                // Without indices the vertices form triangles in file order, three at a time, and
                // plain running indices are written so that every group is drawn from the same
                // list.
                if (count % 3) Fail("a vertex count that is not a whole number of triangles");
                for (size_t i = 0; i < count; ++i) mesh.indices.push_back(static_cast<uint32_t>(first + i));
            }
            group.triangleCount = static_cast<int>((mesh.indices.size() - indexFirst) / 3);
            int material = p.material;
            if (material >= static_cast<int>(info_.materials.size())) Fail("a primitive names a missing material");
            // A primitive without a material has number -1 and is looked up like the rest, sharing
            // one slot with a null binding. Materials 4, -1, 4 give two bindings and the group
            // indices 0, 1, 0.
            auto found = std::find(materialOfBinding.begin(), materialOfBinding.end(), material);
            if (found == materialOfBinding.end()) {
                materialOfBinding.push_back(material);
                mesh.materialBindings.push_back(material >= 0 ? &info_.materials[material] : nullptr);
                group.materialIndex = static_cast<int>(materialOfBinding.size() - 1);
            } else {
                group.materialIndex = static_cast<int>(found - materialOfBinding.begin());
            }
            mesh.groups.push_back(group);
        }
    }

    // Makes one texture for each image at the same index, empty or not, because readMaterials uses
    // the image number directly as an index.
    void readTextures() {
        info_.textures.resize(m_.images.size());
        for (size_t i = 0; i < m_.images.size(); ++i) {
            const tinygltf::Image& img = m_.images[i];
            ModelTexture& t = info_.textures[i];
            // The image's own name wins, then its path, then a made-up one such as image3, so that
            // the name is not empty.
            t.fileName = !img.name.empty() ? img.name : !img.uri.empty() ? img.uri : "image" + std::to_string(i);
            if (img.image.empty()) continue;  // outside file: name only
            // Only 8-bit RGBA is taken, and the byte count must be exactly width * height * 4, so
            // code using the pixels can rely on the two sizes. One factor is widened to size_t
            // first so that the product is not computed in int.
            if (img.width <= 0 || img.height <= 0 || img.width > 16384 || img.height > 16384 || img.component != 4 ||
                img.bits != 8 || img.image.size() != static_cast<size_t>(img.width) * img.height * 4)
                Fail("an image of unexpected size or layout");
            t.width = img.width;
            t.height = img.height;
            t.rgba = img.image;
        }
    }

    // A material reaches its picture in two steps, through the file's texture to that texture's
    // image. Where either link is negative, the material is kept and its diffuse is not set.
    void readMaterials() {
        info_.materials.resize(m_.materials.size());
        for (size_t i = 0; i < m_.materials.size(); ++i) {
            const tinygltf::Material& gm = m_.materials[i];
            ModelMaterial& mat = info_.materials[i];
            mat.name = gm.name;
            int tex = gm.pbrMetallicRoughness.baseColorTexture.index;
            if (tex < 0) continue;
            if (tex >= static_cast<int>(m_.textures.size())) Fail("a material names a missing texture");
            int source = m_.textures[tex].source;
            if (source < 0) continue;
            if (source >= static_cast<int>(info_.textures.size())) Fail("a texture names a missing image");
            mat.diffuse = &info_.textures[source];
        }
    }

    // Gathers the channels of each animation into tracks, one for each target node, with separate
    // key lists for position, rotation and scale. Tracks carry the bone's name, by which
    // ControlBindTracks later matches them to a skeleton.
    void readAnimations() {
        info_.animations.resize(m_.animations.size());
        for (size_t a = 0; a < m_.animations.size(); ++a) {
            const tinygltf::Animation& ga = m_.animations[a];
            Animation& anim = info_.animations[a];
            anim.name = ga.name;
            // Holds positions in anim.tracks instead of pointers, because that array still grows
            // while channels are read.
            std::map<int, size_t> trackOfNode;
            for (const tinygltf::AnimationChannel& ch : ga.channels) {
                if (ch.target_node < 0 || ch.target_node >= static_cast<int>(m_.nodes.size()))
                    Fail("an animation channel names a missing node");
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(ga.samplers.size()))
                    Fail("an animation channel names a missing sampler");
                int width = ch.target_path == "translation" ? 3
                            : ch.target_path == "scale"     ? 3
                            : ch.target_path == "rotation"  ? 4
                                                            : 0;
                if (width == 0) continue;  // morph weights have no place here
                // The current size is the index the new track gets from the push_back below, so
                // the two must stay together.
                auto [it, added] = trackOfNode.try_emplace(ch.target_node, anim.tracks.size());
                if (added) {
                    AnimationTrack t;
                    t.boneName = m_.nodes[ch.target_node].name;
                    t.rest = NodeTransform(m_.nodes[ch.target_node]);
                    anim.tracks.push_back(std::move(t));
                }
                AnimationTrack& track = anim.tracks[it->second];
                const tinygltf::AnimationSampler& s = ga.samplers[ch.sampler];
                AccessorView input(m_, s.input, TINYGLTF_TYPE_SCALAR, "key times");
                AccessorView output(m_, s.output, width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, "key values");
                // A cubic key stores three values: incoming tangent, value and outgoing tangent.
                // Only the middle one is kept, so five keys need 15 outputs and key 2 is read from
                // output 7.
                bool cubic = s.interpolation == "CUBICSPLINE";
                size_t keys = input.count();
                if (keys == 0 || output.count() != keys * (cubic ? 3 : 1)) Fail("key counts differ");
                std::vector<float>* times = width == 4                  ? &track.orientationTimes
                                            : ch.target_path == "scale" ? &track.scaleTimes
                                                                        : &track.positionTimes;
                std::vector<float>* values = width == 4                  ? &track.orientations
                                             : ch.target_path == "scale" ? &track.scales
                                                                         : &track.positions;
                bool step = s.interpolation == "STEP";
                if (width == 4)
                    track.orientationStep = step;
                else if (ch.target_path == "scale")
                    track.scaleStep = step;
                else
                    track.positionStep = step;
                // When two channels drive the same part of the same node, the later one replaces
                // the earlier one's keys instead of adding to them.
                times->clear();
                values->clear();
                // Starts below every possible time so that the first key passes the order test,
                // even a negative one.
                float last = -INFINITY;
                for (size_t k = 0; k < keys; ++k) {
                    float t = input.get(k, 0);
                    // Equal neighbouring times are allowed. The negated form also refuses NaN,
                    // which would break any search through the times.
                    if (!(t >= last)) Fail("key times out of order");
                    last = t;
                    times->push_back(t);
                    size_t at = cubic ? 3 * k + 1 : k;
                    for (int c = 0; c < width; ++c) values->push_back(output.get(at, c));
                    if (width == 4) {
                        // Points at the four numbers just added. It is taken anew for each key,
                        // because the next push_back may move the array.
                        float* q = &values->back() - 3;
                        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                        // A quaternion of no length cannot be normalized and describes no
                        // rotation; NaN is caught by the same test.
                        if (!(len > 0)) Fail("a zero rotation key");
                        for (int c = 0; c < 4; ++c) q[c] /= len;
                    }
                }
                // The longest channel decides: last keys at 1.5 and 2 give a duration of 2.
                anim.duration = std::max(anim.duration, last);
            }
        }
    }

    // Only references are held, so both the parsed model and the contents being filled must
    // outlive the reader.
    const tinygltf::Model& m_;
    ModelFileInfo& info_;
    // Keyed by node number; gives the parent's bone index within the same model, or -1 for a root.
    std::map<int, int> parents_;
    std::map<int, int> boneOfNode_;
    // Keyed by node number; 16 floats that take the node's space to its model's space in the rest
    // pose.
    std::map<int, std::vector<float>> restWorld_;
};

// The glTF library's image step, with the range of an image's buffer view checked first:
// the library hands its image decoder the view's bytes without looking whether the view
// lies inside its buffer. `user` is the model being read (its buffers and views are read
// before the images).
bool LoadCheckedImage(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int width,
                      int height, const unsigned char* bytes, int size, void* user) {
    const auto* m = static_cast<const tinygltf::Model*>(user);
    // A value of -1 means that the image does not come from a buffer view, so there is no range to
    // check.
    if (image->bufferView != -1) {
        const tinygltf::BufferView& view = m->bufferViews[static_cast<size_t>(image->bufferView)];
        const tinygltf::Buffer& buffer = m->buffers[static_cast<size_t>(view.buffer)];
        // Tests the offset before subtracting it, as AccessorView does, so that the remainder
        // cannot wrap. Returning false makes the load fail with the text added to err.
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset) {
            if (err) *err += "image[" + std::to_string(index) + "] lies outside its buffer\n";
            return false;
        }
    }
    // The user pointer is the model here and must not be passed on: the library's function would
    // take that argument for its own options.
    return tinygltf::LoadImageData(image, index, err, warn, width, height, bytes, size, nullptr);  // default options
}

}  // namespace

// Parses the bytes, then converts them with Reader. The result is null after a logged error, or a
// new ModelFile that the caller must release with FreeModelFile. The smallest size is that of the
// GLB header, and the largest keeps the cast to unsigned int below from losing anything.
ModelFile* ReadModelFileFromMemory(const uint8_t* bytes, size_t size, const char* nameForLog) {
    if (!bytes || size < 12 || size > 0x7FFFFFFFu) {
        ModelLog(ModelLog_Error, ModelOrigin_File, "%s: not a model file", nameForLog);
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model gm;
    std::string err, warn;
    // The loader is given the model's address before the model is filled, so gm has to stay in
    // place until loading is over.
    loader.SetImageLoader(&LoadCheckedImage, &gm);
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromMemory(&gm, &err, &warn, bytes, static_cast<unsigned int>(size), "");
    } catch (const std::exception& e) {
        // The parser indexes some parts of a damaged file unchecked (an empty binary chunk
        // under an image's buffer view): it throws, and the file is refused like any other.
        err = e.what();
    }
    if (!ok) {
        ModelLog(ModelLog_Error, ModelOrigin_File, "%s: %s", nameForLog, err.c_str());
        return nullptr;
    }
    auto file = std::make_unique<ModelFile>();
    try {
        // The parsed model dies when this function returns, so Reader copies names, pixels and
        // vertices, and the pointers it stores lead only into file->info. On a failure the
        // unique_ptr frees whatever was already built.
        Reader(gm, file->info).run();
    } catch (const ReadError& e) {
        ModelLog(ModelLog_Error, ModelOrigin_File, "%s: %s", nameForLog, e.text.c_str());
        return nullptr;
    }
    return file.release();
}

// A file that cannot be read is logged only as a remark, while one that is read but refused counts
// as an error. The bytes are needed only during the call, and the path serves as the name in the
// log.
ModelFile* ReadModelFile(const char* path) {
    std::vector<unsigned char> bytes;
    if (!path || !ReadWholeFile(path, &bytes)) {
        ModelLog(ModelLog_Remark, ModelOrigin_File, "cannot read %s", path ? path : "(null)");
        return nullptr;
    }
    return ReadModelFileFromMemory(bytes.data(), bytes.size(), path);
}

// The result lies inside the file object and is not to be freed on its own; it ends with
// FreeModelFile.
ModelFileInfo* GetModelFileInfo(ModelFile* file) { return file ? &file->info : nullptr; }

// Null is allowed. Everything reached through the file's info goes with it, and controls keep a
// bare pointer to their animation, so those playing one from this file must be gone first.
void FreeModelFile(ModelFile* file) { delete file; }

// A material holds a single texture, the diffuse one, so every other type gives null, as does a
// material without a picture.
const ModelTexture* GetMaterialTextureByType(const ModelMaterial* material, int type) {
    if (!material || type != MaterialTexture_Diffuse) return nullptr;
    return material->diffuse;
}

// Looks through all bones for the exact name before trying again without regard to case, so an
// exact match further down beats a looser one earlier. With bones HEAD and head, asking for head
// gives 1. Among equal names the first wins, boneIndex may be null, and it is left untouched when
// nothing is found.
bool FindBoneByName(const ModelSkeleton* skeleton, const char* name, int* boneIndex) {
    if (!skeleton || !name) return false;
    for (size_t i = 0; i < skeleton->bones.size(); ++i)
        if (skeleton->bones[i].name == name) {
            if (boneIndex) *boneIndex = static_cast<int>(i);
            return true;
        }
    for (size_t i = 0; i < skeleton->bones.size(); ++i)
        if (NamesEqualNoCase(skeleton->bones[i].name, name)) {
            if (boneIndex) *boneIndex = static_cast<int>(i);
            return true;
        }
    return false;
}

}  // namespace plat
