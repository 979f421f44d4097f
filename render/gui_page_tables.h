// The area table of the GUI pages: rectangles cut out of a page (the page is always given by
// the caller). Until the page drawing lands this holds only the rows the talk panel uses.
#pragma once

#include <array>
#include <cstdint>

constexpr int kGUIAreaCount = 216;  // area rows 0..215

// One area: the offsets added to the drawing position, the source rectangle inside the
// page, and its size (page pixels, also the virtual size drawn).
struct GUIArea {
    int32_t xOffset, yOffset;
    int32_t srcX, srcY;
    int32_t width, height;
};
static_assert(sizeof(GUIArea) == 24);

inline constexpr std::array<GUIArea, kGUIAreaCount> gGUIAreas = [] {
    std::array<GUIArea, kGUIAreaCount> a{};
    a[92] = {0, 0, 2, 2, 450, 300};        // talk panel (page 16)
    a[93] = {420, 10, 250, 304, 17, 17};   // talk close lit (page 16)
    a[94] = {0, 0, 2, 304, 100, 200};      // talk side plate (page 16)
    a[95] = {0, 0, 104, 304, 100, 30};     // talk word plate (page 16)
    a[96] = {360, 60, 206, 304, 20, 20};   // talk arrow up lit (page 16)
    a[97] = {360, 250, 228, 304, 20, 20};  // talk arrow down lit (page 16)
    return a;
}();
