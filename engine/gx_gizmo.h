// Objects drawn after the scene (render-target notify), and the gizmo display: an arrow
// shaft along a chosen axis, a standing body cylinder at the free camera's feet and one
// translucent square marker per registered point (points on bones are red, free points
// yellow). A host adds the display to the engine context's notify list and calls Render
// after the scene; ReleaseDeviceObjects before a device reset. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dx_fvf_array.h"
#include "engine/ge_math.h"

class CGxRenderTargetNotify {
public:
    uint32_t word = 0;

    CGxRenderTargetNotify() = default;
    CGxRenderTargetNotify(const CGxRenderTargetNotify&) = delete;
    CGxRenderTargetNotify& operator=(const CGxRenderTargetNotify&) = delete;
    // Leaves the engine context's notify list (the first entry naming it).
    virtual ~CGxRenderTargetNotify();
    virtual void Render() = 0;
    virtual void ReleaseDeviceObjects() = 0;
};

// A cylinder along z centred on the origin, as a triangle list with normals: `slices`
// sides, `stacks` rings, closed by two caps. Drawn through the engine context's device.
class CGxCylinderMesh {
public:
    CDxFVFArray vertices;

    // Null (and the reason in *result) for fewer than 3 slices, no stack or a bad size.
    static CGxCylinderMesh* Create(float radius1, float radius2, float length, uint32_t slices, uint32_t stacks,
                                   int32_t* result);
    void DrawSubset(uint32_t subset);
    uint32_t TriangleCount() const { return vertices.VertexCount() / 3; }
};

struct GizmoMarker {
    float centre[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    int32_t boneIndex = -1;    // negative: a point without bone
    CGxGNode* node = nullptr;  // the node whose bone it is, or null
};

constexpr float kGizmoBodyRadius = 0.25f;
constexpr float kGizmoBodyLength = 1.7f;
constexpr uint32_t kGizmoSlices = 6;
constexpr float kGizmoShaftRadiusScale = 0.2f;  // of the shaft thickness
constexpr float kGizmoFirstMarkerWidth = 0.1f;
constexpr uint8_t kGizmoMarkerAlpha = 180;

class CGxGizmoHUDDisplay : public CGxRenderTargetNotify {
public:
    CGeVector3 position, direction;  // start and direction of the arrow shaft
    float shaftLength = 0;
    float shaftThickness = 0;
    std::vector<GizmoMarker> markers;
    CGxCylinderMesh* shaftMesh = nullptr;
    CGxCylinderMesh* bodyMesh = nullptr;

    ~CGxGizmoHUDDisplay() override;
    void Render() override;
    void ReleaseDeviceObjects() override;
};

// The one gizmo display; lives until the process ends.
CGxGizmoHUDDisplay& GxGizmo_Global();
