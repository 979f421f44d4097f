/*
 * Paints loading-screen pictures in memory and stores them as BMP files below a root folder. For
 * each entry of a small table, ScenePixels makes a tinted gradient, BuildBmp24 turns it into file
 * bytes, and WriteFileBytes stores them, once per screen shape. Between painter and encoder a
 * picture is a flat list of 0xRRGGBB values with the top row first; row order, byte order and
 * padding are the encoder's business alone. The first failed write ends the run, and pictures
 * written before it stay.
 */
#include "tools/kit/scene_pictures.h"

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

namespace kit {

std::vector<uint8_t> BuildBmp24(int width, int height, const std::vector<uint32_t>& rgb) {
    // BMP rows fill whole groups of four bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32(54 + pixelBytes);  // file size
    w.u32(0);
    w.u32(54);  // pixel offset
    w.u32(40);  // info header size
    w.i32(width);
    w.i32(height);
    w.u16(1);   // planes
    w.u16(24);  // bits per pixel
    w.u32(0);   // no compression
    w.u32(pixelBytes);
    w.i32(2835);
    w.i32(2835);
    w.u32(0);
    w.u32(0);
    // A positive height in the header means bottom-up rows, so the last row of `rgb` goes out
    // first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = rgb[static_cast<size_t>(y) * width + x];
            // The file wants blue, green, red, which is the value's lowest byte first.
            w.u8(static_cast<uint8_t>(c));
            w.u8(static_cast<uint8_t>(c >> 8));
            w.u8(static_cast<uint8_t>(c >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) w.u8(0);
    }
    return w.data();
}

namespace {

// A dusk gradient with a darker horizon band, tinted per picture.
std::vector<uint32_t> ScenePixels(int width, int height, uint32_t tint) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int shade = 40 + 160 * y / height;
            // With a height of 1024 the band starts at row 683, where the shade drops from 146 to
            // 73.
            if (y > height * 2 / 3) shade /= 2;
            uint32_t r = (shade * ((tint >> 16) & 0xFF)) / 255, g = (shade * ((tint >> 8) & 0xFF)) / 255,
                     b = (shade * (tint & 0xFF)) / 255;
            px[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return px;
}

struct Picture {
    const char* name;
    uint32_t tint;
};
constexpr Picture kPictures[] = {{"Outside_Dodurive", 0x8CB4FF}, {"Zadozava_Dojo", 0xFFC88C}};

bool WriteScenePicturesStep(const std::string& root, std::string* error) { return WriteScenePictures(root, error); }

}  // namespace

bool WriteScenePictures(const std::string& root, std::string* error) {
    for (const Picture& p : kPictures) {
        std::string base = std::string("interface_VX5150/scenes/") + p.name;
        // The same size must go to both calls, since the encoder reads width x height entries from
        // the list.
        if (!WriteFileBytes(root, base + "_ns.bmp", BuildBmp24(1280, 1024, ScenePixels(1280, 1024, p.tint)), error))
            return false;
        if (!WriteFileBytes(root, base + "_ws.bmp", BuildBmp24(1920, 1080, ScenePixels(1920, 1080, p.tint)), error))
            return false;
    }
    return true;
}

}  // namespace kit

VX_DEMO_STEP(scene_pictures, 30, kit::WriteScenePicturesStep);
