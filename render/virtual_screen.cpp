// Virtual-screen mapping.
#include "render/virtual_screen.h"

#include <algorithm>
#include <cmath>

#include "render/screen.h"

// Maps interface coordinates to screen pixels and back by scaling to a layout width and, for
// positions, adding a side margin.
int32_t gGUIAnchor = 0;

namespace {
constexpr double kVirtualXStep = 0.00078125;   // 1 / 1280
constexpr double kVirtualYStep = 0.0009765625;  // 1 / 1024
}  // namespace

// 1920 x 1080 has a ratio of 0.5625, raised to 0.75, so the layout is 1440 wide; 1280 x 1024 keeps
// 0.8 and its full width.
double GUI_EffectiveWidth() {
    const double w = gScreenWidth, h = gScreenHeight;
    const double ratio = w > 0 ? std::max(h / w, 0.75) : 0.75;
    return h / ratio;
}

double GUI_Offset() {
    const double margin = std::max((gScreenWidth - GUI_EffectiveWidth()) * 0.5, 0.0);
    // With a margin of 240, anchors -1, 0 and 1 give 0, 240 and 480.
    return margin * (gGUIAnchor + 1);
}

void GUI_SetHorzAnchor(int32_t anchor) { gGUIAnchor = anchor; }

int32_t GUI_ScaleX(int32_t x) {
    return static_cast<int32_t>(std::floor(x * GUI_EffectiveWidth() * kVirtualXStep + 0.5)) +
           static_cast<int32_t>(GUI_Offset());
}

int32_t GUI_ScaleW(int32_t w) { return static_cast<int32_t>(std::floor(w * GUI_EffectiveWidth() * kVirtualXStep + 0.5)); }

int32_t GUI_UnscaleX(int32_t x) {
    const double W = GUI_EffectiveWidth();
    return static_cast<int32_t>(std::floor((x - static_cast<int32_t>(GUI_Offset())) * kVirtualWidth / W + 0.5));
}

int32_t GUI_ScaleY(int32_t y) { return static_cast<int32_t>(std::floor(y * static_cast<double>(gScreenHeight) * kVirtualYStep + 0.5)); }
