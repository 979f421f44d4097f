// Animated mouse pointers: the text pointer file (one value a line) and its frame images,
// 24-bit BMPs with pure green as the transparent colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct PointerSpec {
    std::string base;  // frame images are <base>00.BMP, <base>01.BMP ...
    int hotX = 0, hotY = 0;
    int frames = 1;
    int width = 32, height = 32;
    int loopLength = 1;
    int frameMs = 100;
};

std::string PointerFileText(const PointerSpec& spec);
// Frame `frame` of an arrow pointer: the arrow's colour changes with the frame; the rest is
// the key colour.
std::vector<uint8_t> PointerFrameBytes(int width, int height, int frame);
// Writes "INTERFACE/MPOINTERS/<file>" and its frames (of spec's width and height).
bool WritePointer(const std::string& root, const std::string& file, const PointerSpec& spec, std::string* error);
// The game's two pointers, "MP_WAIT.PTR" and "MP_POINT.PTR".
bool WriteDemoPointers(const std::string& root, std::string* error);

}  // namespace kit
