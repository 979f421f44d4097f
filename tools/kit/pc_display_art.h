// The HUD's PC display pictures of the demo tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct PCDisplayPicture {
    std::string name;  // below the data root
    int w, h;
    uint32_t face;  // 0xRRGGBB
    bool keyed;     // key-colour columns at both sides
};
// Every picture the start-up loads for the PC display, in loading order.
std::vector<PCDisplayPicture> PCDisplayPictures();
bool WritePCDisplayArt(const std::string& root, std::string* error);

}  // namespace kit
