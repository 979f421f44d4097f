// Object data of the demo tree.
#include "tools/kit/object_files.h"

#include <cstring>
#include <map>

#include "shell/byte_io.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/foliage_files.h"
#include "tools/kit/model_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

namespace kit {

std::vector<uint8_t> PropFileBytes(const std::vector<KitPropRecord>& records, int32_t count) {
    ByteWriter w;
    w.i32(count < 0 ? static_cast<int32_t>(records.size()) : count);
    for (int k = 4; k < 64; ++k) w.u8(0);
    for (const KitPropRecord& r : records) {
        char name[22] = {};
        std::strncpy(name, r.name.c_str(), sizeof name - 1);
        for (char c : name) w.u8(static_cast<uint8_t>(c));
        w.i16(r.model);
        w.i16(r.linkModel);
        w.i16(r.kind);
        w.i32(0);
        w.u32(r.flags);
        w.f32(r.radius);
        w.f32(r.halfHeight);
        w.f32(r.fall);
        w.i16(0);
        w.i16(r.openEffect);
        w.i16(r.sound);
        w.i16(0);
        w.i32(r.soundRadius);
        w.i16(r.emitter);
        w.i16(0);
    }
    return w.data();
}

std::vector<uint8_t> BolFileBytes(const std::vector<KitBolRecord>& records, int32_t count) {
    ByteWriter w;
    w.i32(count < 0 ? static_cast<int32_t>(records.size() + 1) : count);
    for (int k = 4; k < 64; ++k) w.u8(0);
    for (const KitBolRecord& r : records) {
        w.u8(static_cast<uint8_t>(r.kind));
        const int n = r.number % 1000;
        w.u8(static_cast<uint8_t>('0' + n / 100));
        w.u8(static_cast<uint8_t>('0' + n / 10 % 10));
        w.u8(static_cast<uint8_t>('0' + n % 10));
        for (float v : r.position) w.f32(v);
        for (float v : r.angles) w.f32(v);
        w.i32(0);
        for (uint8_t b : r.bytes) w.u8(b);
        for (int k = 36; k < 64; ++k) w.u8(0);
    }
    return w.data();
}

const std::vector<KitPropRecord>& DemoPropRecords() {
    static const std::vector<KitPropRecord> records = [] {
        constexpr uint32_t kSized = 0x2, kLabelled = 0x4, kDropInOpen = 0x20;
        std::vector<KitPropRecord> r(32);
        for (size_t i = 0; i < r.size(); ++i) r[i].name = "PROP" + std::to_string(i + 1);
        // Creatures walk round the props on the path maps of their models (PathMap/).
        constexpr uint32_t kPathMap = 0x80;
        r[0] = {"CRATE", 2, 0, 2, kSized | kLabelled | kDropInOpen | kPathMap, 512, 512};
        r[1] = {"BARREL", 3, 0, 2, kSized | kLabelled | kDropInOpen | kPathMap, 320, 448};
        r[2] = {"POST", 4, 0, 2, kSized | kDropInOpen | kPathMap, 96, 800};
        constexpr uint32_t kContainer = 0x10;
        r[3] = {"CHEST", kChestPropModel, 0, 2, kSized | kLabelled | kDropInOpen | kContainer, 512, 512};
        // Trees cast no stencil shadow: their leaf cards would not, and a bare trunk's would
        // stripe the meadow.
        constexpr uint32_t kNoShadow = 0x40;
        r[4] = {"TREE", kTreePropModel, 0, 2, kSized | kNoShadow, 96, 800};
        r[5] = {"LADDER", 6, 0, 2, kSized | kLabelled, 96, 928};
        // A lever: a switch prop whose handle swings through its four poses.
        constexpr uint32_t kSwitch = 0x1;
        r[kDemoLeverRecord - 1] = {"LEVER", kLeverPropModel, 0, 2, kSwitch | kSized | kLabelled, 128, 240};
        // A campfire: a rest spot, where the party sits until it is whole again.
        constexpr uint32_t kRestSpot = 0x4000000;
        r[kDemoCampfireRecord - 1] = {"CAMPFIRE", kCampfirePropModel, 0, 2, kRestSpot | kSized | kLabelled, 256, 128};
        // The arches of the ways out: labelled with where they lead, walked through.
        constexpr uint32_t kNoRadius = 0x80000;
        r[kDemoGateRecord - 1] = {"GATE", kArchPropModel, 0, 2, kSized | kLabelled | kNoRadius, 1020, 1320};
        r[kDemoWayOutRecord - 1] = {"DOOR", kArchPropModel, 0, 2, kSized | kLabelled | kNoRadius, 1020, 1320};
        r[31] = {"SPEAKER", 0, 0, 2, kLabelled};  // the label of speaking props
        // A blade trap: a post with an arm at its "HitBaseA" bone that strikes who comes near.
        r.resize(kDemoBladeRecord);
        for (size_t i = 32; i < r.size(); ++i) r[i].name = "PROP" + std::to_string(i + 1);
        r[kDemoBladeRecord - 1] = {"BLADE", kBladePropModel, 0, 2, kSized | kLabelled, 96, 320};
        return r;
    }();
    return records;
}

const std::vector<std::pair<int, std::string>>& DemoPropNames() {
    static const std::vector<std::pair<int, std::string>> names = {{1, "Crate"},
                                                                   {2, "Barrel"},
                                                                   {3, "Post"},
                                                                   {4, "Chest"},
                                                                   {5, "Tree"},
                                                                   {6, "Ladder"},
                                                                   {kDemoGateRecord, "Gate"},
                                                                   {kDemoWayOutRecord, "Door"},
                                                                   {32, "Speaker"},
                                                                   {kDemoLeverRecord, "Lever"},
                                                                   {kDemoCampfireRecord, "Campfire"},
                                                                   {kDemoBladeRecord, "Blade"}};
    return names;
}

const std::vector<KitBolRecord>& DemoBuildingObjects() {
    // Hall floor, in world units from the piece's origin (local units x 16): seen from the
    // hall's middle, (-5600, 128, -1600), looking south-west, these stand there; then the
    // room's props; creatures come after the props and items.
    static const std::vector<KitBolRecord> records = {
        {'P', 1, {-6800, 0, -4950}, {0, 64, 0}, {}},    // crate
        {'P', 2, {-8750, 0, -3050}, {0, 0, 0}, {}},     // barrel, under the ledge
        {'P', 3, {-8600, 0, -5450}, {0, 0, 0}, {}},     // post
        {'I', 29, {-6600, 0, -3450}, {0, 0, 0}, {}},    // long sword
        {'I', 27, {-7250, 0, -2250}, {0, 200, 0}, {}},  // chain mail
        {'I', 26, {-7550, 0, -3100}, {0, 0, 0}, {}},    // candle
        {'P', 6, {-8080, 0, -4000}, {0, 256, 0}, {}},   // ladder up to the ledge, facing east
        // In the room: the lever north of the doorway, the blade trap by the south wall.
        {'P', kDemoLeverRecord, {kDemoLeverAt[0], 0, kDemoLeverAt[2]}, {0, 768, 0}, {}},
        {'P', kDemoBladeRecord, {3200, 0, -7040}, {0, 0, 0}, {}},
        // Behind the party as it comes in: a chest in the room's north-east corner and a
        // campfire between it and the way in.
        {'P', kDemoChestProp, {kDemoBuildingChestAt[0], 0, kDemoBuildingChestAt[2]}, {0, 0, 0}, {}},
        {'P', kDemoCampfireRecord, {kDemoCampfireAt[0], 0, kDemoCampfireAt[2]}, {0, 0, 0}, {}},
        // The way out's arch by the east wall, its opening facing west into the room.
        {'P', kDemoWayOutRecord, {kDemoWayOutArchAt[0], 0, kDemoWayOutArchAt[2]}, {0, 256, 0}, {}},
        {'M', kDemoWarden, {-7800, 0, -6500}, {0, 128, 0}, {}},  // warden with sword and helmet, facing the door
        {'M', kDemoBrute, {-4000, 0, -6500}, {0, 896, 0}, {}},   // a brute by the south wall
    };
    return records;
}

int32_t DemoBuildingPropTag(int record) {
    const auto& list = DemoBuildingObjects();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == 'P' && list[i].number == record)
            return static_cast<int32_t>(kDemoBuildingPiece * 100000 + i + 1);
    return 0;
}

namespace {
// A checker of `colour` a texture's side.
constexpr int kObjectTexture = 16;
}  // namespace

GlbScene BoxModel(const std::string& name, float halfX, float halfY, float halfZ, const uint8_t* colour) {
    GlbScene scene;
    scene.images.push_back({name + ".png", CheckerPng(kObjectTexture, colour), ""});
    scene.materials.push_back({name, 0});
    GlbMesh m;
    m.name = name;
    // Model space is (x, -z, y): the box stands on its origin.
    const float lo[3] = {-halfX, -halfZ, 0}, hi[3] = {halfX, halfZ, 2 * halfY};
    GlbPrimitive p{0, {}};
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const bool high = f % 2;
        const uint32_t base = static_cast<uint32_t>(m.positions.size() / 3);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            float pos[3];
            pos[axis] = high ? hi[axis] : lo[axis];
            pos[u] = c[0] ? hi[u] : lo[u];
            pos[v] = c[1] ? hi[v] : lo[v];
            m.positions.insert(m.positions.end(), pos, pos + 3);
            float n[3] = {0, 0, 0};
            n[axis] = high ? 1.0f : -1.0f;
            m.normals.insert(m.normals.end(), n, n + 3);
            m.uvs.insert(m.uvs.end(), {c[0], c[1]});
        }
        if (high)
            p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            p.indices.insert(p.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    m.primitives = {p};
    scene.meshes = {m};
    GlbNode root;
    root.name = name;
    root.mesh = 0;
    scene.nodes.push_back(root);
    // The file is also its own base animation (slot 0): the rest pose, held.
    GlbAnimation rest;
    rest.name = name + "_rest";
    GlbChannel hold;
    hold.node = 0;
    hold.times = {0.0f, 1.0f};
    hold.values = {0, 0, 0, 1, 0, 0, 0, 1};
    rest.channels.push_back(hold);
    scene.animations.push_back(rest);
    return scene;
}

namespace {
struct ObjectModel {
    const char* file;
    float half[3];
    uint8_t colour[3];
    float lift = 0;  // the box starts this far above (below when negative) its origin
};
// The models the rows of the object model tables name.
constexpr ObjectModel kObjectModels[] = {
    {"PROP_CRATE.gr2", {512, 512, 512}, {150, 100, 50}},
    {"PROP_BARREL.gr2", {320, 448, 320}, {90, 60, 40}},
    {"PROP_POST.gr2", {96, 800, 96}, {200, 190, 170}},
    {"PROP_LADDER.gr2", {160, 928, 32}, {120, 80, 40}},
    {"PROP_CAMPFIRE.gr2", {256, 64, 256}, {110, 55, 30}},  // a low hearth of charred logs
    {"ITEM_ARMOUR.gr2", {240, 40, 320}, {170, 175, 185}},
    {"ITEM_CANDLE.gr2", {48, 200, 48}, {230, 220, 200}},
    // A helmet hung at the top of a head: it reaches down over the head of a body of the
    // generic creature's size.
    {"ITEM_HELM.gr2", {135, 120, 135}, {230, 190, 40}, -200},
};

GlbScene ObjectModelScene(const ObjectModel& o) {
    const std::string file = o.file;
    GlbScene scene = BoxModel(file.substr(0, file.size() - 4), o.half[0], o.half[1], o.half[2], o.colour);
    for (size_t i = 2; i < scene.meshes[0].positions.size(); i += 3) scene.meshes[0].positions[i] += o.lift;
    return scene;
}

// A model file "<stem>.gr2" with its ".LOD" side file and its image in the texture cache.
bool WriteSceneModel(const std::string& root, const std::string& stem, const GlbScene& scene, std::string* error) {
    if (!WriteFileBytes(root, "grn_model/" + stem + ".gr2", GlbBytes(scene), error)) return false;
    if (!WriteFileBytes(root, "grn_model/" + stem + ".LOD", LodBytes(scene), error)) return false;
    return WriteFileBytes(root, "CacheTex/" + scene.images[0].name, scene.images[0].png, error);
}

bool WriteObjectModel(const std::string& root, const ObjectModel& o, std::string* error) {
    return WriteSceneModel(root, std::string(o.file).substr(0, std::strlen(o.file) - 4), ObjectModelScene(o), error);
}

// A box part of a jointed prop: half sizes and centre in the model's space (x, -z, y).
struct BoxPart {
    const char* node;
    int parent;                // an earlier part, -1 for the root
    float at[3];               // the node's place in its parent
    float half[3], centre[3];  // the box, in the node's frame
};

// A prop of rigid parts, one node each, with the checker of `colour`.
GlbScene PartsScene(const std::string& name, const std::vector<BoxPart>& parts, const uint8_t* colour) {
    // The one-box model's image, material and held rest pose (its base animation, slot 0).
    GlbScene scene = BoxModel(name, 1, 1, 1, colour);
    scene.meshes.clear();
    scene.nodes.clear();
    for (const BoxPart& p : parts) {
        GlbScene box = BoxModel(p.node, p.half[0], p.half[2], p.half[1], colour);
        GlbMesh m = box.meshes[0];
        for (size_t i = 0; i < m.positions.size(); i += 3) {
            m.positions[i] += p.centre[0];
            m.positions[i + 1] += p.centre[1];
            m.positions[i + 2] += p.centre[2] - p.half[2];
        }
        m.primitives[0].material = 0;
        GlbNode n;
        n.name = p.node;
        n.parent = p.parent;
        for (int k = 0; k < 3; ++k) n.translation[k] = p.at[k];
        n.mesh = static_cast<int>(scene.meshes.size());
        scene.meshes.push_back(m);
        scene.nodes.push_back(n);
    }
    return scene;
}

// The lever: a block on the floor and a handle that leans back (off) or forward (on) about
// the model's x axis.
constexpr float kLeverLean = 0.6f;  // radians either side of upright
GlbScene LeverScene() {
    const uint8_t iron[3] = {110, 110, 120};
    return PartsScene("PROP_LEVER",
                      {{"PROP_LEVER", -1, {0, 0, 0}, {96, 64, 80}, {0, 0, 80}},
                       {"Handle", 0, {0, 0, 160}, {24, 24, 160}, {0, 0, 160}}},
                      iron);
}

// The chest: a wooden box and its lid, hinged along the box's back edge (the model's +y, the
// world's -z before it is turned). The lid lies flat when closed and swings up and back
// about the model's x axis as it opens.
constexpr float kChestHalf[3] = {440, 300, 200};  // the box's half sizes in model space
constexpr float kChestLidHalfHeight = 60;
constexpr float kChestLidOpen = -1.75f;  // radians: up past upright, leaning back
GlbScene ChestScene() {
    const uint8_t wood[3] = {120, 80, 40};
    const float w = kChestHalf[0], d = kChestHalf[1], h = kChestHalf[2], lid = kChestLidHalfHeight;
    return PartsScene("PROP_WOODCHEST",
                      {{"PROP_WOODCHEST", -1, {0, 0, 0}, {w, d, h}, {0, 0, h}},
                       {"Lid", 0, {0, d, 2 * h}, {w, d, lid}, {0, -d, lid}}},
                      wood);
}

// A motion of a jointed prop's second part (node 1) about the model's x axis: from angle
// `from` to `to` (radians, held when equal) over `seconds`.
GlbScene JointMotion(GlbScene scene, const char* name, float from, float to, float seconds) {
    scene.meshes.clear();
    scene.materials.clear();
    scene.images.clear();
    scene.animations.clear();
    for (GlbNode& n : scene.nodes) n.mesh = -1;
    GlbAnimation anim;
    anim.name = name;
    GlbChannel ch;
    ch.node = 1;
    for (int k = 0; k < 5; ++k) {
        ch.times.push_back(seconds * static_cast<float>(k) / 4.0f);
        float q[4];
        AxisAngleQuat(1, 0, 0, from + (to - from) * static_cast<float>(k) / 4.0f, q);
        ch.values.insert(ch.values.end(), q, q + 4);
    }
    anim.channels.push_back(ch);
    scene.animations.push_back(anim);
    return scene;
}

// The blade trap: a post with an arm across its top; the arm's node is the "HitBaseA" bone.
GlbScene BladeScene() {
    const uint8_t steel[3] = {180, 185, 195};
    return PartsScene("PROP_BLADE",
                      {{"PROP_BLADE", -1, {0, 0, 0}, {64, 64, 320}, {0, 0, 320}},
                       {"HitBaseA", 0, {0, 0, 400}, {400, 16, 48}, {0, 0, 0}}},
                      steel);
}

// An arch: two posts and a beam across their tops, its opening along the model's y (the
// world's z before it is turned).
GlbScene ArchScene() {
    const uint8_t stone[3] = {175, 165, 150};
    return PartsScene("PROP_ARCH",
                      {{"PROP_ARCH", -1, {0, 0, 0}, {1020, 120, 120}, {0, 0, 2520}},
                       {"PostW", 0, {0, 0, 0}, {120, 120, 1200}, {-900, 0, 1200}},
                       {"PostE", 0, {0, 0, 0}, {120, 120, 1200}, {900, 0, 1200}}},
                      stone);
}

// The longsword, held at its grip (the origin) by the hand's base bone: the pommel behind the
// fist, the grip through it, a crossguard and the blade ahead along the model's -y, the way
// the hand's base bone holds a grip (towards its grip bone). The blade covers the span between
// the blade points the game draws a sword's trail and glow over, its flat lower face on the
// grip's axis, so that on the ground it lies on its origin; a narrower point ends it at the
// last of the points.
GlbScene LongswordScene() {
    const uint8_t steel[3] = {200, 205, 215};
    constexpr float kPoint = 60, kThick = 8, end = kSwordBladeStart + kSwordBladeLength;
    const float bladeHalf = (end - kPoint - kSwordBladeStart) / 2;
    return PartsScene("ITEM_LONGSWORD",
                      {{"ITEM_LONGSWORD", -1, {0, 0, 0}, {8, 75, 8}, {0, -15, kThick}},  // the grip
                       {"POMMEL", 0, {0, 0, 0}, {16, 12, 14}, {0, 72, kThick}},
                       {"GUARD", 0, {0, 0, 0}, {70, 8, 12}, {0, 8 - kSwordBladeStart, kThick}},
                       {"BLADE", 0, {0, 0, 0}, {24, bladeHalf, kThick}, {0, -kSwordBladeStart - bladeHalf, kThick}},
                       {"POINT", 0, {0, 0, 0}, {12, kPoint / 2, kThick}, {0, kPoint / 2 - end, kThick}}},
                      steel);
}

// The motions of the jointed props by file: the lever's poses off and on and the swings
// between them; the chest's closed and open poses and its lid opening.
struct JointMotionFile {
    const char* file;
    GlbScene (*scene)();
    float from, to, seconds;
};
const JointMotionFile kJointMotions[] = {
    {"PROP_LEVER_off.gr2", LeverScene, -kLeverLean, -kLeverLean, 0.5f},
    {"PROP_LEVER_pull.gr2", LeverScene, -kLeverLean, kLeverLean, 0.5f},
    {"PROP_LEVER_on.gr2", LeverScene, kLeverLean, kLeverLean, 0.5f},
    {"PROP_LEVER_push.gr2", LeverScene, kLeverLean, -kLeverLean, 0.5f},
    {"PROP_WOODCHEST_closed.gr2", ChestScene, 0, 0, 0.5f},
    {"PROP_WOODCHEST_opening.gr2", ChestScene, 0, kChestLidOpen, 1.0f},
    {"PROP_WOODCHEST_open.gr2", ChestScene, kChestLidOpen, kChestLidOpen, 0.5f},
};

bool WriteJointedProps(const std::string& root, std::string* error) {
    if (!WriteSceneModel(root, "PROP_LEVER", LeverScene(), error) ||
        !WriteSceneModel(root, "PROP_WOODCHEST", ChestScene(), error))
        return false;
    for (const JointMotionFile& m : kJointMotions) {
        const std::string stem = std::string(m.file).substr(0, std::strlen(m.file) - 4);
        const GlbScene motion = JointMotion(m.scene(), stem.c_str(), m.from, m.to, m.seconds);
        if (!WriteFileBytes(root, "grn_model/" + std::string(m.file), GlbBytes(motion), error)) return false;
    }
    return WriteSceneModel(root, "PROP_BLADE", BladeScene(), error) &&
           WriteSceneModel(root, "PROP_ARCH", ArchScene(), error);
}

}  // namespace

GlbScene DemoObjectScene(const std::string& file) {
    for (const ObjectModel& o : kObjectModels)
        if (file == o.file) return ObjectModelScene(o);
    if (file == "PROP_LEVER.gr2") return LeverScene();
    if (file == "PROP_WOODCHEST.gr2") return ChestScene();
    if (file == "PROP_BLADE.gr2") return BladeScene();
    if (file == "PROP_ARCH.gr2") return ArchScene();
    if (file == "ITEM_LONGSWORD.gr2") return LongswordScene();
    return GlbScene{};
}

bool WriteDemoObjectFiles(const std::string& root, std::string* error) {
    for (const ObjectModel& o : kObjectModels)
        if (!WriteObjectModel(root, o, error)) return false;
    if (!WriteJointedProps(root, error) || !WriteFoliageFiles(root, error) ||
        !WriteSceneModel(root, "ITEM_LONGSWORD", LongswordScene(), error))
        return false;
    return WriteFileBytes(root, "Z4PROP.DAT", PropFileBytes(DemoPropRecords()), error) &&
           WriteFileBytes(root, std::string(kDemoBuildingName) + ".BOL", BolFileBytes(DemoBuildingObjects()), error);
}
VX_DEMO_STEP(object_files, 41, WriteDemoObjectFiles);

}  // namespace kit
