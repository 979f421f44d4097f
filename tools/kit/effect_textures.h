// Effect textures of the engine library: the lightning bolt's picture "Lightning_A.tga".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The lightning picture: the upper half holds the bolt's core (a bright, jagged streak
// around v = 0.25 with a few short forks), the lower half its soft glow (around v = 0.75).
// Both halves are clear at their edges and tile along u, since the bolt scrolls along it.
constexpr int kLightningTextureWidth = 256;
constexpr int kLightningTextureHeight = 128;
constexpr const char* kLightningTextureFile = "Lightning_A.tga";

// An uncompressed 32-bit TGA with its rows stored top first; `argb` holds width x height
// 0xAARRGGBB values, top row first.
std::vector<uint8_t> BuildTga32(int width, int height, const std::vector<uint32_t>& argb);

// The lightning picture's pixels (0xAARRGGBB, top row first).
std::vector<uint32_t> LightningTexturePixels();

// Writes "Lightning_A.tga" below `root`.
bool WriteLightningTexture(const std::string& root, std::string* error);

}  // namespace kit
