// Floor-grid files (".PTH") of walkable props: countX, countZ, x0, z0 (int32), then
// countX x countZ cell bytes, all z of x = 0 first. The kit computes the grid of a prop
// model of its own, from the scene's rest pose, unrotated and at scale 1.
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

// The grid of a prop scene at heading 0 and scale 1: 576-unit cells around the model's
// origin, a cell blocked when a solid triangle enters the column from 384 to 2048 units
// above the floor ("FLOOR0" meshes) at the cell's corner (minimum x, maximum z), or above the
// model's lowest point without floor there. "NOCOLL_" meshes and floor meshes never block.
PthGrid PthGridForScene(const GlbScene& scene);

// "PathMap/M%05dY%04dS%06d.PTH" for a prop model number, heading and scale x 100.
std::string PthFileName(int propModel, int heading, int scale100);

}  // namespace kit
