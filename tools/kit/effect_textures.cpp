#include "tools/kit/effect_textures.h"

#include <algorithm>
#include <cmath>

#include "shell/byte_io.h"
#include "tools/kit/datakit.h"

namespace kit {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kHalf = kLightningTextureHeight / 2;  // rows of each ribbon's half

// The bolt's sideways wander along u; whole periods across the width, so it tiles.
double Wander(int x) {
    const double a = kTwoPi * x / kLightningTextureWidth;
    return 5.0 * std::sin(3 * a) + 3.0 * std::sin(7 * a + 1.3) + 1.5 * std::sin(17 * a + 0.4);
}

double Gauss(double d, double width) { return std::exp(-(d * d) / (width * width)); }

// Short forks leaving the streak: where they start along u, which way they lean and how far.
struct Fork {
    int x;
    double slope;  // rows per column
    int length;    // columns
};
constexpr Fork kForks[] = {{38, 0.55, 22}, {121, -0.45, 28}, {197, 0.7, 18}, {236, -0.6, 14}};

double ForkLight(int x, double dy) {
    double light = 0.0;
    for (const Fork& f : kForks) {
        int run = (x - f.x + kLightningTextureWidth) % kLightningTextureWidth;
        if (run >= f.length) continue;
        double fade = 1.0 - static_cast<double>(run) / f.length;
        light = std::max(light, 0.8 * fade * Gauss(dy - f.slope * run, 1.1));
    }
    return light;
}

uint32_t Pixel(double alpha, double r, double g, double b) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return byte(alpha) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

bool WriteLightningTextureStep(const std::string& root, std::string* error) {
    return WriteLightningTexture(root, error);
}

}  // namespace

std::vector<uint8_t> BuildTga32(int width, int height, const std::vector<uint32_t>& argb) {
    ByteWriter w;
    w.u8(0);  // no image id
    w.u8(0);  // no colour map
    w.u8(2);  // uncompressed true colour
    w.zeros(5);
    w.u16(0);  // x origin
    w.u16(0);  // y origin
    w.u16(static_cast<uint16_t>(width));
    w.u16(static_cast<uint16_t>(height));
    w.u8(32);
    w.u8(0x28);  // 8 alpha bits, rows stored top first
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = argb[static_cast<size_t>(y) * width + x];
            w.u8(static_cast<uint8_t>(c));
            w.u8(static_cast<uint8_t>(c >> 8));
            w.u8(static_cast<uint8_t>(c >> 16));
            w.u8(static_cast<uint8_t>(c >> 24));
        }
    }
    return w.data();
}

std::vector<uint32_t> LightningTexturePixels() {
    std::vector<uint32_t> px(static_cast<size_t>(kLightningTextureWidth) * kLightningTextureHeight);
    for (int y = 0; y < kLightningTextureHeight; ++y) {
        for (int x = 0; x < kLightningTextureWidth; ++x) {
            uint32_t& out = px[static_cast<size_t>(y) * kLightningTextureWidth + x];
            if (y < kHalf) {
                // Core: a hot white line, a tinted halo and the forks.
                double dy = (y + 0.5) - (kHalf / 2.0 + Wander(x));
                double line = Gauss(dy, 1.6), halo = 0.45 * Gauss(dy, 6.5);
                double light = std::max(line + halo, ForkLight(x, dy));
                double white = std::min(1.0, line * 1.2);
                out = Pixel(light, 0.78 + 0.22 * white, 0.82 + 0.18 * white, 1.0);
            } else {
                // Glow: a broad soft band following the core loosely, breathing along u.
                double dy = (y + 0.5) - (kHalf + kHalf / 2.0 + 0.6 * Wander(x));
                double pulse = 0.8 + 0.2 * std::sin(kTwoPi * 2 * x / kLightningTextureWidth + 0.7);
                double light = pulse * (0.85 * Gauss(dy, 8.0) + 0.15 * Gauss(dy, 12.0));
                out = Pixel(light, 1.0, 1.0, 1.0);
            }
        }
    }
    return px;
}

bool WriteLightningTexture(const std::string& root, std::string* error) {
    return WriteFileBytes(root, kLightningTextureFile,
                          BuildTga32(kLightningTextureWidth, kLightningTextureHeight, LightningTexturePixels()), error);
}

}  // namespace kit

VX_DEMO_STEP(lightning_texture, 30, kit::WriteLightningTextureStep);
