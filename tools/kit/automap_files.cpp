// The automap's map pictures under "maps/": one 24-bit BMP per picture the area table names for
// the demo spokes, drawn from the demo world itself (the terrain's heights and river, the
// building's rooms) so that the map matches what the party walks through.
#include "tools/kit/automap_files.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "screens/automap_tables.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/scene_pictures.h"
#include "tools/kit/terrain_writer.h"

namespace kit {

namespace {

constexpr float kCell = 1024.0f;
constexpr int kGridPixels = 32;  // a faint grid line every so many pixels
constexpr float kBspUnit = 16.0f;

uint32_t Shade(uint32_t rgb, int percent) {
    auto c = [&](int shift) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>((rgb >> shift) & 255) * percent / 100, 0, 255));
    };
    return c(16) << 16 | c(8) << 8 | c(0);
}

// The world point (x, z) of the centre of pixel (px, py) of a row's picture.
void WorldOf(const MapAreaRow& row, int px, int py, float* x, float* z) {
    *x = row.worldX0 + (px + 0.5f - row.pixelX0) * (row.worldX1 - row.worldX0) / (row.pixelX1 - row.pixelX0);
    *z = row.worldZ0 + (row.pixelY0 - (py + 0.5f)) * (row.worldZ1 - row.worldZ0) / (row.pixelY0 - row.pixelY1);
}

// Land by height, the river, and dark ground where the demo terrain has no block.
uint32_t TerrainColour(const TerrainDescription& t, const std::set<int>& blocks, float x, float z, bool demo) {
    if (!demo) return 0x6E8C50;
    const int gx = std::clamp(static_cast<int>(x / kCell), 0, 2047), gz = std::clamp(static_cast<int>(z / kCell), 0, 2047);
    if (!blocks.count((gz / 128) * 16 + gx / 128)) return 0x2A2418;
    if (std::fabs(z - static_cast<float>(kDemoRiverZ)) < 6 * kCell) return 0x3C64B4;
    const float span = std::max(1.0f, t.highHeight - t.lowHeight);
    const int lift = static_cast<int>(60 + 50 * (t.height(gx, gz) - t.lowHeight) / span);
    return Shade(0x7A9A58, lift);
}

// What a point of the building holds at standing height y (local units): the last box
// painted over it decides; boxes whose floor lies below `lowest` belong to a floor beneath.
uint32_t BuildingColour(const BspDescription& b, float lx, float ly, float lz, float lowest) {
    int32_t contents = kBspSolid;
    bool inside = false;
    for (const BspBox& box : b.world)
        if (box.mins[1] >= lowest && box.mins[0] <= lx && lx < box.maxs[0] && box.mins[2] <= lz && lz < box.maxs[2] && box.mins[1] <= ly &&
            ly < box.maxs[1]) {
            contents = box.contents;
            inside = true;
        }
    if (!inside) return 0x1E1812;
    if (contents == kBspWater) return 0x3C64B4;
    return contents == kBspEmpty ? 0xC8B48C : 0x5A4632;
}

std::vector<uint32_t> MapPixels(const MapAreaRow& row, int width, int height) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    const bool building = row.spoke >= 4;
    TerrainDescription terrain;
    std::set<int> blocks;
    if (row.spoke == 0) {
        terrain = DemoTerrain();
        blocks.insert(terrain.blocks.begin(), terrain.blocks.end());
    }
    const BspDescription house = building ? DemoBuilding() : BspDescription{};
    // Stand a little above the floor of the band the picture shows.
    const float standY = (std::max(row.box[1], 0.0f) + 128.0f) / kBspUnit;
    const float lowest = row.box[1] > 0 ? row.box[1] / kBspUnit - 16.0f : -1.0e9f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float wx, wz;
            WorldOf(row, x, y, &wx, &wz);
            uint32_t c = building ? BuildingColour(house, wx / kBspUnit, standY, wz / kBspUnit, lowest)
                                  : TerrainColour(terrain, blocks, wx, wz, row.spoke == 0);
            if (x % kGridPixels == 0 || y % kGridPixels == 0) c = Shade(c, 85);
            px[static_cast<size_t>(y) * width + x] = c;
        }
    return px;
}

}  // namespace

bool WriteAutomapPictures(const std::string& root, std::string* error) {
    std::set<std::string> written;
    for (const MapAreaRow& row : kMapAreaRows) {
        if (row.spoke == -1) break;
        if (!written.insert(row.image).second) continue;
        const int width = std::max(row.pixelX0, row.pixelX1), height = std::max(row.pixelY0, row.pixelY1);
        if (!WriteFileBytes(root, std::string("maps/") + row.image, BuildBmp24(width, height, MapPixels(row, width, height)),
                            error))
            return false;
    }
    return true;
}

}  // namespace kit

VX_DEMO_STEP(automap_pictures, 30, kit::WriteAutomapPictures);
