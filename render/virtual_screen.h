// The virtual 1280 x 1024 screen of the interface, mapped onto the real screen. On
// screens wider than 4:3 the layout keeps 4:3 of the height and is placed left, centred
// or right by gGUIAnchor.
#pragma once

#include <cstdint>

constexpr int32_t kVirtualWidth = 1280;
constexpr int32_t kVirtualHeight = 1024;

extern int32_t gGUIAnchor;  // -1 left, 0 centred, 1 right

void GUI_SetHorzAnchor(int32_t anchor);
// Virtual x to screen x, with the pillar-box offset.
int32_t GUI_ScaleX(int32_t x);
// Virtual width (or relative x) to screen pixels.
int32_t GUI_ScaleW(int32_t w);
// Screen x back to the virtual x that GUI_ScaleX maps onto it.
int32_t GUI_UnscaleX(int32_t x);
// Virtual y or height to screen pixels (the rule every caller uses for vertical values).
int32_t GUI_ScaleY(int32_t y);

// The effective layout width and the pillar-box offset, as the text quads use them.
double GUI_EffectiveWidth();
double GUI_Offset();
