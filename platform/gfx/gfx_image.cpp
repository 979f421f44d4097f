// Textures from image files, through stb_image, and colour packing into the texture
// formats.
#include <stb_image.h>

#include <algorithm>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"

namespace plat {

// Packs 32-bit ARGB colours into texture formats and fills textures from image files with them.
// Loading decodes the file, reorders it to ARGB and walks the mip levels from largest to smallest.
// Each smaller level is averaged from the 32-bit copy of the one before and packed only when
// written to its surface, so the rounding of a 16-bit format never feeds into the next level.
void Gfx_PackColor(Format format, uint32_t argb, uint8_t* out) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    // Stores the low byte first whatever the host's byte order: 0xFC08 becomes 08 FC.
    auto put16 = [&](uint32_t v) {
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
    };
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(argb >> (8 * i));
        break;
    case FMT_R8G8B8:
        out[0] = static_cast<uint8_t>(b);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(r);
        break;
    // Low bits are dropped, not rounded: red 255, green 128, blue 64 become 31, 32 and 8, packed
    // as 0xFC08.
    case FMT_R5G6B5: put16((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); break;
    case FMT_X1R5G5B5: put16(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); break;
    // One bit of alpha remains: 127 gives 0 and 128 gives 1.
    case FMT_A1R5G5B5: put16((a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); break;
    case FMT_A4R4G4B4: put16((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)); break;
    default: break;
    }
}

Result Gfx_CreateTextureFromFile(GfxDevice* device, const std::string& path, int levels, Format format, Pool pool,
                                 GfxTexture** out) {
    // Gfx_PackColor has no case for FMT_V8U8 and would leave its pixels unwritten, so it is
    // refused before any file is read.
    if (!device || !out || format == FMT_V8U8 || Gfx_FormatBytes(format) == 0) return GFXERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), &bytes) || bytes.empty()) return GFXERR_NOTAVAILABLE;
    int w = 0, h = 0, comp = 0;
    // The final 4 asks for four channels whatever the file holds, which the fixed RGBA indexing
    // below relies on.
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!rgba) return GFXERR_NOTAVAILABLE;
    std::vector<uint32_t> level(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = static_cast<uint32_t>(rgba[i * 4 + 3]) << 24 | static_cast<uint32_t>(rgba[i * 4]) << 16 |
                   static_cast<uint32_t>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    stbi_image_free(rgba);
    Result r = device->CreateTexture(w, h, levels, 0, format, pool, out);
    if (r != GFX_OK) return r;
    int bpp = Gfx_FormatBytes(format);
    for (int l = 0; l < (*out)->levelCount(); ++l) {
        GfxSurface* s = (*out)->levelSurface(l);
        if (l > 0) {
            // Box filter of the level above.
            int pw = std::max(1, w), ph = std::max(1, h);
            std::vector<uint32_t> next(static_cast<size_t>(s->width()) * static_cast<size_t>(s->height()));
            for (int y = 0; y < s->height(); ++y)
                for (int x = 0; x < s->width(); ++x) {
                    uint32_t sum[4] = {};
                    int n = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // Clamping matters once a side has shrunk to 1: going from 4x1 to 2x1,
                            // rows 0 and 1 both read row 0.
                            int sx = std::min(pw - 1, 2 * x + dx), sy = std::min(ph - 1, 2 * y + dy);
                            uint32_t p = level[static_cast<size_t>(sy) * static_cast<size_t>(pw) + static_cast<size_t>(sx)];
                            // Channels are summed apart so that none carries into its neighbour;
                            // 255, 255, 255 and 0 average to 765 / 4 = 191.
                            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
                            ++n;
                        }
                    uint32_t p = 0;
                    for (int c = 0; c < 4; ++c) p |= (sum[c] / static_cast<uint32_t>(n)) << (8 * c);
                    next[static_cast<size_t>(y) * static_cast<size_t>(s->width()) + static_cast<size_t>(x)] = p;
                }
            level.swap(next);
            w = s->width();
            h = s->height();
        }
        LockedRect lr;
        // A failed lock skips only the writing; level, w and h already describe this level, so the
        // next one still has its source.
        if (s->LockRect(&lr, nullptr, 0) != GFX_OK) continue;
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x)
                Gfx_PackColor(format, level[static_cast<size_t>(y) * static_cast<size_t>(s->width()) + static_cast<size_t>(x)],
                              static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp);
        s->UnlockRect();
    }
    return GFX_OK;
}

}  // namespace plat
