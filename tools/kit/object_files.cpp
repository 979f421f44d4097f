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
        r[3] = {"CHEST", 2, 0, 2, kSized | kLabelled | kDropInOpen | kContainer, 512, 512};
        // Trees cast no stencil shadow: their leaf cards would not, and a bare trunk's would
        // stripe the meadow.
        constexpr uint32_t kNoShadow = 0x40;
        r[4] = {"TREE", kTreePropModel, 0, 2, kSized | kNoShadow, 96, 800};
        r[5] = {"LADDER", 6, 0, 2, kSized | kLabelled, 96, 928};
        r[31] = {"SPEAKER", 0, 0, 2, kLabelled};  // the label of speaking props
        return r;
    }();
    return records;
}

const std::vector<std::pair<int, std::string>>& DemoPropNames() {
    static const std::vector<std::pair<int, std::string>> names = {{1, "Crate"}, {2, "Barrel"}, {3, "Post"},
                                                                   {4, "Chest"}, {5, "Tree"},   {6, "Ladder"}, {32, "Speaker"}};
    return names;
}

const std::vector<KitBolRecord>& DemoBuildingObjects() {
    // Hall floor, in world units from the piece's origin (local units x 16): the party
    // enters at (-5600, 128, -1600) and looks south-west, where these stand; creatures come
    // after the props and items.
    static const std::vector<KitBolRecord> records = {
        {'P', 1, {-6800, 0, -4950}, {0, 64, 0}, {}},             // crate
        {'P', 2, {-8750, 0, -3050}, {0, 0, 0}, {}},              // barrel, under the ledge
        {'P', 3, {-8600, 0, -5450}, {0, 0, 0}, {}},              // post
        {'I', 29, {-6600, 0, -3450}, {0, 0, 0}, {}},             // long sword
        {'I', 27, {-7250, 0, -2250}, {0, 200, 0}, {}},           // chain mail
        {'I', 26, {-7550, 0, -3100}, {0, 0, 0}, {}},             // candle
        {'P', 6, {-8080, 0, -4000}, {0, 256, 0}, {}},            // ladder up to the ledge, facing east
        {'M', kDemoWarden, {-7800, 0, -6500}, {0, 128, 0}, {}},  // warden with sword and helmet, facing the door
        {'M', kDemoBrute, {-4000, 0, -6500}, {0, 896, 0}, {}},   // a brute by the south wall
    };
    return records;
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
    {"ITEM_LONGSWORD.gr2", {40, 24, 420}, {200, 205, 215}},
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

bool WriteObjectModel(const std::string& root, const ObjectModel& o, std::string* error) {
    const std::string stem = std::string(o.file).substr(0, std::strlen(o.file) - 4);
    const GlbScene scene = ObjectModelScene(o);
    if (!WriteFileBytes(root, "grn_model/" + std::string(o.file), GlbBytes(scene), error)) return false;
    if (!WriteFileBytes(root, "grn_model/" + stem + ".LOD", LodBytes(scene), error)) return false;
    return WriteFileBytes(root, "CacheTex/" + scene.images[0].name, scene.images[0].png, error);
}

}  // namespace

GlbScene DemoObjectScene(const std::string& file) {
    for (const ObjectModel& o : kObjectModels)
        if (file == o.file) return ObjectModelScene(o);
    return GlbScene{};
}

bool WriteDemoObjectFiles(const std::string& root, std::string* error) {
    for (const ObjectModel& o : kObjectModels)
        if (!WriteObjectModel(root, o, error)) return false;
    if (!WriteFoliageFiles(root, error)) return false;
    return WriteFileBytes(root, "Z4PROP.DAT", PropFileBytes(DemoPropRecords()), error) &&
           WriteFileBytes(root, std::string(kDemoBuildingName) + ".BOL", BolFileBytes(DemoBuildingObjects()), error);
}
VX_DEMO_STEP(object_files, 41, WriteDemoObjectFiles);

}  // namespace kit
