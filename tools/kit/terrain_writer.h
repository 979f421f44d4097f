// Writers of the terrain files of a spoke ("Spoke%d/TERRDATA.GRD", ".QAD", ".TEX", ".OBJ"
// and ".LST"). The grid and node files always address all 256 blocks by fixed strides; only
// the blocks a description names are written, the others are left as holes of the file
// (they read as flat ground at height 0, dark, quad texture 0, dry).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

constexpr int kTerrainBlocksPerSide = 16;
constexpr int kTerrainBlockCells = 128;
constexpr int kTerrainCellUnits = 1024;
constexpr int kTerrainGridHead = 24;
constexpr int kTerrainGridBlockBytes = 129 * 129 * 10;
constexpr int kTerrainQuadHead = 20;
constexpr int kTerrainBlockNodes = 5461;
constexpr int kTerrainQuadBlockBytes = kTerrainBlockNodes * 20;
constexpr int kTerrainTexHead = 20484;
constexpr int kTerrainTexOffsetTable = 10244;
constexpr int kTerrainTexBytes = 256 * 256 * 2 + 128 * 128 * 2;
constexpr int kTerrainObjHead = 2048;

struct TerrainObjectRecord {
    int16_t kind = 0;
    uint16_t flags = 0;  // bit 0 tree, bit 1 ground sprite
    float pos[3] = {0, 0, 0};
    int32_t angles[3] = {0, 0, 0};
    float scale = 1.0f;
};

// One record of the starting terrain object list "TERRDATA.LST" (52 bytes in the file).
struct TerrainListRecord {
    int32_t kind = 1;  // 1 prop, 2 item, 3 creature
    int32_t id = 0;    // world tag index, 0 for none
    int32_t rec = 0;
    int16_t variant = 0;
    uint16_t flags = 0x1;
    int32_t createFlags = 0;
    float pos[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};
    int32_t slot = -1;
};
// "TERRDATA.LST": the count (records.size() when negative), then the records.
std::vector<uint8_t> TerrainListFileBytes(const std::vector<TerrainListRecord>& records, int32_t count = -1);

struct TerrainDescription {
    // Values at world vertex (gx, gz), 0..2048 each.
    std::function<float(int gx, int gz)> height;
    std::function<float(int gx, int gz)> water;  // water surface height (read where a node is wet)
    std::function<uint8_t(int gx, int gz)> light;
    // Of the 2 x 2-cell node centred at world vertex (gx, gz) (odd values): water flag and quad texture id.
    std::function<bool(int gx, int gz)> wet;
    std::function<uint16_t(int gx, int gz)> texture;
    // Road layer bits of that node's flags (bit 15, frame, turns, mirror), 0 for none.
    std::function<uint16_t(int gx, int gz)> road;
    std::vector<int> blocks;                                // block numbers (bz * 16 + bx) to write
    std::vector<std::vector<uint16_t>> textures;            // per id: 256 x 256 then 128 x 128 RGB565
    std::vector<std::vector<TerrainObjectRecord>> objects;  // per block number (may be shorter than 256)
    std::vector<TerrainListRecord> list;                    // the starting terrain object list
    float lowHeight = 0, highHeight = 0;
};

// The per-block node records in file order: lodError, maxHeight, texWord, flags.
struct TerrainNodeRecord {
    float lodError, maxHeight;
    uint32_t texWord;
    uint16_t flags;
};
std::vector<TerrainNodeRecord> BuildTerrainNodes(const TerrainDescription& d, int block);

// The road layer's frames and the colour-noise bitmap every terrain spoke shares.
constexpr int kRoadSide = 64;
constexpr int kNoiseSide = 64;
constexpr uint16_t kRoadStraight = 0x8000;  // layer flags of a straight road along x (frame 0)
constexpr uint8_t kRoadColour[3] = {176, 142, 96};
std::vector<uint32_t> RoadPixels();
std::vector<uint8_t> NoisePixels();

// Writes the five files below root/"Spoke<spoke>/", and "roadway/roadway.al8" and
// "terrmap/RGBBUMPMAP.BMP" below root.
bool WriteTerrainFiles(const std::string& root, int spoke, const TerrainDescription& d, std::string* error);

// A plain texture of one colour with a little grain, 256 x 256 + 128 x 128.
std::vector<uint16_t> TerrainTexture(uint8_t r, uint8_t g, uint8_t b, uint32_t seed);

// The demo terrain of spoke 0: hills and a river around the first entry point.
TerrainDescription DemoTerrain();
// The demo tree's objects of that terrain: trees on its blocks (prop records of "Z4PROP.DAT")
// and the listed chests and barrel by the entry.
void AddDemoTerrainObjects(TerrainDescription& d);
// The meadow of ground sprites round the clearing and the trees at its edge.
void AddDemoFoliage(TerrainDescription& d);
constexpr float kDemoMeadowRadius = 24.0f;  // cells from the clearing's centre
// The river of the demo terrain runs along z = kDemoRiverZ (world units), its surface at kDemoRiverLevel.
constexpr int kDemoRiverZ = 1540096;
constexpr float kDemoRiverLevel = 300.0f;
// Centre (in cells) of the level ground at height 0 round the first entry point of spoke 0.
constexpr float kDemoClearing[2] = {1064.5f, 1461.5f};
// The road of the demo terrain runs along x over the 2-cell nodes centred at this z (cells),
// in the hills before the clearing.
constexpr int kDemoRoadCell = 1421;
// Prop records and world tags of the demo terrain's listed props.
constexpr int kDemoChestProp = 4;
constexpr int kDemoBarrelProp = 2;
constexpr int kDemoTreeProp = 5;
constexpr int kDemoChestTag = 1;         // the plain chest near the entry
constexpr int kDemoTrappedChestTag = 2;  // the trapped chest beside it
constexpr int kDemoBarrelTag = 3;
constexpr int kDemoLockedChestTag = 4;  // the locked chest to the right, behind the party
constexpr int kDemoGateTag = 5;         // the arch over the gate into the building
// The gate's arch, in world units from the clearing's centre, and its heading: at the gate
// area's east end, its opening facing west into the area, off the lines along which the follow
// camera looks at a party near the entry.
constexpr float kDemoGateArchAt[3] = {2900.0f, 1500.0f, 768.0f};
// The locked chest, in world units from the clearing's centre: clear of the replays' walks
// and of the NPCs by the entry.
constexpr float kDemoLockedChestAt[2] = {9500.0f, -7000.0f};
// The creatures of spoke 0, in world units from the clearing's centre: the warden stands
// behind the party as a new game starts (facing it), the two brutes further back.
constexpr float kDemoWardenAt[2] = {0.0f, -3500.0f};
constexpr float kDemoBruteAt[2][2] = {{-5000.0f, -8000.0f}, {-6800.0f, -9200.0f}};
// Far out in the hills, well beyond a monster's sight of the clearing: a peaceful stag that
// wanders, a casting shaman, a cutpurse and a timid kobold.
constexpr float kDemoStagAt[2] = {40000.0f, 30000.0f};
constexpr float kDemoShamanAt[2] = {150000.0f, 120000.0f};
constexpr float kDemoCutpurseAt[2] = {160000.0f, 140000.0f};
constexpr float kDemoKoboldAt[2] = {140000.0f, 160000.0f};
constexpr float kDemoSteedAt[2] = {44000.0f, 26000.0f};  // grazing near the stag
// The two NPCs by the entry, either side of it and clear of the way to the gate.
constexpr float kDemoMerchantAt[2] = {7000.0f, -1500.0f};
constexpr float kDemoTrainerAt[2] = {-7500.0f, 500.0f};

}  // namespace kit
