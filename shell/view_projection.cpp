// Projection values and camera-space frustum planes.
#include "shell/view_projection.h"

#include <cmath>

#include "render/card_device.h"
#include "render/view.h"
#include "shell/game_math.h"
#include "world/bsp.h"

// Read afresh by the world-plane functions, but copied into planes[1].offset only when
// View_BuildProjection runs. View_SetFarDistance exists to change both.
float gViewFarDistance = 65536.0f;
float gViewZoom = 1.3f;

namespace {
constexpr float kNearOffset = 8.0f;

// Normals point into the view volume, with the camera looking along +z: a camera-space point q is
// inside when q·normal >= offset. The far plane (0, 0, -1) with offset -65536 therefore keeps z <=
// 65536.
void SetPlane(ViewPlane& p, float x, float y, float z, float offset, float slope) {
    p.normal[0] = x;
    p.normal[1] = y;
    p.normal[2] = z;
    p.offset = offset;
    p.slope = slope;
}
}  // namespace

// The larger scale becomes the focal length for both axes. A 640x480 view at zoom 1.3 gives scales
// 492.3 and 369.2, so focal is 492.3, and halfWidth is 319.5 because pixel centres run from 0 to
// 639.
void View_SetFOV(CardView* view, float zoom) {
    view->zoom = zoom;
    const float w = static_cast<float>(view->w), h = static_cast<float>(view->h);
    view->widthScale = w / zoom;
    view->heightScale = h / zoom;
    view->focal = view->widthScale > view->heightScale ? view->widthScale : view->heightScale;
    view->recipFocal = 1.0f / view->focal;
    view->halfWidth = w * 0.5f - 0.5f;
    view->halfHeight = h * 0.5f - 0.5f;
    view->centreX = static_cast<float>(view->x) + w * 0.5f - 0.5f;
    view->centreY =
        gD3DActive ? static_cast<float>(view->y) + h * 0.5f - 0.5f : static_cast<float>(view->y) + (h + 1.0f) * 0.5f;
}

// Needs the scales and focal length of View_SetFOV. At 640x480 and zoom 1.3, k / widthScale is
// 1.538 and k / heightScale 2.051, so the sides lie at |x| = 0.65z and |y| = 0.4875z, a 4:3
// opening.
void View_BuildProjection(CardView* view) {
    const float k = 2.0f / view->zoom * view->focal;
    const float a = std::atan2(k / view->widthScale, 1.0f);
    const float c = std::atan2(k / view->heightScale, 1.0f);
    SetPlane(view->planes[0], 0, 0, 1, kNearOffset, 0);
    SetPlane(view->planes[1], 0, 0, -1, -gViewFarDistance, 0);
    SetPlane(view->planes[2], std::sin(a), 0, std::cos(a), 0, std::tan(a));
    SetPlane(view->planes[3], -std::sin(a), 0, std::cos(a), 0, std::tan(a));
    SetPlane(view->planes[4], 0, -std::sin(c), std::cos(c), 0, std::tan(c));
    SetPlane(view->planes[5], 0, std::sin(c), std::cos(c), 0, std::tan(c));
}

void View_SetFarDistance(CardView* view, float distance) {
    gViewFarDistance = distance;
    // The global is stored first because the rebuilt far plane reads it; a null view stores the
    // distance and rebuilds nothing.
    if (view) Card_ViewSetZoom(view, view->zoom);
}

// Call it after View_BuildProjection, which puts the standard offsets back into both planes.
void View_SetHudPlane(CardView* view, float nearOffset, float farDistance) {
    view->planes[0].offset = nearOffset;
    view->planes[1].offset = -farDistance;
}

namespace {
constexpr float kSteepNormal = 0.95f;  // |n.y| above this: a view looking steeply up or down
constexpr float kPlaneSlack = 0.001f;
constexpr float kBspNearOffset = 0.4f;  // map-local units
constexpr float kBspScale = 0.0625f;

void WorldNormals(CardView* view) {
    // The camera matrix takes camera-space directions into the world.
    for (ViewPlane& p : view->planes) Vec3_TransformOut(p.normal, view->matrix, p.worldNormal);
}

// Distance of the plane with normal n through p moved `along` units; the move is in true units
// only while n has length 1.
float DotAt(const float* p, const float* n, float along) {
    const float q[3] = {p[0] + n[0] * along, p[1] + n[1] * along, p[2] + n[2] * along};
    return Vec3_Dot(q, n);
}

// Wide and HUD forms: `steepFactor` scales the far distance of a steep view.
void ComputeWide(CardView* view, float nearOffset, float farDistance, float steepFactor) {
    WorldNormals(view);
    const float* p = view->position;
    ViewPlane& nearPlane = view->planes[0];
    nearPlane.worldDistance = DotAt(p, nearPlane.worldNormal, nearOffset) + kPlaneSlack;
    ViewPlane& farPlane = view->planes[1];
    float* n = farPlane.worldNormal;
    if (std::fabs(n[1]) > kSteepNormal) {
        farPlane.worldDistance = DotAt(p, n, -farDistance * steepFactor) - kPlaneSlack;
    } else {
        // Flattening makes the far plane upright, so pitching the camera does not shorten the
        // horizontal reach. The normal must be made unit length again: at a 30 degree pitch its
        // squared length is 0.75, and DotAt would place the plane at three quarters of the
        // distance. Near-vertical views take the other branch, since little horizontal direction
        // is left to normalise.
        n[1] = 0.0f;
        Vec3_NormalizeSafe(n);
        farPlane.worldDistance = DotAt(p, n, -farDistance) - kPlaneSlack;
    }
    for (int i = 2; i < 6; ++i) view->planes[i].worldDistance = Vec3_Dot(p, view->planes[i].worldNormal) + kPlaneSlack;
}
}  // namespace

// Overwrites the same worldNormal and worldDistance fields as the wide and HUD forms, so the
// planes belong to whichever ran last. Offsets shrink with the map's scale: 65536 world units
// become 4096.
void View_ComputeFrustumPlanes(const BSPMap* map, CardView* view) {
    WorldNormals(view);
    float p[3];
    BSP_WorldToLocal(map, view->position, p);
    view->planes[0].worldDistance = DotAt(p, view->planes[0].worldNormal, kBspNearOffset);
    view->planes[1].worldDistance = DotAt(p, view->planes[1].worldNormal, -gViewFarDistance * kBspScale);
    for (int i = 2; i < 6; ++i) view->planes[i].worldDistance = Vec3_Dot(p, view->planes[i].worldNormal);
}

void View_ComputeFrustumPlanesWide(CardView* view) { ComputeWide(view, 6.4f, gViewFarDistance, 8.0f); }

void View_ComputeFrustumPlanesUI(CardView* view, float nearOffset, float farDistance) {
    ComputeWide(view, nearOffset, farDistance, 1.0f);
}

float Vec3_DistXZ(const float* a, const float* b) {
    const float dz = b[2] - a[2], dx = b[0] - a[0];
    return std::sqrt(dz * dz + dx * dx);
}
