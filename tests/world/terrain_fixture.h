// Small terrain fixtures written with the data kit's terrain writer into the test's scratch
// folder and loaded as the current spoke's terrain.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/view.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace vxtest {

// Flat ground at height 0 of one quad texture: only the heads are written, every block is a hole.
inline kit::TerrainDescription FlatTerrain() {
    kit::TerrainDescription d;
    d.height = [](int, int) { return 0.0f; };
    d.textures = {kit::TerrainTexture(90, 120, 60, 4)};
    return d;
}

// Writes `d` as the terrain of the current spoke, with the sky files, and sets it up around
// `position`, its view made from the main view as the spoke loader makes it.
inline void LoadTerrain(const kit::TerrainDescription& d, const float* position) {
    std::string error;
    ASSERT_TRUE(kit::WriteTerrainFiles(".", gSpokeNumber, d, &error)) << error;
    ASSERT_TRUE(kit::WriteSkyFiles(".", &error)) << error;  // the terrain set-up loads the sky
    gSpokeHasTerrain = 1;
    TERRQUAD_INITTERRAIN(&gMainView, position);  // as the spoke loader: the terrain view starts as the main view
}

}  // namespace vxtest
