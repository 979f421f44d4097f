// Floor-grid files (".PTH") of walkable props: countX, countZ, x0, z0 (int32), then
// countX x countZ cell bytes, all z of x = 0 first. The kit computes the grid of a prop
// model of its own, from the scene's rest pose, turned to its heading and at scale 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/glb_writer.h"

namespace kit {

struct PthGrid {
    int32_t countX = 0;
    int32_t countZ = 0;
    int32_t x0 = 0;
    int32_t z0 = 0;
    std::vector<uint8_t> cells;  // countX x countZ, x-major
};

std::vector<uint8_t> PthBytes(const PthGrid& grid);

// The grid of a prop scene at a heading (1024ths of a turn) and scale 1: 576-unit cells around the model's
// origin, a cell blocked when a solid triangle enters the column from 384 to 2048 units
// above the floor ("FLOOR0" meshes) at the cell's corner (minimum x, maximum z), or above the
// model's lowest point without floor there. "NOCOLL_" meshes and floor meshes never block.
PthGrid PthGridForScene(const GlbScene& scene, int heading = 0);

// The path-mapped props of the demo building: prop model, model file, heading placed at.
struct DemoPathMapProp {
    int model;
    const char* file;
    int heading;
};
inline constexpr DemoPathMapProp kDemoPathMapProps[] = {
    {2, "PROP_CRATE.gr2", 64}, {3, "PROP_BARREL.gr2", 0}, {4, "PROP_POST.gr2", 0}};

// "PathMap/M%05dY%04dS%06d.PTH" for a prop model number, heading and scale x 100.
std::string PthFileName(int propModel, int heading, int scale100);

}  // namespace kit
