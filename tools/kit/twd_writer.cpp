// ".twd" texture archives and the demo textures.
#include <cmath>

#include "shell/byte_io.h"
#include "tools/kit/bsp_writer.h"

namespace kit {

namespace {

// Packs 8-bit channels into 5, 6 and 5 bits by dropping the low ones: 150, 120, 90 becomes 0x93CB.
// Channels must lie in 0 to 255, as nothing is clamped.
uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Halves a 565 image by averaging 2 x 2 blocks.
std::vector<uint16_t> HalfLevel(const std::vector<uint16_t>& src, int size) {
    int half = size / 2;
    std::vector<uint16_t> out(static_cast<size_t>(half) * half);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            // The channels are summed apart, since adding packed pixels would carry from one into
            // the next. The averages fit their fields again: red is at most 4 * 31 / 4 = 31.
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    uint16_t p = src[static_cast<size_t>(2 * y + dy) * size + 2 * x + dx];
                    r += (p >> 11) & 0x1F;
                    g += (p >> 5) & 0x3F;
                    b += p & 0x1F;
                }
            out[static_cast<size_t>(y) * half + x] = static_cast<uint16_t>(((r / 4) << 11) | ((g / 4) << 5) | (b / 4));
        }
    return out;
}

TwdTexture Pattern(const char* name, int base[3], int line[3], int cellW, int cellH, bool offsetRows) {
    TwdTexture t{name, 128, {}};
    t.pixels.resize(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            int row = y / cellH;
            // Every second row shifts by half a cell: with cellW 32, x = 16 in row 1 gives xx = 32
            // and so a joint.
            int xx = offsetRows && (row & 1) ? x + cellW / 2 : x;
            bool mortar = (y % cellH) == 0 || (xx % cellW) == 0;
            // The noise, 0 to 15, repeats every 16 pixels both ways, so it runs on across the
            // edges of the 128-pixel texture. Colours must stay at 240 or below to leave room for
            // it.
            int noise = ((x * 7 + y * 13) ^ (x * y)) & 15;
            const int* c = mortar ? line : base;
            t.pixels[static_cast<size_t>(y) * 128 + x] = Rgb565(c[0] + noise, c[1] + noise, c[2] + noise);
        }
    return t;
}

}  // namespace

// With fourLevels, the marker -666 stands before the count and each texture carries three halved
// copies: 128, 64, 32 and 16 pixels a side. Only the first size is written, and pixels must hold
// size * size entries.
std::vector<uint8_t> BuildTwd(const std::vector<TwdTexture>& textures, bool fourLevels) {
    ByteWriter w;
    if (fourLevels) w.i32(-666);
    w.i32(static_cast<int32_t>(textures.size()));
    for (const TwdTexture& t : textures) {
        w.fixedString(t.name, 80);
        w.i32(t.size);
        w.i32(t.size);
        std::vector<uint16_t> level = t.pixels;
        int size = t.size;
        for (int i = 0; i < (fourLevels ? 4 : 1); ++i) {
            for (uint16_t p : level) w.u16(p);
            level = HalfLevel(level, size);
            size /= 2;
        }
    }
    return w.data();
}

std::vector<TwdTexture> DemoTextures() {
    int wall[3] = {150, 120, 90}, wallLine[3] = {90, 80, 70};
    int floor[3] = {110, 100, 95}, floorLine[3] = {60, 55, 50};
    int ceiling[3] = {90, 90, 100}, ceilingLine[3] = {70, 70, 80};
    int water[3] = {40, 80, 140}, waterLine[3] = {60, 110, 170};
    return {Pattern("vx_wall_bricks", wall, wallLine, 32, 16, true),
            Pattern("vx_floor_tiles", floor, floorLine, 32, 32, false),
            Pattern("vx_ceiling_boards", ceiling, ceilingLine, 128, 16, false),
            Pattern("vx_water", water, waterLine, 64, 8, true)};
}

}  // namespace kit
