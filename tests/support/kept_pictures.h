// Pictures a test keeps for people to look at: the presented frame, written as a PNG under
// the build's test output folder ("test-output/<name>.png").
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "tests/support/test_paths.h"

namespace vxtest {

// The presented frame as 0xRRGGBB (rows top-down); empty when it cannot be read.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
};

inline Frame PresentedFrame() {
    Frame f;
    std::vector<uint32_t> pixels;
    if (!plat::Gfx_CurrentDevice() || !plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &f.w, &f.h)) return f;
    f.rgb.reserve(pixels.size());
    for (uint32_t p : pixels) f.rgb.push_back(p & 0xFFFFFFu);
    return f;
}

// Writes the frame as "<test output>/<name>.png"; false when it cannot.
inline bool KeepPicture(const std::string& name, const Frame& f) {
    std::error_code ec;
    std::filesystem::create_directories(vxtest::kTestOutput, ec);
    std::vector<uint32_t> argb;
    argb.reserve(f.rgb.size());
    for (uint32_t p : f.rgb) argb.push_back(0xFF000000u | p);
    return plat::Gfx_WritePng(std::string(vxtest::kTestOutput) + "/" + name + ".png", argb, f.w, f.h);
}

}  // namespace vxtest
