/*
 * Writes the demo tree's animated mouse pointers, each as a text file of settings plus one BMP per
 * animation frame. WriteDemoPointers fills in a PointerSpec for each pointer, and WritePointer
 * turns it into the text file first and then the drawn frames. The spec's base name ties the two
 * together, as it is both the first line of the text and the stem of the image names.
 */
#include "tools/kit/pointer_files.h"

#include <cstdio>

#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {
constexpr uint32_t kKeyGreen = 0x00FF00;
const char* const kPointerFolder = "INTERFACE/MPOINTERS/";
}  // namespace

std::string PointerFileText(const PointerSpec& spec) {
    char text[256];
    std::snprintf(text, sizeof text, "%s\n%d\n%d\n%d\n%d\n%d\n%d\n%d\n", spec.base.c_str(), spec.hotX, spec.hotY,
                  spec.frames, spec.width, spec.height, spec.loopLength, spec.frameMs);
    return text;
}

std::vector<uint8_t> PointerFrameBytes(int width, int height, int frame) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kKeyGreen);
    // Takes the same amount off red, green and blue, so the ink stays grey: FFFFFF at frame 0,
    // E2E2E2 at frame 1. The modulo limits the drop to 199, so no channel borrows from the next.
    uint32_t ink = 0xFFFFFF - static_cast<uint32_t>((frame * 29) % 200) * 0x010101;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At height 32 the widest row is y = 16, reaching x = 16.
            if (x > y || x + y / 2 > (height * 3) / 4) continue;  // a left-leaning arrow head
            bool edge = x == 0 || x == y;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                edge ? 0x303030u : ink;
        }
    return Bmp24Bytes(width, height, pixels);
}

bool WritePointer(const std::string& root, const std::string& file, const PointerSpec& spec, std::string* error) {
    if (!WriteFileText(root, kPointerFolder + file, PointerFileText(spec), error)) return false;
    for (int n = 0; n < spec.frames; ++n) {
        char name[128];
        std::snprintf(name, sizeof name, "%s%s%02d.BMP", kPointerFolder, spec.base.c_str(), n);
        if (!WriteFileBytes(root, name, PointerFrameBytes(spec.width, spec.height, n), error)) return false;
    }
    return true;
}

bool WriteDemoPointers(const std::string& root, std::string* error) {
    PointerSpec wait;
    wait.base = "MPWAIT";
    wait.hotX = 16;
    wait.hotY = 16;
    wait.frames = 8;
    wait.loopLength = 8;
    wait.frameMs = 100;
    PointerSpec point;
    point.base = "MPPOINT";
    point.frames = 6;
    point.loopLength = 4;
    point.frameMs = 60;
    return WritePointer(root, "MP_WAIT.PTR", wait, error) && WritePointer(root, "MP_POINT.PTR", point, error);
}

}  // namespace kit

VX_DEMO_STEP(mouse_pointers, 10, kit::WriteDemoPointers);
