/*
 * Builds capped cylinders as plain triangle lists and draws the gizmo with them. Render goes
 * through the markers and, for each one, draws the standing body and the arrow shaft with additive
 * blending, then the marker's square with ordinary alpha blending, so an empty list draws nothing.
 * The display owns both meshes and makes them inside Render, which is why a release needs no
 * matching restore call. Without an engine context nothing is drawn.
 */
#include "engine/gx_gizmo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/dx_error_text.h"
#include "engine/dx_render_properties.h"
#include "engine/dx_shader_manager.h"
#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "engine/gx_camera_movement.h"
#include "platform/gfx/gfx.h"

using namespace plat;

// ---------------------------------------------------------------- render-target notify

CGxRenderTargetNotify::~CGxRenderTargetNotify() {
    if (!g_GeEngineContext) return;
    auto& list = g_GeEngineContext->renderTargetNotify;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- cylinder

CGxCylinderMesh* CGxCylinderMesh::Create(float radius1, float radius2, float length, uint32_t slices, uint32_t stacks,
                                         int32_t* result) {
    // The form !(x >= 0) also refuses NaN, which x < 0 would let through. Zero passes and gives a
    // pointed or flat shape.
    if (slices < 3 || stacks < 1 || !(radius1 >= 0) || !(radius2 >= 0) || !(length >= 0)) {
        if (result) *result = GFXERR_INVALIDCALL;
        return nullptr;
    }
    auto* mesh = new CGxCylinderMesh();
    CDxFVFArray& v = mesh->vertices;
    v.SetFormat(false, false, true, 0);
    v.primitiveType = kPrimTriangleList;
    const float pi = 3.14159265358979f;
    const float half = length * 0.5f;
    // Side normals lean by the radius change along the length.
    const float lean = length > 0 ? (radius1 - radius2) / length : 0;
    // Stack 0 lies at z = -half, the last one at +half. The modulo turns slice == slices into 0,
    // so the seam reuses the first angle exactly and closes without a gap. Radii 2 and 1 over
    // length 1 give lean 1, and the normal at angle 0 is (1, 0, 1) / sqrt(2).
    auto ring = [&](uint32_t stack, uint32_t slice, CGeVector3* p, CGeVector3* n) {
        const float f = static_cast<float>(stack) / static_cast<float>(stacks);
        const float radius = radius1 + (radius2 - radius1) * f;
        const float angle = 2 * pi * static_cast<float>(slice % slices) / static_cast<float>(slices);
        const float c = std::cos(angle), s = std::sin(angle);
        p->Set(radius * c, radius * s, -half + length * f);
        n->Set(c, s, lean);
        n->Normalize();
    };
    auto put = [&](const CGeVector3& p, const CGeVector3& n) {
        const uint32_t i = v.Resize(1, true);
        v.SetPosition(i, p);
        float* w = v.VertexWords(i) + v.normalOffset;
        w[0] = n.x;
        w[1] = n.y;
        w[2] = n.z;
    };
    for (uint32_t st = 0; st < stacks; ++st) {
        for (uint32_t sl = 0; sl < slices; ++sl) {
            CGeVector3 p[4], n[4];
            ring(st, sl, &p[0], &n[0]);
            ring(st, sl + 1, &p[1], &n[1]);
            ring(st + 1, sl, &p[2], &n[2]);
            ring(st + 1, sl + 1, &p[3], &n[3]);
            // Two triangles sharing the edge 1-2. No vertex is reused: 6 slices and 1 stack make
            // 36 side and 36 cap vertices, 24 triangles.
            for (int k : {0, 2, 1, 1, 2, 3}) put(p[k], n[k]);
        }
    }
    for (int cap = 0; cap < 2; ++cap) {
        const uint32_t stack = cap ? stacks : 0;
        const CGeVector3 normal{0, 0, cap ? 1.0f : -1.0f};
        const CGeVector3 centre{0, 0, cap ? half : -half};
        for (uint32_t sl = 0; sl < slices; ++sl) {
            CGeVector3 a, b, unused;
            ring(stack, sl, &a, &unused);
            ring(stack, sl + 1, &b, &unused);
            put(centre, normal);
            // The rim points swap between the caps so that both wind like the sides when seen from
            // outside.
            put(cap ? a : b, normal);
            put(cap ? b : a, normal);
        }
    }
    if (result) *result = GFX_OK;
    return mesh;
}

void CGxCylinderMesh::DrawSubset(uint32_t subset) {
    if (subset != 0 || !g_GeEngineContext) return;
    vertices.Draw(g_GeEngineContext->device);
}

// ---------------------------------------------------------------- gizmo

namespace {

CGxCylinderMesh* MakeCylinder(float r1, float r2, float length) {
    int32_t result = 0;
    CGxCylinderMesh* mesh = CGxCylinderMesh::Create(r1, r2, length, kGizmoSlices, 1, &result);
    if (!mesh) std::fprintf(stderr, "%s\n", DxErrorText(result));
    return mesh;
}

}  // namespace

CGxGizmoHUDDisplay::~CGxGizmoHUDDisplay() { CGxGizmoHUDDisplay::ReleaseDeviceObjects(); }

void CGxGizmoHUDDisplay::ReleaseDeviceObjects() {
    delete shaftMesh;
    shaftMesh = nullptr;
    delete bodyMesh;
    bodyMesh = nullptr;
}

void CGxGizmoHUDDisplay::Render() {
    CGeEngineContext* context = g_GeEngineContext;
    if (!context) return;
    CDxRenderStateManager& states = context->renderStates;
    states.SetState(RS_CULLMODE, CULL_NONE, false);
    states.SetState(RS_ALPHABLENDENABLE, 1, false);
    states.SetState(RS_SRCBLEND, BLEND_SRCALPHA, false);
    context->textureStages.SelectDiffuse(0);
    ShaderManager_Select(0, 0, nullptr);
    if (g_GeTextureLibrary) g_GeTextureLibrary->UnbindTextures();

    const CGMatrix identity;
    CDxFVFArray quad;
    // Kept across the loop: a marker without a usable bone takes the width of the marker before
    // it, or this start value.
    float width = kGizmoFirstMarkerWidth;
    for (const GizmoMarker& marker : markers) {
        // Length and thickness can change between calls, so the shaft is rebuilt each pass; the
        // body's sizes are constants and its mesh is kept.
        delete shaftMesh;
        shaftMesh = nullptr;
        if (!bodyMesh) bodyMesh = MakeCylinder(kGizmoBodyRadius, kGizmoBodyRadius, kGizmoBodyLength);
        const float shaftRadius = kGizmoShaftRadiusScale * shaftThickness;
        shaftMesh = MakeCylinder(shaftRadius, shaftRadius, shaftLength);

        states.SetState(RS_LIGHTING, 1, false);
        states.SetState(RS_ZENABLE, 1, false);
        states.SetState(RS_DESTBLEND, BLEND_ONE, false);
        if (bodyMesh) {
            CCameraMovement* camera = CCameraMovement::Instance();
            CGMatrix body;
            CGeVector3 feet = camera->Position();
            // The camera's position is its eye, so eyeHeight comes off along y. The quarter turn
            // is there because the mesh is built along z.
            feet.y -= camera->eyeHeight;
            body.SetRow(3, feet);
            body.RotateX(1.5707964f);
            context->SetWorldMatrix(body);
            bodyMesh->DrawSubset(0);
        }
        if (shaftMesh) {
            const float h = shaftLength * 0.5f;
            // The mesh is centred on its origin, so half the length is added to make it start at
            // position: length 4 along (1, 0, 0) moves the centre by 2 in x. Using the reversed
            // direction as z row changes nothing visible, since both ends have the same radius.
            const CGeVector3 c{position.x + h * direction.x, position.y + h * direction.y,
                               position.z + h * direction.z};
            const CGeVector3 back{-direction.x, -direction.y, -direction.z};
            CGeVector3 a, b;
            GxPerpendicularAxes(back, &a, &b);
            CGMatrix shaft;
            shaft.SetRow(0, a);
            shaft.SetRow(1, b);
            shaft.SetRow(2, back);
            shaft.SetRow(3, c);
            context->SetWorldMatrix(shaft);
            shaftMesh->DrawSubset(0);
        }
        // The square is built from the marker's own centre and normal, so the shaft's matrix must
        // not stay in force.
        context->SetWorldMatrix(identity);

        CGxGNode* node = marker.node;
        if (node && marker.boneIndex >= 0 && static_cast<size_t>(marker.boneIndex) < node->boneThickness.size()) {
            if (node->flags & 1u) {
                node->UpdateWorld();
                node->flags &= ~1u;
            }
            // The first row's length is the node's scale along x: scale 2 and thickness 0.5 give a
            // width of 0.1.
            const float scale = std::sqrt(node->world.Row(0).LengthSquared());
            width = scale * node->boneThickness[static_cast<size_t>(marker.boneIndex)] * 0.1f;
        }
        // Replaces the additive blend: alpha 180 of 255 lets about 29% of the background through.
        // Blending and lighting carry over to the next marker, whose cylinders therefore set them
        // again.
        states.SetState(RS_DESTBLEND, BLEND_INVSRCALPHA, false);
        states.SetState(kDxRsDepthBias, 1, false);
        states.SetState(RS_LIGHTING, 0, false);
        const uint8_t colour[4] = {255, static_cast<uint8_t>(marker.boneIndex >= 0 ? 0 : 255), 0, kGizmoMarkerAlpha};
        const CGeVector3 centre{marker.centre[0], marker.centre[1], marker.centre[2]};
        const CGeVector3 normal{marker.normal[0], marker.normal[1], marker.normal[2]};
        quad.BuildQuad(colour, centre, normal, width, width, 0);
        quad.Draw(context->device);
    }
}

CGxGizmoHUDDisplay& GxGizmo_Global() {
    static CGxGizmoHUDDisplay* gizmo = new CGxGizmoHUDDisplay();  // never destroyed
    return *gizmo;
}
