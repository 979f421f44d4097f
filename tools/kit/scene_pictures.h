// 24-bit BMP pictures and the loading-screen pictures of the demo tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A bottom-up 24-bit BMP of `width` x `height`; `rgb` holds width x height 0xRRGGBB
// values, top row first.
std::vector<uint8_t> BuildBmp24(int width, int height, const std::vector<uint32_t>& rgb);

// The loading-screen pictures ("interface_VX5150/scenes/<name>_ns.bmp", 1280 x 1024, and
// "_ws.bmp", 1920 x 1080: the whole-picture areas 211 and 212 of the loading screen).
bool WriteScenePictures(const std::string& root, std::string* error);

}  // namespace kit
