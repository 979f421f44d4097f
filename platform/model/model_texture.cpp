// Texture copies into the card's texel layouts.
#include <cstring>

#include "platform/model/model_local.h"

namespace plat {

namespace {
// Per layout: bytes per texel, bits of a, r, g, b and their shifts in the texel value.
constexpr PixelLayout kLayouts[PixelFormat_Count] = {
    {4, {8, 8, 8, 8}, {24, 16, 8, 0}},  // BGRA8888
    {2, {4, 4, 4, 4}, {12, 8, 4, 0}},   // BGRA4444
    {2, {1, 5, 5, 5}, {15, 10, 5, 0}},  // BGRA5551
    {2, {0, 5, 6, 5}, {0, 11, 5, 0}},   // BGR565
    {2, {0, 5, 5, 5}, {0, 10, 5, 0}},   // BGR555
    {3, {0, 8, 8, 8}, {0, 16, 8, 0}},   // BGR888
};
}  // namespace

const PixelLayout* GetPixelLayout(PixelFormat format) {
    if (format < 0 || format >= PixelFormat_Count) return nullptr;
    return &kLayouts[format];
}

bool CopyTextureImage(const ModelTexture* texture, int image, int mip, PixelFormat format, int width, int height,
                      int pitch, void* destination) {
    const PixelLayout* layout = GetPixelLayout(format);
    if (!texture || !layout || !destination || image != 0 || mip != 0) return false;
    if (width != texture->width || height != texture->height || width <= 0 || height <= 0) return false;
    if (texture->rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    if (pitch < width * layout->bytesPerPixel) return false;
    auto* out = static_cast<uint8_t*>(destination);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = &texture->rgba[static_cast<size_t>(y) * width * 4];
        uint8_t* row = out + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x, src += 4) {
            // a, r, g, b each cut to its width by dropping low bits.
            const uint8_t channel[4] = {src[3], src[0], src[1], src[2]};
            uint32_t texel = 0;
            for (int c = 0; c < 4; ++c)
                if (layout->bits[c])
                    texel |= static_cast<uint32_t>(channel[c] >> (8 - layout->bits[c])) << layout->shift[c];
            for (int k = 0; k < layout->bytesPerPixel; ++k)
                row[x * layout->bytesPerPixel + k] = (texel >> (8 * k)) & 0xFF;
        }
    }
    return true;
}

}  // namespace plat
