#include "shell/world_to_screen.h"

#include "render/screen.h"
#include "render/view.h"

int WorldToScreenClamped(const CardView* view, const float* world, int* outX, int* outY, int clamp) {
    float c[3], x, y;
    Card_WorldToCamera(view, world, c);
    Card_ProjectPoint(view, c, &x, &y);
    const float maxX = static_cast<float>(gScreenWidth - 1), maxY = static_cast<float>(gScreenHeight - 1);
    int outside = 0;
    if (x < 0.0f || x > maxX) {
        outside = 1;
        if (clamp) x = x < 0.0f ? 0.0f : maxX;
    }
    if (y < 0.0f || y > maxY) {
        outside = 1;
        if (clamp) y = y < 0.0f ? 0.0f : maxY;
    }
    *outX = static_cast<int>(x);
    *outY = static_cast<int>(y);
    return outside;
}
