// Sphere tests against the view's six planes, and Sutherland-Hodgman clipping of flat
// camera-space polygons drawn as fans.
#include "render/frustum.h"

#include <cstring>

#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_poly.h"

namespace {

// Tests spheres and clips polygons in camera space, using the planes stored in the view. The three
// draw functions share DrawFan, which clips through Clip_Polygon, projects what is left and sends
// it out as triangles. Clip_Polygon runs ClipAgainst once for each plane not marked as inside.
// Inside picks the side from the plane's slope while the crossing point comes from its normal and
// offset, so these fields must describe the same plane.
constexpr int kPlanes = 6;
constexpr float kNearZ = 8.0f;  // camera depth in front of which the near plane keeps a point

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The comparisons are strict, so a point exactly on a plane counts as outside. With slope 1, a
// point at x = 5, z = 10 passes plane 3 because 5 < 10, while x = 10 at the same depth fails.
bool Inside(const ViewPlane& p, int plane, const ClipVertex& v) {
    const float k = p.slope;
    switch (plane) {
        case 0:
            return v.z > kNearZ;
        case 1:
            return false;
        case 2:
            return k * v.x + v.z > 0;
        case 3:
            return k * v.x < v.z;
        case 4:
            return k * v.y < v.z;
        default:
            return k * v.y + v.z > 0;
    }
}

int ClipAgainst(const ViewPlane& p, int plane, const ClipVertex* in, int count, ClipVertex* out) {
    int n = 0;
    // A concave input can gain more than one vertex per plane: the output is capped.
    for (int i = 0; i < count && n + 2 <= kClipMaxVertices; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        const bool aIn = Inside(p, plane, a);
        if (aIn) out[n++] = a;
        if (aIn == Inside(p, plane, b)) continue;
        const float da = a.x * p.normal[0] + a.y * p.normal[1] + a.z * p.normal[2];
        const float db = b.x * p.normal[0] + b.y * p.normal[1] + b.z * p.normal[2];
        // Fraction of the way from a to b at which the edge meets the plane: with da = 4, db = 12
        // and offset 8, t is 0.5. Equal distances would divide by zero, so they give 0 and the
        // crossing falls on a. Texture coordinates use the same t, which is right because this
        // happens before projection.
        const float t = db != da ? (p.offset - da) / (db - da) : 0.0f;
        out[n++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t,
                    a.v + (b.v - a.v) * t};
    }
    return n;
}

enum class FanKind { Textured, Lit, Flat };

void DrawFan(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside, FanKind kind,
             VideoTexture* texture, float r, float g, float b) {
    if (!gD3DActive) return;
    ClipVertex clipped[kClipMaxVertices];
    const int n = Clip_Polygon(vertices, count, view, inside, clipped);
    if (n < 3) return;
    float screen[kClipMaxVertices][3];
    float uv[kClipMaxVertices][2];
    // Turns texels into the texture's own coordinate range: u = 32 with uScale 1 and width 64
    // becomes 0.5. Without a texture the scale is 0, so flat fans need none.
    const float su = texture && texture->width > 0 ? texture->uScale / static_cast<float>(texture->width) : 0.0f;
    const float sv = texture && texture->height > 0 ? texture->vScale / static_cast<float>(texture->height) : 0.0f;
    for (int i = 0; i < n; ++i) {
        const float c[3] = {clipped[i].x, clipped[i].y, clipped[i].z};
        Card_ProjectVertex(view, c, &screen[i][0], &screen[i][1], &screen[i][2]);
        uv[i][0] = clipped[i].u * su;
        uv[i][1] = clipped[i].v * sv;
    }
    // Every triangle shares vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < n; ++i) {
        const float p[3][3] = {{screen[0][0], screen[0][1], screen[0][2]},
                               {screen[i][0], screen[i][1], screen[i][2]},
                               {screen[i + 1][0], screen[i + 1][1], screen[i + 1][2]}};
        const float t[3][2] = {{uv[0][0], uv[0][1]}, {uv[i][0], uv[i][1]}, {uv[i + 1][0], uv[i + 1][1]}};
        switch (kind) {
            case FanKind::Textured:
                Card_DrawClippedTriangle(p, t, texture);
                break;
            case FanKind::Lit:
                Card_DrawColouredTriangle(p, t, r, g, b);
                break;
            case FanKind::Flat:
                Card_DrawFlatTriangle(p, r, g, b);
                break;
        }
    }
}

}  // namespace

// A sphere is rejected once its centre lies more than the radius outside one plane. With offset 8,
// a distance of 5 and radius 2 give -1 and reject it, while radius 4 gives 1 and passes. A sphere
// near a corner of the view can pass all six tests and still be out of sight.
int SphereInFrustum(const float* centre, float radius, const CardView* view) {
    float c[3];
    Card_WorldToCamera(view, centre, c);
    for (int i = 0; i < kPlanes; ++i)
        if (Dot(c, view->planes[i].normal) - view->planes[i].offset + radius < 0) return 0;
    return 1;
}

int ObjectInFrustumRadius(const GOBJ* object, const CardView* view, float radius) {
    const float centre[3] = {object->base[0] + object->centreOffset[0], object->base[1] + object->centreOffset[1],
                             object->base[2] + object->centreOffset[2]};
    return SphereInFrustum(centre, radius, view);
}

int ObjectInFrustum(const GOBJ* object, const CardView* view) {
    return ObjectInFrustumRadius(object, view, object->boundRadius);
}

int Clip_Polygon(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside, ClipVertex* out) {
    if (count < 1 || count > kClipMaxInput) return 0;
    ClipVertex work[2][kClipMaxVertices];
    // The first pass reads the caller's vertices and later passes read the previous result.
    // Switching between the two work buffers keeps a pass from overwriting its own input.
    const ClipVertex* in = vertices;
    int n = count;
    int turn = 0;
    for (int plane = 0; plane < kPlanes && n > 0; ++plane) {
        if (inside & (1u << plane)) continue;
        n = ClipAgainst(view->planes[plane], plane, in, n, work[turn]);
        in = work[turn];
        turn ^= 1;
    }
    // When every plane is marked inside, this copies the caller's vertices unchanged, so `out`
    // must not overlap them.
    std::memcpy(out, in, sizeof(ClipVertex) * static_cast<size_t>(n));
    return n;
}

void ClipDrawPolygon(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside,
                     VideoTexture* texture) {
    DrawFan(vertices, count, view, inside, FanKind::Textured, texture, 0, 0, 0);
}

void ClipDrawPolygonLit(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside,
                        VideoTexture* texture, float red, float green, float blue) {
    DrawFan(vertices, count, view, inside, FanKind::Lit, texture, red, green, blue);
}

void ClipDrawPolygonFlat(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside, float red,
                         float green, float blue) {
    DrawFan(vertices, count, view, inside, FanKind::Flat, nullptr, red, green, blue);
}
