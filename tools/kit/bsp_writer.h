// Writers of BSP pieces (".bsp" with its ".ls", ".lf", ".nvs" and ".l2n" side files) and of
// ".twd" texture archives. A piece is described by axis-aligned boxes painted in order over
// solid space; the writer builds the node tree, the three clip hulls, faces with lightmaps,
// visibility rows and the navigation files from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Contents values of the pieces.
constexpr int32_t kBspEmpty = -1;
constexpr int32_t kBspSolid = -2;
constexpr int32_t kBspWater = -3;
constexpr int32_t kBspLiquid2 = -5;

// Texture entries of the archive the demo pieces use.
enum BspTexture { kTexWall = 0, kTexFloor = 1, kTexCeiling = 2, kTexWater = 3 };

// One box in local units (1 unit = 16 world units).
struct BspBox {
    float mins[3];
    float maxs[3];
    int32_t contents;
};

// A brush model (door, lift): solid boxes in its own frame, shown at `origin`.
struct BspBrushModel {
    std::vector<BspBox> boxes;
    float origin[3] = {0, 0, 0};
    std::string entityKeys;  // key / value pairs without the braces and the "model" key
};

struct BspNavPoint {
    float pos[3];  // local units
    float sizeLimit = 0;
    std::vector<int> links;  // 0-based point numbers, at most 6
    uint16_t flags = 0;
    uint16_t navId = 0;
};

// A light of the piece: it brightens the lightmaps and becomes one of the map lights of the
// ".lgt", ".rgb" and ".int" side files.
struct BspLight {
    float pos[3];  // local units
    float radius;  // local units
    uint8_t colour[3] = {255, 255, 255};
    int32_t intensity = 0;
    int32_t extra = 0, spare = 0;
};

struct BspDescription {
    std::vector<BspBox> world;  // painted in order over solid space
    std::vector<BspBrushModel> models;
    std::vector<BspNavPoint> navPoints;
    std::vector<BspLight> lights;
    float lightmapStep = 32.0f;  // local units per lightmap texel
    float maxFaceSize = 256.0f;  // faces are cut so that their lightmaps stay within 16 x 16
};

struct BspFiles {
    std::vector<uint8_t> bsp, ls, lf, nvs, l2n;
    std::vector<uint8_t> lgt, rgb, intensities;  // map lights; empty without lights
};

// The map light side files of a piece's lights:
//   ".lgt"  16 bytes a light: x, y, z (local units), radius in twentieths of world units
//   ".rgb"  4 bytes a light: red, green, blue, 0
//   ".int"  a zero int32, then 12 bytes a light: intensity, extra, spare (int32)
struct BspLightFiles {
    std::vector<uint8_t> lgt, rgb, intensities;
};
BspLightFiles BuildBspLightFiles(const std::vector<BspLight>& lights);

// Hull boxes of the clip hulls 1 to 3 (min xyz, max xyz), local units.
extern const float kBspHullBoxes[4][6];

BspFiles BuildBsp(const BspDescription& description);

struct TwdTexture {
    std::string name;
    int size;                      // 128, 256 or 512
    std::vector<uint16_t> pixels;  // size x size RGB565, row by row
};
// A texture archive; with `fourLevels` each texture also stores three halved levels.
std::vector<uint8_t> BuildTwd(const std::vector<TwdTexture>& textures, bool fourLevels);
// The four textures of the demo pieces (wall, floor, ceiling, water), 128 x 128.
std::vector<TwdTexture> DemoTextures();

// The demo building: rooms joined by doorways, steps, a ledge, a pillar, a pool, a door
// (brush model 1) and a lift (brush model 2).
BspDescription DemoBuilding();
// Name of the demo building's files (without extension) and its place in the demo spoke.
constexpr const char* kDemoBuildingName = "DOJO02";
constexpr int kDemoBuildingSpoke = 4;
// The height of the building's doorway between hall and room and of the door that shuts it
// (local units); the door opens by as much, up into the wall.
constexpr float kDemoDoorHeight = 176;
// The building's piece number in its spoke (the spoke loader keeps piece 0 empty): the piece
// that event code, bound areas and switches name.
constexpr int kDemoBuildingPiece = 1;
// TerrainBSPLoad arguments of the building: grid x, z, width, depth, x and z adjustment.
constexpr int kDemoBuildingGrid[6] = {150, 150, 33, 44, -17, -22};

// Writes "<name>.bsp", ".ls", ".lf", ".twd", ".nvs" and ".l2n" below root, and ".lgt", ".rgb"
// and ".int" when the piece has lights.
bool WriteBspPiece(const std::string& root, const std::string& name, const BspFiles& files,
                   const std::vector<uint8_t>& twd, std::string* error);

// Byte offset of the lump directory entry n of a ".bsp" (offset word; the length follows).
constexpr size_t BspLumpEntryOffset(int lump) { return 4 + 8 * static_cast<size_t>(lump); }

}  // namespace kit
