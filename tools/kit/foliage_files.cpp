// Foliage of the demo tree: the tree model and the sprite pictures.
#include "tools/kit/foliage_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "objects/object_def_rows.h"
#include "tools/kit/datakit.h"
#include "tools/kit/model_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/sky_files.h"

namespace kit {

namespace {

// Computes a tree model and three ground-plant pictures and writes them below the data root.
// TreeScene paints the leaf pictures, joins boxes into one wooden mesh and hangs leaf bones on the
// root node; WriteFoliageFiles saves that scene as model and LOD file, then the sprite pictures.
// The scatter of leaves and blades comes from Hash with fixed seeds, so each run draws the same
// pictures.
constexpr uint8_t kBark[3] = {96, 70, 44};
constexpr uint8_t kLeafGreen[3] = {54, 120, 40};
constexpr uint8_t kLeafInner[3] = {40, 96, 30};

// Unsigned arithmetic wraps, so the result depends on the three inputs alone. Callers cut separate
// bit ranges out of one result for unrelated choices such as angle and size.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t n = x * 73856093u ^ y * 19349663u ^ seed * 83492791u;
    n = (n ^ (n >> 13)) * 0x5bd1e995u;
    return n ^ (n >> 15);
}

// A box of the bark texture's mesh moved by (dx, dy, dz) in model space, appended to `into`.
void AppendBox(GlbMesh& into, float halfX, float halfY, float halfZ, float dx, float dy, float dz) {
    const GlbMesh box = BoxModel("bark", halfX, halfY, halfZ, kBark).meshes[0];
    // Taken before the new positions go in, since the box's indices count from its own first
    // vertex: with 24 vertices already there, its index 0 becomes 24.
    const auto base = static_cast<uint32_t>(into.positions.size() / 3);
    for (size_t i = 0; i < box.positions.size(); i += 3) {
        into.positions.insert(into.positions.end(),
                              {box.positions[i] + dx, box.positions[i + 1] + dy, box.positions[i + 2] + dz});
    }
    into.normals.insert(into.normals.end(), box.normals.begin(), box.normals.end());
    into.uvs.insert(into.uvs.end(), box.uvs.begin(), box.uvs.end());
    if (into.primitives.empty()) into.primitives.push_back(GlbPrimitive{0, {}});
    for (uint32_t index : box.primitives[0].indices) into.primitives[0].indices.push_back(base + index);
}

// Points spread over the crown's flattened sphere (a golden-angle spiral), model space, z up.
void CrownPoint(int i, int n, float radius, float* out) {
    // Equal steps in z cut a sphere into bands of equal area, which spreads the points evenly. For
    // n = 40, z runs from 0.975 down to -0.975.
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float a = 2.39996323f * static_cast<float>(i);
    out[0] = radius * r * std::cos(a);
    out[1] = radius * r * std::sin(a);
    // Squashes the sphere in height. At radius 1200 the 40 outer points span 5600 plus or minus
    // 702, so the lowest, at 4898, is still above the trunk's top at 4700.
    out[2] = kTreeCrownHeight + radius * kTreeCrownDepth * z;
}

}  // namespace

std::vector<uint8_t> LeafPicture(const uint8_t* colour, uint32_t seed) {
    constexpr int n = kLeafPictureSide;
    // Clear texels carry the leaves' colour, so filtering at a leaf's edge does not darken it.
    std::vector<uint8_t> rgba(n * n * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy(colour, colour + 3, &rgba[i]);
    // A cluster of round leaves: discs scattered over the middle of the picture.
    for (int leaf = 0; leaf < 28; ++leaf) {
        // One hash serves the whole leaf: bits 0 to 9 give the angle, 10 to 17 the distance, 18
        // and 19 the radius, 22 to 26 the shade.
        const uint32_t h = Hash(static_cast<uint32_t>(leaf), 7, seed);
        const float a = static_cast<float>(h & 1023) * 6.2831853f / 1024.0f;
        // At most 0.34 * 64 = 21.76 texels; with the largest radius, 8, a leaf ends within 29.76
        // of the centre, so the picture's border, 32 away, stays clear.
        const float d = static_cast<float>((h >> 10) & 255) / 255.0f * 0.34f * n;
        const float cx = n / 2.0f + d * std::cos(a), cy = n / 2.0f + d * std::sin(a);
        const float r = 5.0f + static_cast<float>((h >> 18) & 3);
        const int shade = static_cast<int>((h >> 22) & 31) - 12;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy > r * r) continue;
                uint8_t* p = &rgba[static_cast<size_t>((y * n + x) * 4)];
                // The shade, -12 to 19, is added to the base colour, so where leaves overlap the
                // later one replaces the earlier.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(colour[k] + shade, 0, 255));
                p[3] = 255;
            }
    }
    return rgba;
}

GlbScene TreeScene() {
    GlbScene scene;
    scene.images.push_back({"TREEBARK.png", CheckerPng(16, kBark), ""});
    scene.images.push_back(
        {"MASKLEAFOAK.png", PngBytes(kLeafPictureSide, kLeafPictureSide, LeafPicture(kLeafGreen, 1)), ""});
    scene.images.push_back(
        {"MASKLEAFOAKB.png", PngBytes(kLeafPictureSide, kLeafPictureSide, LeafPicture(kLeafInner, 2)), ""});
    scene.materials.push_back({"TREEBARK", 0});
    GlbMesh wood;
    wood.name = "TRUNK";
    // BoxModel takes world half sizes (x, height, depth) and stands on its origin.
    // The trunk, inside the prop's collision radius; boughs spread from its top into the crown
    // and a leader rises into the crown's middle.
    AppendBox(wood, 90, kTreeTrunkHeight / 2, 90, 0, 0, 0);
    // Reaches from x = -50 to 850, so its inner end is buried in the trunk, which spans -90 to 90.
    AppendBox(wood, 450, 40, 40, 400, 0, kTreeTrunkHeight - 400);
    AppendBox(wood, 40, 40, 420, 0, 380, kTreeTrunkHeight - 200);
    AppendBox(wood, 40, 40, 380, 0, -340, kTreeTrunkHeight);
    AppendBox(wood, 45, 450, 45, 0, 0, kTreeTrunkHeight);
    scene.meshes = {wood};
    GlbNode root;
    root.name = "PROP_TREE";
    root.mesh = 0;
    // The root must be pushed first: the bones name it as parent 0 and the rest animation as node
    // 0.
    scene.nodes.push_back(root);
    auto bone = [&scene](const char* stem, int i, const float* at) {
        GlbNode b;
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", stem, i + 1);
        b.name = name;
        b.parent = 0;
        std::copy(at, at + 3, b.translation);
        scene.nodes.push_back(b);
    };
    for (int i = 0; i < kTreeLeafBones; ++i) {
        float at[3];
        CrownPoint(i, kTreeLeafBones, kTreeCrownRadius, at);
        bone("LeafBase", i, at);
    }
    for (int i = 0; i < kTreeInnerLeafBones; ++i) {
        float at[3];
        CrownPoint(i, kTreeInnerLeafBones, kTreeCrownRadius * 0.5f, at);
        bone("BLeafBase", i, at);
    }
    // The file is also its own base animation (slot 0): the rest pose, held.
    GlbAnimation rest;
    rest.name = "PROP_TREE_rest";
    GlbChannel hold;
    hold.node = 0;
    hold.times = {0.0f, 1.0f};
    // Two equal keys of four values, each an unrotated quaternion in x, y, z, w order, so nothing
    // moves between them.
    hold.values = {0, 0, 0, 1, 0, 0, 0, 1};
    rest.channels.push_back(hold);
    scene.animations.push_back(rest);
    return scene;
}

std::vector<uint32_t> SpritePicture(int kind, int* width, int* height) {
    const int w = kind == kSpriteReeds ? kSpritePictureSide / 2 : kSpritePictureSide, h = kSpritePictureSide;
    *width = w;
    *height = h;
    // Clear texels carry the blades' colour, so filtering between blades does not darken them.
    const uint32_t clear = kind == kSpriteReeds ? 0x00788246u : 0x00739128u;
    std::vector<uint32_t> px(static_cast<size_t>(w * h), clear);
    auto put = [&](int x, int y, int r, int g, int b) {
        // Leaning blades and flower heads can cross the side edges; their outside pixels are
        // dropped.
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        px[static_cast<size_t>(y * w + x)] = 0xFF000000u | static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 |
                                             static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
                                             static_cast<uint32_t>(std::clamp(b, 0, 255));
    };
    // Blades from the bottom row, leaning and thinning towards their tips.
    const int blades = kind == kSpriteReeds ? 7 : 14;
    for (int i = 0; i < blades; ++i) {
        const uint32_t s = Hash(static_cast<uint32_t>(i), static_cast<uint32_t>(kind), 11);
        const float x0 = (static_cast<float>(i) + 0.5f) * static_cast<float>(w) / static_cast<float>(blades);
        const float lean = (static_cast<float>(s & 255) / 255.0f - 0.5f) * (kind == kSpriteReeds ? 6.0f : 20.0f);
        // The tip's row is 2 to 17 for reeds and 12 to 27 for the others, so h - top is at least
        // 37 and never divides by zero below.
        const int top = static_cast<int>((s >> 8) & 15) + (kind == kSpriteReeds ? 2 : 12);
        const int shade = static_cast<int>((s >> 12) & 31);
        for (int y = h - 1; y >= top; --y) {
            const float t = static_cast<float>(h - 1 - y) / static_cast<float>(h - top);
            // The square keeps the foot upright and bends the tip: a lean of 8 moves the blade 2
            // pixels at half height and nearly 8 at the top.
            const int x = static_cast<int>(x0 + lean * t * t);
            const int half = t < 0.6f ? 1 : 0;
            for (int dx = -half; dx <= half; ++dx)
                if (kind == kSpriteReeds)
                    put(x + dx, y, 110 + shade, 130 + shade, 60);
                else
                    put(x + dx, y, 115 + shade, 130 + shade, 40);
        }
        // Blades 0, 3, 6, 9 and 12 carry a flower, white on 3 and 9 and yellow on the even ones.
        if (kind == kSpriteFlowers && i % 3 == 0)
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (dx * dx + dy * dy <= 4)
                        put(static_cast<int>(x0 + lean) + dx, top + dy, 240, i % 2 ? 240 : 200, i % 2 ? 240 : 40);
    }
    return px;
}

bool WriteFoliageFiles(const std::string& root, std::string* error) {
    const GlbScene tree = TreeScene();
    // Both files come from the same scene, so they agree. The first failed write ends the work,
    // and files already written are left in place.
    if (!WriteFileBytes(root, "grn_model/PROP_TREE.gr2", GlbBytes(tree), error) ||
        !WriteFileBytes(root, "grn_model/PROP_TREE.LOD", LodBytes(tree), error))
        return false;
    // The kind numbers must stay consecutive, since each also serves as a row index into
    // kSpriteKindRows.
    for (int kind = kSpriteGrass; kind <= kSpriteReeds; ++kind) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = SpritePicture(kind, &w, &h);
        if (!WriteFileBytes(root, std::string("sprites/") + objdefs::kSpriteKindRows[kind].file,
                            AnimTex8888Bytes(w, h, {px}), error))
            return false;
    }
    return true;
}

}  // namespace kit
