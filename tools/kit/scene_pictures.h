// 24-bit BMP pictures and the loading-screen pictures of the demo tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A bottom-up 24-bit BMP of `width` x `height`; `rgb` holds width x height 0xRRGGBB
// values, top row first.
std::vector<uint8_t> BuildBmp24(int width, int height, const std::vector<uint32_t>& rgb);

// The loading-screen pictures ("interface_VX5150/scenes/<name>_ns.bmp" and "_ws.bmp").
bool WriteScenePictures(const std::string& root, std::string* error);

}  // namespace kit
