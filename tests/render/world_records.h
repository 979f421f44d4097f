// Small BSP texture and face lightmap records for the world cache and face drawing tests,
// filled with one 16-bit colour (or a pattern) and owning their pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/bsp.h"
#include "world/texlist.h"

namespace worldtest {

// R5G6B5 of an 8-bit colour, and back the way the card expands it.
constexpr uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
inline int Expand5(int v) { return (v << 3) | (v >> 2); }
inline int Expand6(int v) { return (v << 2) | (v >> 4); }
inline void Unpack565(uint16_t p, int* r, int* g, int* b) {
    *r = Expand5(p >> 11);
    *g = Expand6((p >> 5) & 63);
    *b = Expand5(p & 31);
}

struct OwnedTexture {
    TexlistTexture record{};
    std::vector<uint16_t> levels[TEXLIST_LEVELS];
};

// A square texture record of `side` texels; texel i of level l is `colour` + (with `pattern`)
// a value that tells levels and texels apart.
inline std::unique_ptr<OwnedTexture> MakeTexture(int side, uint16_t colour, bool pattern = false) {
    auto t = std::make_unique<OwnedTexture>();
    t->record.width = t->record.height = side;
    for (int l = 0; l < TEXLIST_LEVELS; ++l) {
        const int s = side >> l;
        t->levels[l].resize(static_cast<size_t>(s > 0 ? s * s : 1));
        for (size_t i = 0; i < t->levels[l].size(); ++i)
            t->levels[l][i] = pattern ? static_cast<uint16_t>(colour + l * 4096 + static_cast<int>(i)) : colour;
        t->record.pixels[l] = t->levels[l].data();
    }
    return t;
}

struct OwnedLightmap {
    BSPFaceLightmap record{};
    std::vector<uint16_t> texels;
};

inline std::unique_ptr<OwnedLightmap> MakeLightmap(int w, int h, uint16_t colour, bool pattern = false) {
    auto m = std::make_unique<OwnedLightmap>();
    m->texels.resize(static_cast<size_t>(w * h));
    for (size_t i = 0; i < m->texels.size(); ++i)
        m->texels[i] = pattern ? static_cast<uint16_t>(colour + static_cast<int>(i)) : colour;
    m->record.texels = m->texels.data();
    m->record.width = static_cast<int16_t>(w);
    m->record.height = static_cast<int16_t>(h);
    return m;
}

}  // namespace worldtest
