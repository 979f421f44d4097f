// The palette and its 16-bit shade table.
#include "render/palette.h"

#include <cstdio>
#include <cstring>

#include "platform/sys/files.h"
#include "render/card_state.h"

uint8_t gPalette[kPaletteColours * 3];
uint16_t gPal16[kPaletteColours];

namespace {
bool s_loaded = false;
}

bool Pal_IsLoaded() { return s_loaded; }

bool Pal_LoadFile(const char* name) {
    FILE* f = plat::OpenFile(name, "rb");
    if (!f) return false;
    uint8_t bytes[sizeof gPalette];
    bool ok = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
    std::fclose(f);
    if (!ok) return false;
    std::memcpy(gPalette, bytes, sizeof gPalette);
    s_loaded = true;
    return true;
}

void Pal_Free() { s_loaded = false; }

void Pal16_Calculate() {
    for (int i = 0; i < kPaletteColours; ++i) {
        unsigned r = gPalette[i * 3], g = gPalette[i * 3 + 1], b = gPalette[i * 3 + 2];
        gPal16[i] = gPixelFormat == 0x565 ? static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))
                                          : static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
}
