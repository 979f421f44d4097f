// Shadow casters and their volumes: the per-model light point, the caster queue, the
// extruded volumes counted into the stencil (depth-pass or depth-fail, two-sided stencil or
// two one-sided draws) and the darkening pass with its creature rectangles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/screen.h"
#include "render/shadow_local.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "shell/config.h"
#include "shell/frame_clock.h"

using namespace plat;

// A caster whose world origin is this far from the camera or farther is not queued.
float gShadowRange = 102400.0f;
// Alpha of a full shadow on a 0 to 255 scale: 112 / 255 is about 0.44, so the black overlay takes
// about 44% of a shadowed pixel's colour.
float gShadowDarkness = 112.0f;
float gShadowLightDistance = 24576.0f;
// Radians from the vertical, since the sine gives the sideways part. 0.6283185 is 36 degrees, so a
// distance of 24576 puts the light point about 14445 to the side and 19882 up, before
// kLightPointLift is added.
float gShadowLightElevation = 0.6283185f;

namespace {

constexpr float kLightPointLift = 2048.0f;   // added to the light point's height
constexpr float kLightPointJump = 10240.0f;  // farther targets are taken at once
constexpr float kLightPointRate = 10.0f;     // share of the way a second
constexpr float kAngleStraight = 0.005f;     // |dx| at or below this points along z
constexpr float kPlaneParallel = 0.00001f;   // planes this parallel to a ray do not cut it
constexpr float kRectSoftEdge = 32.0f;       // pixels of soft edge around a rectangle
// 90 degrees, the angle of a light straight along z.
constexpr float kHalfTurn = 1.57079632679f;  // radians
constexpr int kGridVertices = kShadowGridLines * kShadowGridLines;

// The matrices, light and planes are copies taken at queueing, but `mesh` and `vertices` are
// borrowed: both must stay valid and unchanged until the volume is drawn or the queue is cleared.
struct ShadowCaster {
    Matrix4 world, view, projection;
    float length;
    float light[3];
    const ZEMShadowRec* mesh;
    const void* vertices;
    float planes[kModelShadowPlanes][4];
    int32_t planeCount;
    ShadowCaster* next;
};

// Factors scale gShadowDarkness: 0 is no darkening, 1 is full. Going down, the factor runs from
// topFactor at `top` to splitFactor at `split` and on to 1 at `bottom`.
struct ShadowRect {
    float left, right, top, split, bottom, topFactor, splitFactor;
};

// Fixed pool. After Shadow_Init each entry is linked through `next` into either s_free or s_queue,
// so queueing a caster allocates nothing.
ShadowCaster s_casters[kShadowCasters];
ShadowCaster* s_free = nullptr;
ShadowCaster* s_queue = nullptr;  // most recently queued first
ShadowRect s_rects[kShadowRects];
int s_rectCount = 0;

bool ShadowsOn() { return gShadowSwitch != 0.0f; }

// Row vector times matrix, translation included. The result is built in `r` first, so `out` may be
// the same array as `p`.
void PointTimes(const float* p, const Matrix4& m, float* out) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
    std::memcpy(out, r, sizeof r);
}

// Leaves out the translation row, because a direction has no position.
void DirectionTimes(const float* p, const Matrix4& m, float* out) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k];
    std::memcpy(out, r, sizeof r);
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }
// A zero vector is left as it is, so a triangle without area gets a zero normal rather than a
// division by zero.
void Normalise(float* a) {
    const float l = Length(a);
    if (l > 0)
        for (int k = 0; k < 3; ++k) a[k] /= l;
}

// Inverse of an affine row-vector matrix (rotation, scale, translation).
Matrix4 InverseAffine(const Matrix4& m) {
    const float(*a)[4] = m.m;
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Matrix4 r;
    // A matrix that flattens space has no inverse; the result is then a default Matrix4.
    if (det == 0) return r;
    const float s = 1.0f / det;
    // Each entry is a cofactor of the transposed 3 x 3 part divided by the determinant.
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * s;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * s;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * s;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * s;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * s;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * s;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * s;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * s;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * s;
    // The inverse must undo the translation after the rotation, so the old translation goes
    // through the inverted 3 x 3 part and is negated.
    for (int k = 0; k < 3; ++k) r.m[3][k] = -(a[3][0] * r.m[0][k] + a[3][1] * r.m[1][k] + a[3][2] * r.m[2][k]);
    return r;
}

void Stencil(RenderState s, uint32_t v) { Card_Device()->SetRenderState(s, v); }

// ---- One caster's volume -------------------------------------------------------------------

// The stencil operations of one draw: on depth-fail and on pass, for front and back faces.
struct StencilOps {
    uint32_t frontFail, frontPass, backFail, backPass;
};

// `start` counts indices but `count` counts triangles. With two-sided stencil one draw applies
// both sets of operations, which needs the culling turned off by Shadow_DrawVolumes; otherwise the
// range is drawn twice with opposite culling.
void DrawVolumeRange(GfxDevice* d, bool twoSided, const StencilOps& ops, uint32_t vertexCount, uint32_t start,
                     uint32_t count) {
    if (count == 0) return;
    if (twoSided) {
        Stencil(RS_STENCILZFAIL, ops.frontFail);
        Stencil(RS_STENCILPASS, ops.frontPass);
        Stencil(RS_CCW_STENCILZFAIL, ops.backFail);
        Stencil(RS_CCW_STENCILPASS, ops.backPass);
        d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, vertexCount, start, count);
        return;
    }
    // Front faces (clockwise on screen) with the front operations, then the back faces.
    Stencil(RS_CULLMODE, CULL_CCW);
    Stencil(RS_STENCILZFAIL, ops.frontFail);
    Stencil(RS_STENCILPASS, ops.frontPass);
    d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, vertexCount, start, count);
    Stencil(RS_CULLMODE, CULL_CW);
    Stencil(RS_STENCILZFAIL, ops.backFail);
    Stencil(RS_STENCILPASS, ops.backPass);
    d->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, vertexCount, start, count);
}

// Builds and draws one closed volume in model space: the vertices and their extruded copies, a
// near cap of lit triangles, a far cap of unlit ones and side quads along the silhouette. The
// world, view and projection transforms must already be set from `c`.
void DrawCasterVolume(GfxDevice* d, const ShadowCaster& c, bool twoSided) {
    const ZEMShadowRec& s = *c.mesh;
    const int n = s.vertexCount;
    GfxBuffer* vb = Shadow_VertexBuffer();
    GfxBuffer* ib = Shadow_IndexBuffer();
    // Worst case: every triangle lands in one of the caps and every edge becomes a side quad of 6
    // indices.
    const int indexRoom = s.indexCount + 6 * s.edgeCount;
    // Each vertex is stored twice at 12 bytes, so 100 vertices need 2400 bytes. A mesh that does
    // not fit casts no shadow.
    if (!vb || !ib || n <= 0 || 24 * n > Shadow_VertexCapacity() || indexRoom > Shadow_IndexCapacity()) return;

    const float length = std::max(c.length, kShadowMinExtrusion);
    const Matrix4 inv = InverseAffine(c.world);
    float light[3];
    // Moving the light and planes into model space once spares transforming every vertex.
    PointTimes(c.light, inv, light);
    float q[kModelShadowPlanes][3], pn[kModelShadowPlanes][3];
    const int planes = std::clamp(c.planeCount, 0, kModelShadowPlanes);
    for (int i = 0; i < planes; ++i) {
        // The fourth plane value is the distance along the normal, so normal times distance is a
        // point on the plane.
        const float point[3] = {c.planes[i][0] * c.planes[i][3], c.planes[i][1] * c.planes[i][3],
                                c.planes[i][2] * c.planes[i][3]};
        PointTimes(point, inv, q[i]);
        DirectionTimes(c.planes[i], inv, pn[i]);
        Normalise(pn[i]);
    }

    void* vdata = nullptr;
    if (vb->Lock(0, static_cast<uint32_t>(24 * n), &vdata, LOCK_DISCARD) != GFX_OK) return;
    auto* out = static_cast<float*>(vdata);
    float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
    auto grow = [&](const float* p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    };
    const auto* bytes = static_cast<const uint8_t*>(c.vertices);
    // Deformed meshes are read from full model vertices, whose first 12 bytes are taken as the
    // position; the others are packed positions.
    const size_t stride = s.deformed ? sizeof(PNT332Vertex) : 12;
    for (int v = 0; v < n; ++v) {
        const size_t source = s.remap ? s.remap[v] : static_cast<size_t>(v);
        float p[3];
        std::memcpy(p, bytes + source * stride, sizeof p);
        float dir[3] = {p[0] - light[0], p[1] - light[1], p[2] - light[2]};
        // `length` is measured from the light, not from the vertex: with a length of 1000, a
        // vertex 300 away is pushed 700 farther. A vertex beyond the length gets a negative reach
        // and stays put.
        float reach = length - Length(dir);
        Normalise(dir);
        for (int i = 0; i < planes; ++i) {
            const float nd = Dot(pn[i], dir);
            // A ray almost parallel to the plane would make the division below blow up.
            if (nd > -kPlaneParallel && nd < kPlaneParallel) continue;
            const float toPlane[3] = {q[i][0] - p[0], q[i][1] - p[1], q[i][2] - p[2]};
            const float nq = Dot(pn[i], toPlane);
            // Positive means the vertex is already behind the plane, so it is not extruded at all.
            if (nq > 0) {
                reach = 0;
                continue;
            }
            const float t = nq / nd;
            // Only a hit ahead of the vertex and nearer than the present reach shortens it. With
            // normal (0,1,0), a vertex 10 above the plane and a direction y of -0.5, nq is -10, nd
            // is -0.5 and t is 20.
            if (t >= 0 && t <= reach) reach = t;
        }
        float* a = out + static_cast<size_t>(v) * 3;
        float* e = out + static_cast<size_t>(n + v) * 3;
        std::memcpy(a, p, sizeof p);
        // The extruded copy of vertex v sits at n + v, which is why adding n to an index below
        // moves it to the far end.
        for (int k = 0; k < 3; ++k) e[k] = reach > 0 ? p[k] + dir[k] * reach : p[k];
        grow(a);
        grow(e);
    }
    // Facing of every triangle, from the unextruded positions.
    const int triangles = s.indexCount / 3;
    static std::vector<uint8_t> unlit;  // grows to the largest mesh, kept between casters
    if (unlit.size() < static_cast<size_t>(triangles)) unlit.resize(static_cast<size_t>(triangles));
    for (int t = 0; t < triangles; ++t) {
        const float* c0 = out + static_cast<size_t>(s.indices[t * 3]) * 3;
        const float* c1 = out + static_cast<size_t>(s.indices[t * 3 + 1]) * 3;
        const float* c2 = out + static_cast<size_t>(s.indices[t * 3 + 2]) * 3;
        const float e1[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
        const float e2[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
        float normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        Normalise(normal);
        float toward[3] = {c0[0] - light[0], c0[1] - light[1], c0[2] - light[2]};
        Normalise(toward);
        // Set when the normal points away from the light. A triangle without area gives 0 and
        // counts as lit.
        unlit[static_cast<size_t>(t)] = Dot(normal, toward) > 0;
    }
    // The facing loop reads the positions back through `out`, so the unlock has to come after it.
    vb->Unlock();

    float camera[3];
    PointTimes(gMainView.position, inv, camera);
    // The box holds both the original and the extruded vertices. A camera inside it may be inside
    // the volume, where the near plane can cut off front faces and spoil a depth-pass count, so
    // depth-fail is used there.
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && camera[k] >= lo[k] && camera[k] <= hi[k];
    const bool depthFail = inside;

    void* idata = nullptr;
    if (ib->Lock(0, static_cast<uint32_t>(indexRoom * 2), &idata, LOCK_DISCARD) != GFX_OK) return;
    auto* idx = static_cast<uint16_t*>(idata);
    // Lit triangles fill the cap area from the start and unlit ones from its end, meeting in the
    // middle: with 30 indices and 6 lit triangles of 10, both `front` and `back` finish at 18.
    int front = 0, back = s.indexCount;
    for (int t = 0; t < triangles; ++t) {
        const uint16_t* tri = s.indices + t * 3;
        if (!unlit[static_cast<size_t>(t)]) {
            for (int k = 0; k < 3; ++k) idx[front++] = tri[k];
        } else {
            back -= 3;
            for (int k = 0; k < 3; ++k) idx[back + k] = static_cast<uint16_t>(tri[k] + n);
        }
    }
    // Sides follow straight after the far cap, so the two can go out in one draw.
    int sides = s.indexCount;
    for (int e = 0; e < s.edgeCount; ++e) {
        const ShadowEdge& edge = s.edges[e];
        // An edge with no second triangle, or with a triangle number past the mesh, gets no side.
        if (edge.triangle[1] < 0 || edge.triangle[0] >= triangles || edge.triangle[1] >= triangles) continue;
        const bool firstUnlit = unlit[static_cast<size_t>(edge.triangle[0])] != 0;
        // Only an edge between a lit and an unlit triangle lies on the silhouette.
        if (firstUnlit == (unlit[static_cast<size_t>(edge.triangle[1])] != 0)) continue;
        const uint16_t j = static_cast<uint16_t>(edge.vertex[0]), k = static_cast<uint16_t>(edge.vertex[1]);
        const uint16_t J = static_cast<uint16_t>(j + n), K = static_cast<uint16_t>(k + n);
        // The two rows wind in opposite directions, so the side faces outward whichever of the
        // edge's triangles is the unlit one.
        const uint16_t quad[2][6] = {{k, j, J, k, J, K}, {j, k, J, J, k, K}};
        std::memcpy(idx + sides, quad[firstUnlit ? 1 : 0], sizeof quad[0]);
        sides += 6;
    }
    ib->Unlock();

    d->SetStreamSource(0, vb, 0, 12);
    d->SetIndices(ib);
    const uint32_t vertexCount = static_cast<uint32_t>(2 * n);
    // The far cap is included for depth-fail, which needs a closed volume, and when there are
    // planes that may have shortened the ends. Otherwise the sides are enough.
    const int start = (depthFail || planes > 0) ? back : s.indexCount;
    const uint32_t count = static_cast<uint32_t>((sides - start) / 3);
    if (!depthFail) {
        // Depth-pass: visible front faces add 1 and visible back faces take 1 away, leaving a
        // count above 0 where the scene lies inside the volume.
        DrawVolumeRange(d, twoSided, {STENCILOP_KEEP, STENCILOP_INCR, STENCILOP_KEEP, STENCILOP_DECR}, vertexCount,
                        static_cast<uint32_t>(start), count);
        return;
    }
    // Depth-fail counts the hidden faces instead, with the signs swapped so that the count inside
    // the volume is again positive.
    const StencilOps failOps{STENCILOP_DECR, STENCILOP_KEEP, STENCILOP_INCR, STENCILOP_KEEP};
    DrawVolumeRange(d, twoSided, failOps, vertexCount, static_cast<uint32_t>(start), count);
    // The front cap takes the depth-fail operations everywhere.
    Stencil(RS_ZFUNC, CMP_NEVER);
    // Lit triangles lie on the caster's own surface, where a depth comparison would be a near tie.
    // With CMP_NEVER each pixel takes the fail operation.
    DrawVolumeRange(d, twoSided, failOps, vertexCount, 0, static_cast<uint32_t>(front / 3));
    // The next caster's draws rely on the comparison set in Shadow_DrawVolumes.
    Stencil(RS_ZFUNC, CMP_GREATER);
}

// ---- Darkening -----------------------------------------------------------------------------

// The darkening factor of one rectangle at (x, y), or a negative value when it does not
// touch the point.
float RectFactor(const ShadowRect& r, float x, float y) {
    // The soft edge widens the rectangle to the left, right and top only; at the bottom the factor
    // has already reached 1.
    if (!(r.left - kRectSoftEdge < x && x < r.right + kRectSoftEdge && r.top - kRectSoftEdge < y && y < r.bottom))
        return -1;
    const float outside = x < r.left ? r.left - x : (x > r.right ? x - r.right : 0.0f);
    if (y > r.top) {
        float f;
        // With top 100, split 150, bottom 200 and factors 0.2 and 0.6, y = 125 gives 0.4 and y =
        // 175 gives 0.8.
        if (y <= r.split)
            f = r.split > r.top ? r.topFactor + (r.splitFactor - r.topFactor) * (y - r.top) / (r.split - r.top)
                                : r.splitFactor;
        else
            f = r.bottom > r.split ? r.splitFactor + (1.0f - r.splitFactor) * (y - r.split) / (r.bottom - r.split)
                                   : 1.0f;
        // Fades to full darkness across the soft edge: a factor of 0.4 taken 16 pixels outside
        // becomes 0.4 + 16 * 0.6 / 32 = 0.7.
        return f + outside * (1.0f - f) / kRectSoftEdge;
    }
    // Above the top the fade uses the height above it or, at a corner, the smaller of the two
    // distances. A topFactor of 0.2 becomes 0.6 at 16 pixels up.
    const float c = std::min(r.top - y, outside > 0 ? outside : r.top - y);
    return r.topFactor + c * (1.0f - r.topFactor) / kRectSoftEdge;
}

// Sorted whole-pixel lines inside 0..limit, each once.
int GridLines(std::vector<float> lines, float limit, float* out) {
    // Truncating comes before the range test, so -0.4 becomes 0 and merges with the screen's edge
    // line.
    for (float& l : lines) l = std::trunc(l);
    std::sort(lines.begin(), lines.end());
    int n = 0;
    for (float l : lines) {
        if (l < 0 || l > limit) continue;
        // Sorting has put equal lines side by side, so comparing with the last one kept is enough.
        // A repeated line would make a band of no width.
        if (n > 0 && out[n - 1] == l) continue;
        out[n++] = l;
    }
    return n;
}

void DrawQuadDarkening(GfxDevice* d) {
    const float w = static_cast<float>(gScreenWidth), h = static_cast<float>(gScreenHeight);
    // Black with the darkness in the top byte: 112 gives 0x70000000.
    const uint32_t colour = static_cast<uint32_t>(std::clamp(static_cast<int>(gShadowDarkness), 0, 255)) << 24;
    const CardVertex quad[4] = {{0, 0, 1, 1, colour, 0, 0, 0},
                                {w, 0, 1, 1, colour, 0, 0, 0},
                                {0, h, 1, 1, colour, 0, 0, 0},
                                {w, h, 1, 1, colour, 0, 0, 0}};
    d->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(CardVertex));
}

// Covers the screen with a mesh whose lines run along the rectangles' edges. Alpha is worked out
// at the crossings only and interpolated between them.
void DrawGridDarkening(GfxDevice* d) {
    float xs[kShadowGridLines], ys[kShadowGridLines];
    int nx = 0, ny = 0;
    ShadowGrid_Lines(gScreenWidth, gScreenHeight, xs, &nx, ys, &ny);
    if (nx < 2 || ny < 2) return;
    std::vector<CardVertex> v(static_cast<size_t>(nx * ny));
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            const uint32_t alpha = static_cast<uint32_t>(std::clamp(ShadowGrid_Alpha(xs[c], ys[r]), 0, 255));
            v[static_cast<size_t>(r * nx + c)] = {xs[c], ys[r], 1, 1, alpha << 24, 0, 0, 0};
        }
    // One strip zig-zagging down the rows, every band clockwise on screen.
    std::vector<uint16_t> strip;
    // For a 3 x 3 grid the strip is 3 0 4 1 5 2, then 5 8 4 7 3 6. Reversing every other row lets
    // the bands join at the same column, where the joining triangles have no area and draw
    // nothing.
    auto at = [nx](int r, int c) { return static_cast<uint16_t>(r * nx + c); };
    for (int r = 0; r + 1 < ny; ++r) {
        const bool leftToRight = (r % 2) == 0;
        for (int i = 0; i < nx; ++i) {
            const int c = leftToRight ? i : nx - 1 - i;
            if (leftToRight) {
                strip.push_back(at(r + 1, c));
                strip.push_back(at(r, c));
            } else {
                strip.push_back(at(r, c));
                strip.push_back(at(r + 1, c));
            }
        }
    }
    static_assert(kGridVertices < 65536, "grid indices are 16-bit");
    d->DrawIndexedPrimitiveUP(PT_TRIANGLESTRIP, 0, static_cast<uint32_t>(v.size()),
                              static_cast<uint32_t>(strip.size() - 2), strip.data(), FMT_INDEX16, v.data(),
                              sizeof(CardVertex));
}

// The darkening pass over every pixel whose stencil count is not 0.
void DrawDarkening(GfxDevice* d) {
    d->SetRenderState(RS_ZENABLE, ZB_FALSE);
    d->SetRenderState(RS_CULLMODE, CULL_CCW);
    d->SetRenderState(RS_ZFUNC, CMP_GREATEREQUAL);
    d->SetRenderState(RS_FOGENABLE, 0);
    d->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    d->SetRenderState(RS_TWOSIDEDSTENCILMODE, 0);
    d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RS_ALPHATESTENABLE, 0);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // The volumes were drawn flat; the grid needs the mirror's mode back, as flat shading would
    // ignore the alpha differences between vertices.
    d->SetRenderState(RS_SHADEMODE, gCardState.shadeMode);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    d->SetTexture(0, nullptr);
    d->SetRenderState(RS_STENCILREF, 0);
    // The test is reference against stored value, so 0 < count passes exactly where the count is
    // not 0.
    d->SetRenderState(RS_STENCILFUNC, CMP_LESS);
    d->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    d->SetRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    d->SetRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    d->SetFVF(kFvfCardVertex);
    if (s_rectCount == 0)
        DrawQuadDarkening(d);
    else
        DrawGridDarkening(d);
}

// Puts the device back to the render-state mirror (stencil off, every colour written).
void RestoreFromMirror(GfxDevice* d) {
    // A state newly changed by the volume or darkening pass has to be put back here too.
    // Transforms, vertex format and buffers are not restored.
    const CardStateMirror& m = gCardState;
    d->SetRenderState(RS_STENCILENABLE, 0);
    d->SetRenderState(RS_TWOSIDEDSTENCILMODE, 0);
    d->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    d->SetRenderState(RS_ZENABLE, m.zEnable);
    d->SetRenderState(RS_ZWRITEENABLE, m.zWriteEnable);
    d->SetRenderState(RS_ZFUNC, m.zFunc);
    d->SetRenderState(RS_CULLMODE, m.cullMode);
    d->SetRenderState(RS_SHADEMODE, m.shadeMode);
    d->SetRenderState(RS_FOGENABLE, m.fogEnable);
    d->SetRenderState(RS_ALPHABLENDENABLE, m.alphaBlendEnable);
    d->SetRenderState(RS_ALPHATESTENABLE, m.alphaTestEnable);
    d->SetRenderState(RS_SRCBLEND, m.srcBlend);
    d->SetRenderState(RS_DESTBLEND, m.destBlend);
    d->SetTextureStageState(0, TSS_COLOROP, m.colorOp);
    d->SetTextureStageState(0, TSS_COLORARG1, m.colorArg1);
    d->SetTextureStageState(0, TSS_COLORARG2, m.colorArg2);
    d->SetTextureStageState(0, TSS_ALPHAOP, m.alphaOp);
    d->SetTextureStageState(0, TSS_ALPHAARG1, m.alphaArg1);
    d->SetTextureStageState(0, TSS_ALPHAARG2, m.alphaArg2);
    d->SetTexture(0, gCardBoundTexture);
}

}  // namespace

// Must run before the first caster is queued: until then the free list is empty and
// Shadow_AddCaster drops everything. Linking backwards leaves s_casters[0] at the head.
void Shadow_Init() {
    s_free = nullptr;
    for (int i = kShadowCasters - 1; i >= 0; --i) {
        s_casters[i] = ShadowCaster{};
        s_casters[i].next = s_free;
        s_free = &s_casters[i];
    }
    s_queue = nullptr;
    s_rectCount = 0;
}

// Moves the model's stored light point towards a target set by the nearby lights and returns it.
// The pointer leads into the instance, so the values change at the next update; Shadow_AddCaster
// copies them.
const float* Shadow_UpdateLightPoint(ZEMModel* inst) {
    float* stored = inst->groundRef;
    // Swaps the model's axes into world order: its z becomes the height and its negated y becomes
    // z.
    const float at[3] = {inst->position[0], inst->position[2], -inst->position[1]};
    // At most two lights count, and a third only when it is of the primary kind.
    int lights = std::min(gModelLightCount, 2);
    if (gModelLightCount >= 3 && gModelLights[2].kind == MODEL_LIGHT_PRIMARY) lights = 3;
    const float s = std::sin(gShadowLightElevation) * gShadowLightDistance;
    const float h = std::cos(gShadowLightElevation) * gShadowLightDistance + kLightPointLift;
    float target[3] = {at[0], at[1], at[2]};
    float sum = 0, offset[3] = {0, 0, 0};
    for (int i = 0; i < lights; ++i) {
        float weight = Length(gModelLights[i].weighted);
        // A light of zero strength still takes part, which also keeps `sum` above 0 whenever there
        // is a light.
        if (weight == 0) weight = 1;
        const float dx = gModelLightPositions[i][0] - at[0];
        const float dz = gModelLightPositions[i][2] - at[2];
        // Only the light's compass direction matters; its distance and height are replaced by the
        // fixed `s` and `h`.
        float angle;
        if (std::fabs(dx) <= kAngleStraight)
            angle = dz < 0 ? -kHalfTurn : kHalfTurn;
        else
            angle = std::atan2(dz, dx);
        offset[0] += s * std::cos(angle) * weight;
        offset[1] += h * weight;
        offset[2] += s * std::sin(angle) * weight;
        sum += weight;
    }
    // Weighted mean of the offsets. Without lights the target stays at the model's own position.
    if (sum > 0)
        for (int k = 0; k < 3; ++k) target[k] += offset[k] / sum;
    const float diff[3] = {target[0] - stored[0], target[1] - stored[1], target[2] - stored[2]};
    // A model that was just placed or moved far would otherwise drag its shadow across the scene.
    if (Length(diff) > kLightPointJump) {
        std::memcpy(stored, target, sizeof target);
    } else {
        // At 0.02 s a frame the point covers 0.2 of the remaining way. The cap of 1 stops a frame
        // longer than 0.1 s from overshooting.
        const float f = std::min(1.0f, kLightPointRate * gFrameSec);
        for (int k = 0; k < 3; ++k) stored[k] += diff[k] * f;
    }
    return stored;
}

// Queues a volume for Shadow_DrawVolumes, taking the transforms from the device, so the model's
// own must still be set there. A caster that finds the pool empty is silently left out.
void Shadow_AddCaster(ZEMShadowRec* shadow, const float* lightPoint, float length, const ZEMShadowPlanes* planes,
                      const void* vertices) {
    if (!ShadowsOn() || !shadow || shadow->edgeCount <= 0 || shadow->indexCount <= 0 || !vertices || !s_free) return;
    GfxDevice* d = Card_Device();
    if (!d) return;
    Matrix4 world, view;
    d->GetTransform(TS_WORLD, &world);
    d->GetTransform(TS_VIEW, &view);
    const float toCamera[3] = {world.m[3][0] - gMainView.position[0], world.m[3][1] - gMainView.position[1],
                               world.m[3][2] - gMainView.position[2]};
    // Written as a negated less-than so that a distance that is not a number is rejected as well.
    if (!(Length(toCamera) < gShadowRange)) return;
    ShadowCaster* c = s_free;
    s_free = c->next;
    c->world = world;
    c->view = view;
    d->GetTransform(TS_PROJECTION, &c->projection);
    c->length = length;
    std::memcpy(c->light, lightPoint, sizeof c->light);
    c->mesh = shadow;
    c->vertices = vertices;
    c->planeCount = planes ? std::clamp(planes->count, 0, kModelShadowPlanes) : 0;
    if (planes) std::memcpy(c->planes, planes->plane, sizeof c->planes);
    c->next = s_queue;
    s_queue = c;
}

// Projects the object's box with the device's present view, projection and viewport and stores the
// screen rectangle around its corners.
void ShadowRect_Add(GOBJ* obj, float topFactor, float splitFraction, float splitFactor) {
    GfxDevice* d = Card_Device();
    if (!obj || !d || s_rectCount >= kShadowRects) return;
    Matrix4 view, projection, vp;
    d->GetTransform(TS_VIEW, &view);
    d->GetTransform(TS_PROJECTION, &projection);
    Gfx_MultiplyMatrix(view, projection, &vp);
    Viewport port;
    d->GetViewport(&port);
    float left = 3.4e38f, right = -3.4e38f, top = 3.4e38f, bottom = -3.4e38f;
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` choose low or high per axis: 5 is binary 101, giving high x, low y and
        // high z.
        const float p[3] = {obj->box[(i & 1) ? 3 : 0], obj->box[(i & 2) ? 4 : 1], obj->box[(i & 4) ? 5 : 2]};
        float clip[4];
        for (int k = 0; k < 4; ++k) clip[k] = p[0] * vp.m[0][k] + p[1] * vp.m[1][k] + p[2] * vp.m[2][k] + vp.m[3][k];
        // A zero w cannot be divided by, and corners outside the depth range are left out, so the
        // rectangle spans only the remaining ones.
        if (clip[3] == 0) continue;
        const float z = clip[2] / clip[3];
        if (!(z >= 0 && z <= 1)) continue;
        // Maps -1..1 onto the viewport: 0.5 across a width of 800 lands at 600. The y line is
        // flipped because screen rows count downwards.
        const float x = static_cast<float>(port.x) + (clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(port.width);
        const float y = static_cast<float>(port.y) + (1 - clip[1] / clip[3]) * 0.5f * static_cast<float>(port.height);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        any = true;
    }
    if (!any || right < 0 || bottom < 0 || left > static_cast<float>(gScreenWidth) ||
        top > static_cast<float>(gScreenHeight))
        return;
    ShadowRect_AddScreen(left, right, top, bottom, topFactor, splitFraction, splitFactor);
}

void ShadowRect_AddScreen(float left, float right, float top, float bottom, float topFactor, float splitFraction,
                          float splitFactor) {
    if (s_rectCount >= kShadowRects) return;
    ShadowRect& r = s_rects[s_rectCount++];
    // Without a split the whole height is one ramp from topFactor to 1, as `split` equals
    // `bottom`.
    r = {left, right, top, bottom, bottom, topFactor, 1.0f};
    if (splitFraction > 0 && splitFraction < 1) {
        // A fraction of 0.25 between 100 and 300 puts the split at 150.
        r.split = top + splitFraction * (bottom - top);
        r.splitFactor = splitFactor;
    }
}

// Drops the casters undrawn and returns them to the pool, which also ends the need to keep their
// vertices alive.
void Shadow_ClearQueue() {
    while (s_queue) {
        ShadowCaster* c = s_queue;
        s_queue = c->next;
        c->next = s_free;
        s_free = c;
    }
    s_rectCount = 0;
}

// Counts each queued volume into the stencil, darkens the marked pixels once, then restores the
// device. Nothing here clears the stencil, so it must hold 0 beforehand. With shadows off or no
// device, the queue and rectangles are left untouched.
void Shadow_DrawVolumes() {
    GfxDevice* d = Card_Device();
    if (!ShadowsOn() || !d) return;
    const bool twoSided = d->caps.twoSidedStencil;
    d->SetTexture(0, nullptr);
    // Volumes are tested against the scene's depth but must not alter it, or later volumes would
    // be counted against earlier ones.
    d->SetRenderState(RS_ZWRITEENABLE, 0);
    d->SetRenderState(RS_STENCILENABLE, 1);
    d->SetRenderState(RS_ZFUNC, CMP_GREATER);
    d->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
    d->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    d->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    d->SetRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    d->SetRenderState(RS_STENCILREF, 1);
    d->SetRenderState(RS_STENCILMASK, 0xFFFFFFFFu);
    d->SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
    // Without colour masking, blending zero of the source with all of the destination leaves the
    // picture unchanged.
    if (d->caps.colorWriteEnable) {
        d->SetRenderState(RS_COLORWRITEENABLE, 0);
    } else {
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(RS_SRCBLEND, BLEND_ZERO);
        d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    }
    if (twoSided) {
        d->SetRenderState(RS_CULLMODE, CULL_NONE);
        d->SetRenderState(RS_TWOSIDEDSTENCILMODE, 1);
        d->SetRenderState(RS_CCW_STENCILFUNC, CMP_ALWAYS);
        d->SetRenderState(RS_CCW_STENCILFAIL, STENCILOP_KEEP);
        d->SetRenderState(RS_CCW_STENCILPASS, STENCILOP_KEEP);
    }
    d->SetFVF(FVF_XYZ);
    while (s_queue) {
        ShadowCaster* c = s_queue;
        s_queue = c->next;
        d->SetTransform(TS_WORLD, c->world);
        d->SetTransform(TS_VIEW, c->view);
        d->SetTransform(TS_PROJECTION, c->projection);
        DrawCasterVolume(d, *c, twoSided);
        c->next = s_free;
        s_free = c;
    }
    // One pass after all volumes, so overlapping shadows do not darken a pixel twice.
    DrawDarkening(d);
    s_rectCount = 0;
    RestoreFromMirror(d);
}

int Shadow_QueuedCasters() {
    int n = 0;
    for (const ShadowCaster* c = s_queue; c; c = c->next) ++n;
    return n;
}

int ShadowRect_Count() { return s_rectCount; }

// Gives at most 2 lines plus 4 per rectangle in each direction, and the arrays must have room for
// them.
void ShadowGrid_Lines(int w, int h, float* xs, int* nx, float* ys, int* ny) {
    std::vector<float> vx = {0, static_cast<float>(w)}, vy = {0, static_cast<float>(h)};
    for (int i = 0; i < s_rectCount; ++i) {
        const ShadowRect& r = s_rects[i];
        vx.insert(vx.end(), {r.left - kRectSoftEdge, r.left, r.right, r.right + kRectSoftEdge});
        vy.insert(vy.end(), {r.top - kRectSoftEdge, r.top, r.split, r.bottom});
    }
    *nx = GridLines(vx, static_cast<float>(w), xs);
    *ny = GridLines(vy, static_cast<float>(h), ys);
}

// Averages the factors of the rectangles touching the point: 0.4 and 0.8 give 0.6, so a darkness
// of 112 becomes 67. A point touched by none gets the full darkness.
int ShadowGrid_Alpha(float x, float y) {
    float sum = 0;
    int touching = 0;
    for (int i = 0; i < s_rectCount; ++i) {
        const float f = RectFactor(s_rects[i], x, y);
        if (f < 0) continue;
        sum += f;
        ++touching;
    }
    const float t = touching ? sum / static_cast<float>(touching) : 1.0f;
    return static_cast<int>(gShadowDarkness * t);
}
