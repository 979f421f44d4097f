// Models for the collision and floor-grid tests: the demo tree's models and small props built
// with the kit's model writer, described in world units (y up).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/model_collision.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tests/render/model_fixture.h"
#include "tests/render/segment_probe.h"
#include "tools/kit/datakit.h"
#include "tools/kit/glb_writer.h"
#include "tools/kit/model_files.h"

namespace colltest {

inline void OpenModels() { modeltest::OpenDemoModels(); }

// A closed box mesh over world x [x0, x1], y [y0, y1], z [z0, z1], written in model space.
inline kit::GlbMesh BoxMesh(const std::string& name, float x0, float x1, float y0, float y1, float z0, float z1) {
    kit::GlbMesh m;
    m.name = name;
    // Model space: (x, -z, y).
    const float lo[3] = {x0, -z1, y0}, hi[3] = {x1, -z0, y1};
    for (int i = 0; i < 8; ++i) {
        m.positions.insert(m.positions.end(), {i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
        m.normals.insert(m.normals.end(), {0, 0, 1});
        m.uvs.insert(m.uvs.end(), {0, 0});
    }
    m.primitives = {{0, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}}};
    return m;
}

// A flat quad at world height y over x [x0, x1], z [z0, z1] (two triangles sharing the
// diagonal from (x0, z0) to (x1, z1)).
inline kit::GlbMesh FloorMesh(const std::string& name, float x0, float x1, float z0, float z1, float y) {
    kit::GlbMesh m;
    m.name = name;
    const float c[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (const auto& p : c) {
        m.positions.insert(m.positions.end(), {p[0], -p[1], y});
        m.normals.insert(m.normals.end(), {0, 0, 1});
        m.uvs.insert(m.uvs.end(), {0, 0});
    }
    m.primitives = {{0, {0, 1, 2, 0, 2, 3}}};
    return m;
}

// A scene of one model whose root node carries the first mesh and children the others.
inline kit::GlbScene PropScene(const std::string& name, const std::vector<kit::GlbMesh>& meshes) {
    kit::GlbScene s;
    s.meshes = meshes;
    s.materials.push_back({name + "_MAT", -1});
    for (size_t i = 0; i < meshes.size(); ++i) {
        kit::GlbNode n;
        n.name = i == 0 ? name : name + "_" + std::to_string(i);
        n.parent = i == 0 ? -1 : 0;
        n.mesh = static_cast<int>(i);
        s.nodes.push_back(n);
    }
    return s;
}

// Writes the scene as a model of kind `index` and loads an instance of it at the origin.
inline ZEMModel* LoadScene(int index, const std::string& name, const kit::GlbScene& scene, float scale = 1.0f) {
    std::string error;
    EXPECT_TRUE(kit::WriteFileBytes(".", "grn_model/" + name + ".gr2", kit::GlbBytes(scene), &error)) << error;
    ModelInfo_SetModel(index, (name + ".gr2").c_str(), scale);
    ZEMModel* m = LoadGrannyModel(index, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
    EXPECT_NE(m, nullptr);
    return m;
}

inline void Place(ZEMModel* m, float x, float y, float z, float heading = 0) {
    const float p[3] = {x, y, z}, a[3] = {0, heading, 0};
    SetZEMModelPlacement(m, p, a);
    ComputeZEMModelBounds(m, nullptr, nullptr);
}

}  // namespace colltest
