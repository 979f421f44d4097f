// The procedural humanoid: skeleton, skinned box body, helmet and motions.
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "tools/kit/model_files.h"

namespace kit {

namespace {

// Builds skinned humanoid scenes from a table of bones and box segments: a body with its head, a
// helmet, hair, and motion clips. The scene builders start with AddSkeleton, which appends one
// node per kBones entry to an empty scene, so a bone's table index doubles as its node index. The
// mesh builders then call AddSkin and AddSegments, which finds joints in the list AddSkin filled;
// swapping those two leaves the segments without joints. AddBox writes the vertices and indices.
// HumanoidAnimation needs the skeleton alone and addresses nodes by table index, so its clips fit
// the meshes' bone order.
constexpr float kPi = 3.14159265f;

struct BoneDef {
    const char* name;
    const char* parent;
    float x, y, z;  // rest position in model space, in heights (z up, facing -y)
};

// Positions are fractions of the body height; x of the left side is positive. The Arrow
// bones are the hit zones a missile sticks in (back, sides, front, shoulders, shield).
const BoneDef kBones[] = {
    {"ROOTNODE", nullptr, 0, 0, 0},
    {"Bip01", "ROOTNODE", 0, 0, 0.52f},
    {"Bip01 Pelvis", "Bip01", 0, 0, 0.52f},
    {"Bip01 Spine", "Bip01 Pelvis", 0, 0, 0.56f},
    {"Bip01 Spine1", "Bip01 Spine", 0, 0, 0.62f},
    {"Bip01 Spine2", "Bip01 Spine1", 0, 0, 0.68f},
    {"Bip01 Spine3", "Bip01 Spine2", 0, 0, 0.74f},
    {"Bip01 Neck", "Bip01 Spine3", 0, 0, 0.82f},
    {"Bip01 Head", "Bip01 Neck", 0, 0, 0.86f},
    {"HelmBase", "Bip01 Head", 0, 0, 0.98f},
    {"Head2", "Bip01 Head", 0, 0, 0.90f},
    {"EyeBaseA", "Bip01 Head", 0, -0.05f, 0.92f},
    {"NostrilBaseA", "Bip01 Head", 0.01f, -0.06f, 0.90f},
    {"NostrilBaseB", "Bip01 Head", -0.01f, -0.06f, 0.90f},
    {"BreathBase", "Bip01 Head", 0, -0.07f, 0.88f},
    {"ArrowHead", "Bip01 Head", 0, -0.05f, 0.95f},
    {"EmitBase", "Bip01 Spine3", 0, -0.06f, 0.74f},
    {"SheathBase01", "Bip01 Spine3", 0, 0.06f, 0.76f},
    {"GemBase", "Bip01 Spine3", 0, -0.06f, 0.70f},
    {"ArrowChest", "Bip01 Spine3", 0.03f, -0.07f, 0.76f},
    {"ArrowHeart", "Bip01 Spine2", 0.04f, -0.07f, 0.68f},
    {"ArrowBack", "Bip01 Spine3", 0, 0.07f, 0.74f},
    {"Bip01 L Clavicle", "Bip01 Neck", 0.04f, 0, 0.80f},
    {"Bip01 L UpperArm", "Bip01 L Clavicle", 0.10f, 0, 0.80f},
    {"ShoulderLBase", "Bip01 L UpperArm", 0.10f, 0, 0.83f},
    {"ShoulderLeftBase", "Bip01 L UpperArm", 0.11f, 0, 0.83f},
    {"UALBase", "Bip01 L UpperArm", 0.10f, 0, 0.72f},
    {"ArrowLArm", "Bip01 L UpperArm", 0.14f, 0, 0.72f},
    {"ArrowLShoulder", "Bip01 L UpperArm", 0.10f, 0, 0.86f},
    {"Bip01 L Forearm", "Bip01 L UpperArm", 0.10f, 0, 0.64f},
    {"ShieldBase01", "Bip01 L Forearm", 0.12f, 0, 0.58f},
    {"ShieldLBase", "Bip01 L Forearm", 0.12f, 0, 0.57f},
    {"ArrowShieldA", "Bip01 L Forearm", 0.16f, -0.04f, 0.60f},
    {"ArrowShieldB", "Bip01 L Forearm", 0.16f, -0.04f, 0.54f},
    {"Bip01 L Hand", "Bip01 L Forearm", 0.10f, 0, 0.50f},
    {"HandLBase", "Bip01 L Hand", 0.10f, -0.01f, 0.46f},
    {"Bip01 R Clavicle", "Bip01 Neck", -0.04f, 0, 0.80f},
    {"Bip01 R UpperArm", "Bip01 R Clavicle", -0.10f, 0, 0.80f},
    {"ShoulderRBase", "Bip01 R UpperArm", -0.10f, 0, 0.83f},
    {"ShoulderRightBase", "Bip01 R UpperArm", -0.11f, 0, 0.83f},
    {"UARBase", "Bip01 R UpperArm", -0.10f, 0, 0.72f},
    {"ArrowRArm", "Bip01 R UpperArm", -0.14f, 0, 0.72f},
    {"ArrowRShoulder", "Bip01 R UpperArm", -0.10f, 0, 0.86f},
    {"Bip01 R Forearm", "Bip01 R UpperArm", -0.10f, 0, 0.64f},
    {"ShieldBase02", "Bip01 R Forearm", -0.12f, 0, 0.58f},
    {"ShieldRBase", "Bip01 R Forearm", -0.12f, 0, 0.57f},
    {"Bip01 R Hand", "Bip01 R Forearm", -0.10f, 0, 0.50f},
    {"HandRBase", "Bip01 R Hand", -0.10f, -0.01f, 0.46f},
    {"Bip01 R Hand01", "Bip01 R Hand", -0.10f, -0.02f, 0.47f},
    {"Bip01 R Hand02", "Bip01 R Hand", -0.10f, 0.02f, 0.47f},
    {"RifleBase01", "Bip01 R Hand", -0.10f, -0.03f, 0.48f},
    {"HolsterBase", "Bip01 Pelvis", 0.08f, 0, 0.50f},
    {"ArrowButt", "Bip01 Pelvis", 0, 0.07f, 0.52f},
    {"Bip01 L Thigh", "Bip01 Pelvis", 0.06f, 0, 0.50f},
    {"ArrowThigh", "Bip01 L Thigh", 0.06f, -0.06f, 0.40f},
    {"Bip01 L Calf", "Bip01 L Thigh", 0.06f, 0, 0.27f},
    {"Bip01 L Foot", "Bip01 L Calf", 0.06f, 0, 0.04f},
    {"Bip01 L Toe0", "Bip01 L Foot", 0.06f, -0.08f, 0.01f},
    {"Bip01 R Thigh", "Bip01 Pelvis", -0.06f, 0, 0.50f},
    {"Bip01 R Calf", "Bip01 R Thigh", -0.06f, 0, 0.27f},
    {"Bip01 R Foot", "Bip01 R Calf", -0.06f, 0, 0.04f},
    {"Bip01 R Toe0", "Bip01 R Foot", -0.06f, -0.08f, 0.01f},
    // The grip bones, ahead of each hand's base in its turned frame (placed by AddSkeleton).
    {"HandR", "HandRBase", 0, 0, 0},
    {"HandL", "HandLBase", 0, 0, 0},
};
// There are 64 bones. AddBox stores joint numbers as uint8_t, so the table must stay below 256
// entries for them to survive the cast.
constexpr int kBoneCount = sizeof(kBones) / sizeof(kBones[0]);

// Linear search by exact, case-sensitive name, giving -1 when nothing matches. Most callers use
// the result as an array index straight away, so bone names in the segment and motion tables must
// be spelled just as in kBones.
int BoneIndex(const char* name) {
    for (int i = 0; i < kBoneCount; ++i)
        if (std::strcmp(kBones[i].name, name) == 0) return i;
    return -1;
}

// The hands' base bones are turned at rest so that their frames hold a weapon's grip raised
// before the body and a little outwards: a weapon hangs from the base bone along its -y, and
// the blade runs from there through the grip bone ("HandR", "HandL") the same way.
bool IsGripBase(int b) {
    // Both conditions of being a grip base hang on this test: AddSkeleton turns such a bone, and
    // places its child along the turned frame.
    return std::strcmp(kBones[b].name, "HandRBase") == 0 || std::strcmp(kBones[b].name, "HandLBase") == 0;
}
// Only the ratio of the three counts, because GripTurn divides by the length: sqrt(0.64 + 1 +
// 6.25) is about 2.81, so the grip points mostly upwards.
constexpr float kGripOutward = 0.8f, kGripForward = 1.0f, kGripRise = 2.5f;  // the grip's direction
constexpr float kGripReach = 0.03f;  // heights from the base bone to the grip bone

// The rest turn of a grip base: about x (raising the grip), then about z (turning it outwards,
// to the body's side of that hand), taking the frame's -y onto the grip's direction.
void GripTurn(int b, float* q) {
    // The side is read from the sign of the bone's rest x, which gives the two hands mirrored
    // turns from the same constants.
    const float side = kBones[b].x < 0 ? -1.0f : 1.0f;  // the right hand's side is -x
    const float d[3] = {side * kGripOutward, -kGripForward, kGripRise};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Turning -y about x by a negative angle lifts it: the rise is -asin(2.5 / 2.81), about -63
    // degrees. That leaves its horizontal part along -y, which atan2(0.8, 1.0) then swings about
    // 39 degrees towards +x for the left hand, or towards -x for the right.
    const float rise = -std::asin(d[2] / len), turn = std::atan2(d[0], -d[1]);
    // Quaternions take half the angle, hence the divisions by two.
    const float sx = std::sin(rise / 2), cx = std::cos(rise / 2), sz = std::sin(turn / 2), cz = std::cos(turn / 2);
    // Stored as x, y, z, w. The order of the product matters: with z applied first, the later turn
    // about x would tilt the outward direction as well.
    q[0] = cz * sx, q[1] = sz * sx, q[2] = cx * sz, q[3] = cz * cx;  // (about z) x (about x)
}

// Girth widens x and y but leaves z alone, so a stout body keeps its height. With height 2 and
// girth 1.5 the left upper arm at (0.10, 0, 0.80) lands at (0.3, 0, 1.6).
void AbsPosition(const HumanoidLook& look, int b, float* out) {
    out[0] = kBones[b].x * look.height * look.girth;
    out[1] = kBones[b].y * look.height * look.girth;
    out[2] = kBones[b].z * look.height;
}

// Skeleton nodes (identity rest orientation but for the grip bases, translations relative to
// the parent; a grip bone lies along its turned base's -y, whatever the body's girth).
void AddSkeleton(GlbScene& scene, const HumanoidLook& look) {
    // Nodes are pushed in table order into a scene that must still have none; bone indices, skin
    // joints and animation channels all rely on node b being kBones[b].
    for (int b = 0; b < kBoneCount; ++b) {
        GlbNode n;
        n.name = kBones[b].name;
        if (IsGripBase(b)) GripTurn(b, n.rotation);
        float p[3];
        AbsPosition(look, b, p);
        if (kBones[b].parent) {
            n.parent = BoneIndex(kBones[b].parent);
            float q[3];
            AbsPosition(look, n.parent, q);
            // Plain subtraction gives the local offset because the parents handled this way have
            // no rest rotation. Under a turned parent the difference would be in the wrong frame,
            // which is why children of a grip base are overwritten just below.
            for (int k = 0; k < 3; ++k) n.translation[k] = p[k] - q[k];
            // The zero position in the table for HandR and HandL is a placeholder that this
            // replaces. At height 2 the grip bone sits at (0, -0.06, 0) in its base's frame, and
            // the base's rotation carries it up and outwards.
            if (IsGripBase(n.parent))
                n.translation[0] = 0, n.translation[1] = -kGripReach * look.height, n.translation[2] = 0;
        } else {
            for (int k = 0; k < 3; ++k) n.translation[k] = p[k];
        }
        scene.nodes.push_back(n);
    }
}

// A box around the segment a..b with half-width w; vertices near a follow bone `bone`,
// vertices near b blend half and half with `blend` (or follow `bone` when blend < 0).
void AddBox(GlbMesh& mesh, GlbPrimitive& prim, const float* a, const float* b, float w, int bone, int blend) {
    // The points a and b must differ, since the axis is divided by its own length. The box ends
    // exactly at both points and is not extended past them by w.
    float axis[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (float& c : axis) c /= len;
    float side[3] = {1, 0, 0};
    // The helper direction must not run along the axis or the cross product below would shrink to
    // nothing. Below the 0.9 limit x is far enough off the axis; above it y takes over.
    if (std::fabs(axis[0]) > 0.9f) side[0] = 0, side[1] = 1;
    // up = axis x side, side = up x axis: an orthonormal frame.
    float up[3] = {axis[1] * side[2] - axis[2] * side[1], axis[2] * side[0] - axis[0] * side[2],
                   axis[0] * side[1] - axis[1] * side[0]};
    // Helper and axis are not necessarily perpendicular, so the product is shorter than one and
    // has to be normalised. The recomputed side s2 needs no such step, being the product of two
    // perpendicular unit vectors.
    float ul = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (float& c : up) c /= ul;
    float s2[3] = {up[1] * axis[2] - up[2] * axis[1], up[2] * axis[0] - up[0] * axis[2],
                   up[0] * axis[1] - up[1] * axis[0]};
    // Corner numbers are bit sets: bit 0 picks the +side, bit 1 the +up, bit 2 the end at b.
    // Corner 5 (binary 101) is therefore b + w * side - w * up.
    auto corner = [&](int i, float* out) {
        const float* end = (i & 4) ? b : a;
        float su = (i & 1) ? w : -w, sv = (i & 2) ? w : -w;
        for (int k = 0; k < 3; ++k) out[k] = end[k] + s2[k] * su + up[k] * sv;
    };
    // Faces by corner bits, wound counter-clockwise seen from outside; normal direction.
    struct Face {
        int c[4];
        // Multiplied into the basis vector to give the outward normal: -1 for the face whose
        // corners have that axis's bit clear, +1 where it is set.
        int normalSign;
        int normalAxis;  // 0 side, 1 up, 2 axis
    };
    // The four corners of a row share one bit value: 0, 2, 6 and 4 all have bit 0 clear, so they
    // form the -side face. They must go round the rim in order, or the two triangles would not
    // cover the quad. Which way round they are emitted is settled by the test at the end of the
    // loop.
    const Face faces[6] = {
        {{0, 2, 6, 4}, -1, 0}, {{1, 5, 7, 3}, 1, 0},  {{0, 4, 5, 1}, -1, 1},
        {{2, 3, 7, 6}, 1, 1},  {{0, 1, 3, 2}, -1, 2}, {{4, 6, 7, 5}, 1, 2},
    };
    // The whole texture is laid once over each face, whatever the box's proportions.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Face& f : faces) {
        const float* basis = f.normalAxis == 0 ? s2 : f.normalAxis == 1 ? up : axis;
        // Positions are a flat list of x, y, z, so a third of its size is the number of vertices
        // so far. The vertex arrays belong to the mesh and are shared by its primitives, so
        // indices count from the start of the mesh: a second box begins at 24.
        uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        // Corners are not shared between faces; a box takes 24 vertices instead of 8 so that each
        // face keeps its own flat normal and texture corners.
        for (int k = 0; k < 4; ++k) {
            float p[3];
            corner(f.c[k], p);
            mesh.positions.insert(mesh.positions.end(), p, p + 3);
            for (int c = 0; c < 3; ++c) mesh.normals.push_back(basis[c] * static_cast<float>(f.normalSign));
            mesh.uvs.insert(mesh.uvs.end(), uv[k], uv[k] + 2);
            bool far = (f.c[k] & 4) != 0;
            // Joints and weights get four entries per vertex in both branches, to stay in step
            // with the positions, and the weights add up to 1. The even split at the far end makes
            // the box bend at a knee or elbow instead of tearing away from the next one.
            if (far && blend >= 0) {
                mesh.joints.insert(mesh.joints.end(), {static_cast<uint8_t>(bone), static_cast<uint8_t>(blend), 0, 0});
                mesh.weights.insert(mesh.weights.end(), {0.5f, 0.5f, 0, 0});
            } else {
                mesh.joints.insert(mesh.joints.end(), {static_cast<uint8_t>(bone), 0, 0, 0});
                mesh.weights.insert(mesh.weights.end(), {1, 0, 0, 0});
            }
        }
        // Winding: make the triangle normal agree with the face normal.
        float p0[3], p1[3], p2[3];
        corner(f.c[0], p0);
        corner(f.c[1], p1);
        corner(f.c[2], p2);
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // Positive when the triangle 0, 1, 2 already faces along the outward normal. For the row
        // 0, 2, 6, 4 the first edge is up and the second up + axis; their product points to +side,
        // against the -side normal, so d is negative.
        float d = (n[0] * basis[0] + n[1] * basis[1] + n[2] * basis[2]) * static_cast<float>(f.normalSign);
        // The other branch swaps the last two corners of both triangles, which reverses the
        // winding but keeps the shared diagonal from corner 0 to corner 2.
        if (d >= 0)
            prim.indices.insert(prim.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            prim.indices.insert(prim.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

// One box of the body between two bones' rest positions. It follows `from`; `blend`, when not
// null, names the bone that takes half the weight at the `to` end.
struct Segment {
    const char* from;
    const char* to;
    // Passed to AddBox as a half-width: 0.09 at height 2 and girth 1 makes a box 0.36 across.
    float width;  // in heights
    const char* blend;
};

// The order carries meaning. HumanoidBody takes the first three entries as the trunk and the rest
// as limbs, and kSegmentPart below runs parallel to this table. A segment appended without its own
// part number would fall to part 0, the torso.
const Segment kBodySegments[] = {
    {"Bip01 Pelvis", "Bip01 Spine1", 0.09f, "Bip01 Spine"},
    {"Bip01 Spine1", "Bip01 Spine3", 0.085f, "Bip01 Spine2"},
    {"Bip01 Spine3", "Bip01 Neck", 0.095f, nullptr},
    {"Bip01 L UpperArm", "Bip01 L Forearm", 0.03f, "Bip01 L Forearm"},
    {"Bip01 L Forearm", "Bip01 L Hand", 0.027f, "Bip01 L Hand"},
    {"Bip01 L Hand", "HandLBase", 0.024f, nullptr},
    {"Bip01 R UpperArm", "Bip01 R Forearm", 0.03f, "Bip01 R Forearm"},
    {"Bip01 R Forearm", "Bip01 R Hand", 0.027f, "Bip01 R Hand"},
    {"Bip01 R Hand", "HandRBase", 0.024f, nullptr},
    {"Bip01 L Thigh", "Bip01 L Calf", 0.045f, "Bip01 L Calf"},
    {"Bip01 L Calf", "Bip01 L Foot", 0.04f, "Bip01 L Foot"},
    {"Bip01 L Foot", "Bip01 L Toe0", 0.03f, nullptr},
    {"Bip01 R Thigh", "Bip01 R Calf", 0.045f, "Bip01 R Calf"},
    {"Bip01 R Calf", "Bip01 R Foot", 0.04f, "Bip01 R Foot"},
    {"Bip01 R Foot", "Bip01 R Toe0", 0.03f, nullptr},
};

constexpr int kBodySegmentCount = sizeof(kBodySegments) / sizeof(Segment);
// The outfit part of each body segment: belt at the hips, torso with the arms, gloves on the
// hands, leggings on the legs, boots on the feet.
constexpr int kSegmentPart[kBodySegmentCount] = {4, 0, 0, 0, 0, 2, 0, 0, 2, 1, 1, 3, 1, 1, 3};

void AddSegments(GlbScene& scene, GlbMesh& mesh, GlbPrimitive& prim, const HumanoidLook& look, const Segment* segs,
                 int count) {
    // Vertices go to the mesh and indices to the given primitive, so calls with different
    // primitives can split one mesh between materials.
    for (int i = 0; i < count; ++i) {
        const Segment& s = segs[i];
        int a = BoneIndex(s.from), b = BoneIndex(s.to);
        float pa[3], pb[3];
        AbsPosition(look, a, pa);
        AbsPosition(look, b, pb);
        // Vertices refer to a position in scene.skinJoints, not to a node. With AddSkin's order
        // the two numbers agree, but the lookup keeps boxes right should the skin list a different
        // set. AddSkin has to run first, or the lookup gives -1.
        auto joint = [&](int bone) {
            for (size_t j = 0; j < scene.skinJoints.size(); ++j)
                if (scene.skinJoints[j] == bone) return static_cast<int>(j);
            return -1;
        };
        // A null blend becomes -1, which AddBox reads as a rigid box.
        AddBox(mesh, prim, pa, pb, s.width * look.height * look.girth, joint(a),
               s.blend ? joint(BoneIndex(s.blend)) : -1);
    }
}

}  // namespace

// Indexed by the part numbers of kSegmentPart, and used in texture names here and in
// WriteDemoModelTextures, so the order and the spelling must change together in all of them.
const char* const kOutfitParts[5] = {"TORSO", "PANTS", "GLOVES", "BOOTS", "BELT"};

namespace {

// A texture named in the look wins; otherwise the name is built from the prefix, with PCUM having
// its own ending.
std::string FaceTextureName(const HumanoidLook& look) {
    if (!look.faceTexture.empty()) return look.faceTexture;
    return look.prefix == "PCUM" ? "PCUM_DEFAULT_FACEA.png" : look.prefix + "_DEFAULT_FACE.png";
}

// Joints of the skin: every bone (attachment points included, so bindings are plain).
void AddSkin(GlbScene& scene) {
    // Pushing the bones in table order makes joint j the same as node j, which HumanoidHair relies
    // on when it passes a bone index straight to AddBox.
    for (int b = 0; b < kBoneCount; ++b) scene.skinJoints.push_back(b);
}

}  // namespace

const std::vector<std::string>& HumanoidBoneNames() {
    // Built on the first call and kept, so the returned reference stays valid. A name's position
    // is its node index in the scenes.
    static std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const BoneDef& b : kBones) v.push_back(b.name);
        return v;
    }();
    return names;
}

// Climbs the parents until it meets Bip01 Spine1, which itself counts as upper. HandRBase gets
// there through the arm, neck and spine; a thigh passes the pelvis and runs out at ROOTNODE.
// Unknown names give false.
bool HumanoidBoneIsUpper(const std::string& name) {
    int b = BoneIndex(name.c_str());
    while (b >= 0) {
        if (std::strcmp(kBones[b].name, "Bip01 Spine1") == 0) return true;
        b = kBones[b].parent ? BoneIndex(kBones[b].parent) : -1;
    }
    return false;
}

// Row by row, one 0xRRGGBB value per pixel, in squares of four pixels.
std::vector<uint32_t> CheckerPixels(int size, const uint8_t* colour) {
    std::vector<uint32_t> rgb(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Adjacent squares differ in the parity of the sum: pixel (5, 2) has 1 + 0 and is
            // dark, (5, 6) has 1 + 1 and is light.
            bool dark = ((x / 4) + (y / 4)) & 1;
            uint32_t p = 0;
            // Red is shifted in first and ends up highest. A dark pixel of {200, 100, 40} becomes
            // {150, 75, 30}, or 0x964B1E; the product is computed as int, so it cannot overflow a
            // byte.
            for (int c = 0; c < 3; ++c) p = p << 8 | static_cast<uint32_t>(dark ? colour[c] * 3 / 4 : colour[c]);
            rgb[static_cast<size_t>(y) * size + x] = p;
        }
    return rgb;
}

std::vector<uint8_t> CheckerPng(int size, const uint8_t* colour) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(size) * size * 4);
    // Unpacks the packed pixels into four bytes each with full alpha. The casts keep the low byte
    // after each shift.
    for (uint32_t p : CheckerPixels(size, colour))
        rgba.insert(rgba.end(),
                    {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255});
    return PngBytes(size, size, rgba);
}

GlbScene HumanoidBody(const HumanoidLook& look) {
    GlbScene scene;
    AddSkeleton(scene, look);
    AddSkin(scene);
    GlbMesh body;
    body.name = "BODY";
    // Doubles as the index of the face's image, because images and materials are pushed in pairs.
    // It must equal the number of body materials before it: 1 for the plain body, 5 with an
    // outfit.
    int faceMaterial = 1;
    if (look.outfit) {
        // One texture per outfit part, each a shade of the skin colour.
        for (int part = 0; part < 5; ++part) {
            // The same stem as WriteDemoModelTextures gives the default skin's DEFAULT armour set,
            // for example "PCHM_DEFAULT_TORSO".
            const std::string name = look.prefix + "_DEFAULT_" + kOutfitParts[part];
            // Falls from 1.0 for the torso to 0.52 for the belt, so neighbouring parts can be told
            // apart.
            const float shade = 1.0f - 0.12f * static_cast<float>(part);
            const uint8_t c[3] = {static_cast<uint8_t>(look.colour[0] * shade),
                                  static_cast<uint8_t>(look.colour[1] * shade),
                                  static_cast<uint8_t>(look.colour[2] * shade)};
            scene.images.push_back({name + ".png", CheckerPng(kHumanoidOutfitSize, c), ""});
            scene.materials.push_back({name, part});
        }
        // One primitive per part, with the material index equal to the part number.
        GlbPrimitive parts[5] = {{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}};
        // Segments are added singly because consecutive ones may belong to different parts; the
        // hands, for instance, interrupt the arms' torso part with gloves.
        for (int i = 0; i < kBodySegmentCount; ++i)
            AddSegments(scene, body, parts[kSegmentPart[i]], look, kBodySegments + i, 1);
        body.primitives.assign(parts, parts + 5);
        faceMaterial = 5;
    } else {
        scene.images.push_back({look.prefix + "_BODY.png", CheckerPng(kHumanoidBodySize, look.colour), ""});
        scene.materials.push_back({look.prefix + "_BODY", 0});
        // Trunk and limbs share material 0 but stay separate primitives of the mesh.
        GlbPrimitive trunk{0, {}}, limbs{0, {}};
        AddSegments(scene, body, trunk, look, kBodySegments, 3);
        AddSegments(scene, body, limbs, look, kBodySegments + 3, kBodySegmentCount - 3);
        body.primitives = {trunk, limbs};
    }
    // Lowers the red alone, to nine tenths, so the face stands out slightly from a body of the
    // same colour.
    const uint8_t face[3] = {static_cast<uint8_t>(look.colour[0] * 0.9), look.colour[1], look.colour[2]};
    scene.images.push_back({FaceTextureName(look), CheckerPng(kHumanoidFaceSize, face), ""});
    scene.materials.push_back({look.prefix + "_FACE", faceMaterial});

    GlbMesh head;
    head.name = "HEAD";
    GlbPrimitive headPrim{faceMaterial, {}};
    const Segment headSeg[] = {{"Bip01 Head", "HelmBase", 0.06f, nullptr}};
    AddSegments(scene, head, headPrim, look, headSeg, 1);
    head.primitives = {headPrim};
    scene.meshes = {body, head};

    // Mesh nodes come after the bones, so they leave the bone indices undisturbed. Node m points
    // at scene.meshes[m], body first, and both hang from node 0, ROOTNODE.
    for (int m = 0; m < 2; ++m) {
        GlbNode n;
        n.name = m == 0 ? "BODY" : "HEAD";
        n.parent = 0;
        n.mesh = m;
        n.skinned = true;
        scene.nodes.push_back(n);
    }
    return scene;
}

// Carries the same full skeleton and joint list as the body for a given look, so its joint numbers
// agree with the body's.
GlbScene HumanoidHelmet(const HumanoidLook& look) {
    GlbScene scene;
    AddSkeleton(scene, look);
    AddSkin(scene);
    // Same image name and pixels as the plain body's texture; the material alone has a name of its
    // own.
    scene.images.push_back({look.prefix + "_BODY.png", CheckerPng(kHumanoidBodySize, look.colour), ""});
    scene.materials.push_back({look.prefix + "_HELM", 0});
    GlbMesh helm;
    helm.name = "NOCOLL_HELM";
    GlbPrimitive prim{0, {}};
    // Runs along the same bones as the head box, but with a half-width of 0.07 against 0.06, so
    // its sides stand outside the head's. The hair cap at 0.065 fits between them.
    const Segment seg[] = {{"Bip01 Head", "HelmBase", 0.07f, nullptr}};
    AddSegments(scene, helm, prim, look, seg, 1);
    helm.primitives = {prim};
    scene.meshes = {helm};
    GlbNode n;
    n.name = "HELM";
    n.parent = 0;
    n.mesh = 0;
    n.skinned = true;
    scene.nodes.push_back(n);
    return scene;
}

// The look gives the proportions here, while the colour and the texture and material name come
// from the other arguments.
GlbScene HumanoidHair(const HumanoidLook& look, const std::string& name, const uint8_t* colour) {
    GlbScene scene;
    AddSkeleton(scene, look);
    AddSkin(scene);
    scene.images.push_back({name + ".png", CheckerPng(kHumanoidFaceSize, colour), ""});
    scene.materials.push_back({name, 0});
    GlbMesh hair;
    hair.name = "NOCOLL_HAIR";
    GlbPrimitive prim{0, {}};
    // The second entry is not passed to AddSegments (the count is 1); just its width is used, for
    // the tail.
    const Segment segs[] = {{"Head2", "HelmBase", 0.065f, nullptr}, {"Bip01 Head", "Bip01 Spine3", 0.03f, nullptr}};
    AddSegments(scene, hair, prim, look, segs, 1);
    // The tail hangs behind the head.
    float a[3], b[3];
    AbsPosition(look, BoneIndex("Bip01 Head"), a);
    AbsPosition(look, BoneIndex("Bip01 Spine3"), b);
    // Behind is +y, since the model faces -y. The tail runs from 0.07 heights back at the head to
    // 0.09 at the spine, leaning away from the body. These offsets and the tail's width ignore
    // girth.
    a[1] += 0.07f * look.height;
    b[1] += 0.09f * look.height;
    // Bound rigidly to the head at both ends, so the lower end swings with the head rather than
    // with the spine it is measured from.
    AddBox(hair, prim, a, b, segs[1].width * look.height, BoneIndex("Bip01 Head"), -1);
    hair.primitives = {prim};
    scene.meshes = {hair};
    GlbNode n;
    n.name = "HAIR";
    n.parent = 0;
    n.mesh = 0;
    n.skinned = true;
    scene.nodes.push_back(n);
    return scene;
}

// Looks for words anywhere in the lower-cased name, and the first group that matches wins. The
// order therefore decides mixed names: "run_attack" is an attack, and a name with both "hit" and
// "fire" is a hit. No match, or an empty name, gives Idle.
Motion MotionForFileName(const std::string& fileName) {
    std::string s;
    for (char c : fileName) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
    if (has("dead") || has("on_ground")) return Motion::Dead;
    if (has("death")) return Motion::Death;
    if (has("injury") || has("takehit") || has("hit")) return Motion::Hit;
    bool attack = has("attack") || has("cast") || has("fire") || has("throw") || has("slice") || has("chop") ||
                  has("lunge") || has("combo") || has("punch") || has("kick") || has("crush") || has("bite") ||
                  has("tail") || has("breath");
    // "_to." includes the dot, so it matches right before a file extension; a name passed without
    // one needs "_utp_" to count as upper body.
    if (attack) return has("_utp_") || has("_to.") ? Motion::AttackUpper : Motion::AttackFull;
    if (has("run")) return Motion::Run;
    // "hover_" needs its underscore: a name with plain "hover" and none of the other words stays
    // Idle.
    if (has("walk") || has("strafe") || has("advance") || has("step") || has("forward") || has("climb") ||
        has("swim") || has("wade") || has("hover_") || has("backward"))
        return Motion::Walk;
    return Motion::Idle;
}

GlbScene HumanoidAnimation(const HumanoidLook& look, Motion motion, const std::string& name) {
    GlbScene scene;
    AddSkeleton(scene, look);
    // One bone's swing: a fixed axis and an angle as a function of the phase, which runs from 0 to
    // 1 over the clip. The angle is a plain function pointer, so the lambdas below cannot capture
    // anything, such as the look.
    struct Turn {
        const char* bone;
        float ax, ay, az;
        float (*angle)(float phase);
    };
    // Defaults that a case may leave standing: AttackUpper keeps the one-second duration, and the
    // motions other than walking and running keep a bob of zero.
    float duration = 1.0f;
    bool loop = true;
    std::vector<Turn> turns;
    float bob = 0;
    switch (motion) {
        case Motion::Idle:
            duration = 2.0f;
            // Whole sine periods make the last key equal the first, so the loop has no jump. The
            // thighs' constant zero still produces channels, which hold the legs at rest.
            turns = {{"Bip01 Spine1", 1, 0, 0, [](float p) { return 0.04f * std::sin(2 * kPi * p); }},
                     {"Bip01 L UpperArm", 0, 1, 0, [](float p) { return 0.08f + 0.03f * std::sin(2 * kPi * p); }},
                     {"Bip01 R UpperArm", 0, 1, 0, [](float p) { return -0.08f - 0.03f * std::sin(2 * kPi * p); }},
                     {"Bip01 L Thigh", 1, 0, 0, [](float) { return 0.0f; }},
                     {"Bip01 R Thigh", 1, 0, 0, [](float) { return 0.0f; }}};
            break;
        case Motion::Walk:
        case Motion::Run: {
            bool run = motion == Motion::Run;
            duration = run ? 0.6f : 1.0f;
            bob = run ? 0.03f : 0.01f;
            if (run)
                turns = {
                    {"Bip01 L Thigh", 1, 0, 0, [](float p) { return 0.8f * std::sin(2 * kPi * p); }},
                    {"Bip01 R Thigh", 1, 0, 0, [](float p) { return -0.8f * std::sin(2 * kPi * p); }},
                    {"Bip01 L Calf", 1, 0, 0, [](float p) { return -0.9f * std::max(0.0f, std::sin(2 * kPi * p)); }},
                    {"Bip01 R Calf", 1, 0, 0, [](float p) { return -0.9f * std::max(0.0f, -std::sin(2 * kPi * p)); }},
                    {"Bip01 L UpperArm", 1, 0, 0, [](float p) { return -0.7f * std::sin(2 * kPi * p); }},
                    {"Bip01 R UpperArm", 1, 0, 0, [](float p) { return 0.7f * std::sin(2 * kPi * p); }},
                    {"Bip01 L Forearm", 1, 0, 0, [](float) { return 1.0f; }},
                    {"Bip01 R Forearm", 1, 0, 0, [](float) { return 1.0f; }},
                    {"Bip01 Spine1", 1, 0, 0, [](float) { return 0.2f; }}};
            else
                turns = {
                    {"Bip01 L Thigh", 1, 0, 0, [](float p) { return 0.5f * std::sin(2 * kPi * p); }},
                    {"Bip01 R Thigh", 1, 0, 0, [](float p) { return -0.5f * std::sin(2 * kPi * p); }},
                    {"Bip01 L Calf", 1, 0, 0, [](float p) { return -0.4f * std::max(0.0f, std::sin(2 * kPi * p)); }},
                    {"Bip01 R Calf", 1, 0, 0, [](float p) { return -0.4f * std::max(0.0f, -std::sin(2 * kPi * p)); }},
                    {"Bip01 L UpperArm", 1, 0, 0, [](float p) { return -0.35f * std::sin(2 * kPi * p); }},
                    {"Bip01 R UpperArm", 1, 0, 0, [](float p) { return 0.35f * std::sin(2 * kPi * p); }},
                    {"Bip01 Spine1", 0, 0, 1, [](float p) { return 0.08f * std::sin(2 * kPi * p); }}};
            break;
        }
        case Motion::AttackUpper:
        case Motion::AttackFull:
            loop = false;
            // sin(pi * p) rises from 0 to its peak at mid-clip and returns, so the swing starts
            // and ends in the rest pose. The spine goes through a whole period instead, twisting
            // one way and then the other. These four bones are all upper ones by
            // HumanoidBoneIsUpper.
            turns = {{"Bip01 R UpperArm", 1, 0, 0, [](float p) { return -2.2f * std::sin(kPi * p); }},
                     {"Bip01 R Forearm", 1, 0, 0, [](float p) { return -0.8f * std::sin(kPi * p); }},
                     {"Bip01 Spine1", 0, 0, 1, [](float p) { return 0.4f * std::sin(2 * kPi * p); }},
                     {"Bip01 L UpperArm", 0, 1, 0, [](float p) { return 0.3f * std::sin(kPi * p); }}};
            // The full-body attack adds the legs; the upper one leaves them without channels.
            if (motion == Motion::AttackFull) {
                duration = 1.2f;
                turns.push_back({"Bip01 L Thigh", 1, 0, 0, [](float p) { return 0.5f * std::sin(kPi * p); }});
                turns.push_back({"Bip01 R Thigh", 1, 0, 0, [](float p) { return -0.3f * std::sin(kPi * p); }});
            }
            break;
        case Motion::Hit:
            loop = false;
            duration = 0.6f;
            turns = {{"Bip01 Spine1", 1, 0, 0, [](float p) { return -0.5f * std::sin(kPi * p); }},
                     {"Bip01 Head", 1, 0, 0, [](float p) { return -0.3f * std::sin(kPi * p); }},
                     {"Bip01 L Thigh", 1, 0, 0, [](float p) { return 0.15f * std::sin(kPi * p); }}};
            break;
        case Motion::Death:
        case Motion::Dead: {
            loop = false;
            duration = motion == Motion::Death ? 1.4f : 1.0f;
            bool dead = motion == Motion::Dead;
            // Death's squared phase makes the fall speed up: 0.375 halfway, 1.5 at the end. Dead
            // holds the values Death ends on, so one can follow the other without a jump. The
            // unary plus turns both lambdas into the same function pointer type, which the
            // conditional operator needs.
            turns = {
                {"Bip01", 1, 0, 0, dead ? +[](float) { return 1.5f; } : +[](float p) { return 1.5f * p * p; }},
                {"Bip01 L UpperArm", 0, 1, 0, dead ? +[](float) { return 0.9f; } : +[](float p) { return 0.9f * p; }},
                {"Bip01 R UpperArm", 0, 1, 0,
                 dead ? +[](float) { return -0.9f; } : +[](float p) { return -0.9f * p; }}};
            break;
        }
    }
    // Nine keys give eight equal steps, so the quarter phases where the sines peak fall exactly on
    // keys 2, 4 and 6, and the last key is at phase 1.
    const int keys = 9;
    GlbAnimation anim;
    anim.name = name;
    for (const Turn& t : turns) {
        GlbChannel ch;
        // The table index serves as the node index, thanks to AddSkeleton's order.
        ch.node = BoneIndex(t.bone);
        ch.path = GlbRotation;
        for (int k = 0; k < keys; ++k) {
            float phase = static_cast<float>(k) / (keys - 1);
            ch.times.push_back(phase * duration);
            float q[4];
            AxisAngleQuat(t.ax, t.ay, t.az, t.angle(phase), q);
            ch.values.insert(ch.values.end(), q, q + 4);
        }
        anim.channels.push_back(ch);
    }
    // Upper-body attacks get no channel on Bip01, so they do not fix the hips' position.
    if (motion != Motion::AttackUpper) {
        // The hips carry the bob, and sink when the body falls.
        GlbChannel ch;
        ch.node = BoneIndex("Bip01");
        ch.path = GlbTranslation;
        for (int k = 0; k < keys; ++k) {
            float phase = static_cast<float>(k) / (keys - 1);
            ch.times.push_back(phase * duration);
            float z = 0;
            // The absolute value gives two rises per cycle, one for each step. Running at height 2
            // lifts the hips by 0.06 at phases 0.25 and 0.75.
            if (loop) z = bob * look.height * std::fabs(std::sin(2 * kPi * phase));
            // Ends at -0.4 heights, the level Dead holds throughout, leaving the hips 0.12 heights
            // above the ground.
            if (motion == Motion::Death) z = -0.4f * look.height * phase * phase;
            if (motion == Motion::Dead) z = -0.4f * look.height;
            // An animated translation replaces the node's own, so the rest height has to be
            // included. The 0.52 repeats Bip01's z in kBones and must change with it.
            ch.values.insert(ch.values.end(), {0, 0, 0.52f * look.height + z});
        }
        anim.channels.push_back(ch);
    }
    scene.animations.push_back(anim);
    return scene;
}

}  // namespace kit
