/*
 * Checks the gizmo display through the draws it leaves on a recording device: a body, a shaft
 * along a direction, and a coloured square for each marker. The vertices of the last user-pointer
 * draw are read back to check colour and size, and the render states and world matrix are checked
 * after drawing. Render makes the meshes on demand, so they may be released between two frames.
 * The camera and the engine context are shared objects, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dx_shader_manager.h"
#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "engine/gx_camera_movement.h"
#include "engine/gx_gizmo.h"
#include "platform/gfx/gfx.h"
#include "tests/engine/recording_device.h"

using namespace plat;

namespace {

// Position and colour of vertex i of the last user-pointer draw (position + diffuse layout).
struct QuadVertex {
    // The recorded bytes are copied straight over this struct, so its fields must keep the order
    // and the 16-byte size of the drawn vertex.
    float x, y, z;
    uint32_t colour;
};
std::vector<QuadVertex> LastQuad() {
    // Only the last such draw is available, so with several markers this gives the square of the
    // last one.
    const std::vector<uint8_t>& bytes = Gfx_RecordedVertices();
    std::vector<QuadVertex> out(bytes.size() / sizeof(QuadVertex));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(QuadVertex));
    return out;
}

using GizmoTest = EngineContextTest;

}  // namespace

TEST(GxCylinderMesh, SixSidedCylinderGeometry) {
    // Starts nonzero, so the 0 checked below proves that Create wrote the result.
    int32_t result = 1;
    CGxCylinderMesh* mesh = CGxCylinderMesh::Create(0.25f, 0.25f, 1.7f, 6, 1, &result);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mesh->TriangleCount(), 6u * 2 + 6u * 2);  // two per side, six per cap
    for (uint32_t v = 0; v < mesh->vertices.VertexCount(); ++v) {
        const float* w = mesh->vertices.VertexWords(v);
        const float r = std::sqrt(w[0] * w[0] + w[1] * w[1]);
        EXPECT_TRUE(std::fabs(r - 0.25f) < 1e-5f || r < 1e-6f) << v;  // on the rim or a cap centre
        // The cylinder lies along z and is centred on the origin, so its ends are at half of 1.7
        // on either side.
        EXPECT_NEAR(std::fabs(w[2]), 0.85f, 1e-5f) << v;
    }
    delete mesh;
    // Two sides do not enclose a volume, so this is refused: no mesh is returned and the error
    // goes through the result pointer.
    EXPECT_EQ(CGxCylinderMesh::Create(1, 1, 1, 2, 1, &result), nullptr);
    EXPECT_EQ(result, GFXERR_INVALIDCALL);
}

TEST_F(GizmoTest, NoMarkersDrawNothing) {
    CGxGizmoHUDDisplay gizmo;
    gizmo.shaftLength = 2;
    gizmo.shaftThickness = 1;
    gizmo.Render();
    // Without markers Render still sets its render states, but it draws nothing and makes no mesh.
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(gizmo.bodyMesh, nullptr);
    EXPECT_EQ(device->rs[RS_CULLMODE], CULL_NONE);
    EXPECT_EQ(device->rs[RS_ALPHABLENDENABLE], 1u);
}

TEST_F(GizmoTest, MarkersDrawBodyShaftAndColouredSquares) {
    CGxGizmoHUDDisplay gizmo;
    gizmo.direction.Set(0, 0, 1);
    gizmo.shaftLength = 4;
    gizmo.shaftThickness = 1;
    GizmoMarker free;
    free.centre[0] = 1;
    gizmo.markers.push_back(free);
    gizmo.Render();
    EXPECT_EQ(device.Draws().size(), 3u);  // body, shaft, square
    std::vector<QuadVertex> quad = LastQuad();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].colour, 0xB4FFFF00u);  // yellow, alpha 180
    float span = 0;
    // The largest distance in x from the marker's centre at 1 is half the square's width.
    for (const QuadVertex& v : quad) span = std::max(span, std::fabs(v.x - 1));
    EXPECT_NEAR(span, 0.05f, 1e-5f);  // width 0.1 for a first marker without node
    EXPECT_EQ(device->rs[RS_DESTBLEND], BLEND_INVSRCALPHA);
    EXPECT_EQ(device->rs[RS_LIGHTING], 0u);
    // The shaft's world matrix was put back to the identity after the meshes.
    EXPECT_EQ(device->transforms[TS_WORLD].m[3][2], 0.0f);

    // A marker on a bone: red, sized by the node's scale and the bone's thickness.
    CGxGNode node;
    node.local.m[0][0] = 2;  // scale 2 along x
    node.flags = 1;
    node.boneThickness = {3.0f, 5.0f};
    GizmoMarker bone;
    // Index 1 selects the second thickness, 5. With scale 2 the width is 2 x 5 x 0.1 = 1, so the
    // square reaches 0.5 to either side.
    bone.boneIndex = 1;
    bone.node = &node;
    gizmo.markers = {bone};
    gizmo.Render();
    quad = LastQuad();
    EXPECT_EQ(quad[0].colour, 0xB4FF0000u);
    // Render clears bit 0, so it is set again here for the check below to mean something.
    node.flags = 1;
    GizmoMarker after;  // no node: keeps the width before it
    // The order matters: the second marker has no node and takes over the bone marker's width,
    // though not its red.
    gizmo.markers = {bone, after};
    // Drops the draws recorded so far, so the count covers this render alone. Two markers give six
    // draws because body and shaft are drawn for each marker and not once per frame.
    Gfx_ClearRecordedCalls();
    gizmo.Render();
    EXPECT_EQ(device.Draws().size(), 6u);
    EXPECT_EQ(node.flags & 1u, 0u);
    quad = LastQuad();
    span = 0;
    for (const QuadVertex& v : quad) span = std::max(span, std::fabs(v.x));
    EXPECT_NEAR(span, 2 * 5.0f * 0.1f / 2, 1e-4f);
    EXPECT_EQ(quad[0].colour, 0xB4FFFF00u);  // the last one is yellow again
}

TEST_F(GizmoTest, BodyStandsAtTheCameraFeet) {
    CGxGizmoHUDDisplay gizmo;
    gizmo.markers.push_back(GizmoMarker());
    CCameraMovement* camera = CCameraMovement::Instance();
    const CGeVector3 saved = camera->Position();
    camera->frame.SetRow(3, CGeVector3{100, kCameraEyeHeight + 10, 50});
    gizmo.Render();
    // The camera is shared with other tests, so its position is restored before the first
    // assertion that could leave this one early.
    camera->frame.SetRow(3, saved);
    ASSERT_NE(gizmo.bodyMesh, nullptr);
    EXPECT_EQ(gizmo.bodyMesh->TriangleCount(), 24u);
    EXPECT_EQ(g_GeEngineContext->world.m[3][0], 0.0f);  // identity again at the end
}

TEST_F(GizmoTest, ReleasingTwiceIsHarmlessAndMeshesComeBack) {
    CGxGizmoHUDDisplay gizmo;
    gizmo.shaftLength = 1;
    gizmo.shaftThickness = 1;
    gizmo.markers.push_back(GizmoMarker());
    gizmo.Render();
    EXPECT_NE(gizmo.bodyMesh, nullptr);
    EXPECT_NE(gizmo.shaftMesh, nullptr);
    gizmo.ReleaseDeviceObjects();
    gizmo.ReleaseDeviceObjects();
    EXPECT_EQ(gizmo.bodyMesh, nullptr);
    EXPECT_EQ(gizmo.shaftMesh, nullptr);
    gizmo.Render();
    EXPECT_NE(gizmo.bodyMesh, nullptr);
}

TEST_F(GizmoTest, NotifyObjectsLeaveTheContextList) {
    auto* first = new CGxGizmoHUDDisplay();
    CGxGizmoHUDDisplay second;
    // Deleting the object takes out its first entry in the list, and the remaining entries keep
    // their order.
    g_GeEngineContext->renderTargetNotify = {first, &second, first};
    delete first;
    EXPECT_EQ(g_GeEngineContext->renderTargetNotify,
              (std::vector<CGxRenderTargetNotify*>{&second, static_cast<CGxRenderTargetNotify*>(first)}));
    // The list belongs to the shared context, so no entry may outlive this test.
    g_GeEngineContext->renderTargetNotify.clear();
    EXPECT_EQ(&GxGizmo_Global(), &GxGizmo_Global());
    EXPECT_TRUE(GxGizmo_Global().markers.empty());
}
