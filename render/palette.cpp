// The palette file and the 16-bit shade tables.
#include "render/palette.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/card_state.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

// Reads the palette file and makes 16-bit shade tables, either computed from RGB triples or loaded
// ready-made. Both kinds start as RGB565, are brightened, and only then are packed into the
// display's layout. Pal_BuildGlobal ties this together for the shared table, and Pal_Free releases
// both globals. Tables made by the other functions belong to their caller.
uint8_t* gPalette = nullptr;
uint16_t* gPal16 = nullptr;
int32_t gPal16Brightness = 0;

namespace {

inline uint16_t Pack565(int r, int g, int b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Brightens and repacks a freshly made RGB565 table the way every table is finished.
void FinishTable(uint16_t* table) {
    // Brightening decodes its input as RGB565, so it has to come before the repack.
    Pal16_Brighten(table, gPal16Brightness);
    if (gPixelFormat != 0x565) Pal16_Repack(table, gPixelFormat);
}

}  // namespace

uint8_t* Pal_LoadFile(const char* name) {
    std::vector<unsigned char> bytes;
    // A longer file is accepted, but only its first kPaletteFileBytes are kept.
    if (!plat::ReadWholeFile(name, &bytes) || bytes.size() < static_cast<size_t>(kPaletteFileBytes)) return nullptr;
    auto* buffer = static_cast<uint8_t*>(Z4Malloc(kPaletteFileBytes));
    std::memcpy(buffer, bytes.data(), kPaletteFileBytes);
    return buffer;
}

uint16_t* Pal16_Calculate(const uint8_t* rgb) {
    auto* table = static_cast<uint16_t*>(Z4Malloc(kShadeTableBytes));
    for (int r = 0; r < kShadeRows; ++r) {
        for (int n = 0; n < kPaletteColours; ++n) {
            int red = rgb ? rgb[n * 3] : n, green = rgb ? rgb[n * 3 + 1] : n, blue = rgb ? rgb[n * 3 + 2] : n;
            // Row r scales by (r + 1) / 32, so row 0 is dim rather than black and row 31 is
            // unscaled. A red of 200 in row 15 becomes 200 * 16 / 32 = 100, stored as 12 in five
            // bits.
            table[r * kPaletteColours + n] =
                Pack565(red * (r + 1) / kShadeRows, green * (r + 1) / kShadeRows, blue * (r + 1) / kShadeRows);
        }
    }
    FinishTable(table);
    return table;
}

uint16_t* Pal16_Load(const char* name) {
    char message[256];
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(name, &bytes)) {
        std::snprintf(message, sizeof message, "ZORN4: Pal16_Load Error On %s", name);
        FatalError(message);
    }
    // The loop below reads the full table size without another check, so it relies on FatalError
    // not returning.
    if (bytes.size() < static_cast<size_t>(kShadeTableBytes)) {
        std::snprintf(message, sizeof message, "ZORN4: Pal16_Load Error On %s", name);
        FatalError(message);
    }
    auto* table = static_cast<uint16_t*>(Z4Malloc(kShadeTableBytes));
    // Bytes are joined low byte first whatever the host's order: 0x1F, 0xF8 gives 0xF81F.
    for (int i = 0; i < kShadeEntries; ++i)
        table[i] = static_cast<uint16_t>(bytes[static_cast<size_t>(i) * 2] | bytes[static_cast<size_t>(i) * 2 + 1] << 8);
    FinishTable(table);
    return table;
}

void Pal16_Brighten(uint16_t* table, int brightness) {
    if (!table) return;
    // The gain grows with the channel but is capped at the brightness itself. With brightness 64,
    // 100 gains 50 and becomes 150, while 200 gains the capped 64 and is clamped from 264 to 255.
    // Zero stays zero, so black is kept.
    auto lift = [brightness](int c) { return std::clamp(c + std::min(c * brightness / 128, brightness), 0, 255); };
    for (int i = 0; i < kShadeEntries; ++i) {
        uint16_t p = table[i];
        int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
        table[i] = Pack565(lift(r), lift(g), lift(b));
    }
}

void Pal16_Repack(uint16_t* table, int layout) {
    if (!table) return;
    // For 0x555 the digits are 5, 5, 5: green loses its lowest bit (63 becomes 31), and red then
    // moves from bit 11 down to bit 10.
    const int bits[3] = {(layout >> 8) & 15, (layout >> 4) & 15, layout & 15};
    const int have[3] = {5, 6, 5};
    for (int i = 0; i < kShadeEntries; ++i) {
        uint16_t p = table[i];
        int channel[3] = {p >> 11, (p >> 5) & 63, p & 31};
        for (int c = 0; c < 3; ++c)
            channel[c] = bits[c] >= have[c] ? channel[c] << (bits[c] - have[c]) : channel[c] >> (have[c] - bits[c]);
        table[i] = static_cast<uint16_t>(channel[0] << (bits[1] + bits[2]) | channel[1] << bits[2] | channel[2]);
    }
}

bool Pal_IsLoaded() { return gPalette != nullptr; }

void Pal_BuildGlobal() {
    if (!gPalette) gPalette = Pal_LoadFile("zorn4.pal");
    // A missing palette leaves a grey ramp rather than no table at all.
    if (!gPalette) DebugLog("Pal_BuildGlobal(): zorn4.pal missing, grey palette used");
    // The old table is freed on each rebuild, so a pointer copied from gPal16 earlier must be
    // fetched again.
    std::free(gPal16);
    gPal16 = Pal16_Calculate(gPalette);
}

void Pal_Free() {
    std::free(gPalette);
    // The null makes Pal_IsLoaded report false, so the next set-up reads the file again.
    gPalette = nullptr;
    std::free(gPal16);
    gPal16 = nullptr;
}
