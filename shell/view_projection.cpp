// Projection values and camera-space frustum planes.
#include "shell/view_projection.h"

#include <cmath>

#include "render/card_device.h"
#include "render/view.h"

float gViewFarDistance = 65536.0f;
float gViewZoom = 1.3f;

namespace {
constexpr float kNearOffset = 8.0f;

void SetPlane(ViewPlane& p, float x, float y, float z, float offset, float slope) {
    p.normal[0] = x;
    p.normal[1] = y;
    p.normal[2] = z;
    p.offset = offset;
    p.slope = slope;
}
}  // namespace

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
    if (view) Card_ViewSetZoom(view, view->zoom);
}
