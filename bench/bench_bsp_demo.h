// The demo building for the trace programs: written below the temporary folder and loaded, and
// the open points inside it that the trace benchmark traces between.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/random.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"

namespace benchbsp {

// The building's piece written to <temp>/<folder> and loaded; null when it did not load.
inline BSPMap* LoadDemoBuilding(const char* folder) {
    std::string dir = (std::filesystem::temp_directory_path() / folder).string();
    std::filesystem::create_directories(dir);
    std::string error;
    kit::WriteBspPiece(dir, kit::kDemoBuildingName, kit::BuildBsp(kit::DemoBuilding()),
                       kit::BuildTwd(kit::DemoTextures(), true), &error);
    char name[BSP_NAME_BYTES];
    std::snprintf(name, sizeof name, "%s/%s.bsp", dir.c_str(), kit::kDemoBuildingName);
    return BSP_LoadMap(name, 1, 0);
}

// 4,096 open points inside the building (local units), always the same ones.
inline std::vector<std::array<float, 3>> OpenPoints(const BSPMap* map) {
    std::vector<std::array<float, 3>> points;
    gRandSeed = 4242;
    while (map && points.size() < 4096) {
        float p[3] = {static_cast<float>(Rand_Below(1200)) - 600.0f, static_cast<float>(Rand_Below(240)),
                      static_cast<float>(Rand_Below(1300)) - 500.0f};
        if (BSP_PointInEmpty(map, p, 0, 0)) points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

}  // namespace benchbsp
