#include "shell/world_to_screen.h"

#include <cmath>

#include "render/screen.h"
#include "render/view.h"

namespace {
// True when `v` lies off 0..max. With `clamp`, or when `v` is no number or too large for an
// int (a point at the camera's depth), it is held to the nearer edge.
bool Outside(float& v, float max, int clamp) {
    if (v >= 0.0f && v <= max) return false;
    const bool wild = !std::isfinite(v) || std::fabs(v) > 1.0e9f;
    if (clamp || wild) v = v > max ? max : 0.0f;
    return true;
}
}  // namespace

int WorldToScreenClamped(const CardView* view, const float* world, int* outX, int* outY, int clamp) {
    float c[3], x, y;
    Card_WorldToCamera(view, world, c);
    Card_ProjectPoint(view, c, &x, &y);
    const bool offX = Outside(x, static_cast<float>(gScreenWidth - 1), clamp);
    const bool offY = Outside(y, static_cast<float>(gScreenHeight - 1), clamp);
    *outX = static_cast<int>(x);
    *outY = static_cast<int>(y);
    return offX || offY ? 1 : 0;
}
