// The GUI pages of the demo tree ("interface_VX5150/"): our own drawn art laid out by the
// game's page and area tables, the icon pages, the cooldown dial frames and the backdrops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The page each area row is drawn from in the demo art (every row lies on one page).
extern const int8_t kGUIAreaDemoPage[216];

// The size of page `page`'s picture: it holds every area of the page and its cell grids.
void GuiPageSize(int page, int* w, int* h);
// Page `page`'s picture: width, height and 0xAARRGGBB pixels (rows top-down).
struct GuiPagePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};
GuiPagePicture BuildGuiPage(int page);
// The page's file bytes in its kind's format (24-bit for plain and keyed pages, 32-bit
// with alpha for the others).
std::vector<uint8_t> GuiPageFileBytes(int page);
// Writes "interface_VX5150/<file of page>".
bool WriteGuiPage(const std::string& root, int page, std::string* error);
// Writes every page of the table.
bool WriteGuiPages(const std::string& root, std::string* error);

// A whole-screen picture: a dusk sky over hills, tinted, w x h 0x00RRGGBB. The moon stands at
// (moonX, moonY), or a quarter in from the right and a fifth down when they are -1.
std::vector<uint32_t> BackdropPixels(int width, int height, uint32_t tint, uint32_t seed, int moonX = -1,
                                     int moonY = -1);

}  // namespace kit
