/*
 * Generates sky domes, cloud textures and moon frames from formulas and writes them below a root
 * folder. WriteSkyFiles takes each look through SkyDomeScene, which paints the picture with
 * SkyDomeImage and embeds it in the mesh, and then lets WriteSkyTextures add the clouds and the
 * moon. Mesh and picture share the dome's lowest angle and span, so a change to one without the
 * other would shift the horizon. Irregular detail comes from Hash with fixed seeds and no stored
 * state, so repeated runs give the same pixels. The first failed write stops the work.
 */
#include "tools/kit/sky_files.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kDomeSegments = 32;  // around
constexpr int kDomeRings = 12;     // from the lowest ring to the zenith
// Lowest angle plus span must make 90, the zenith. SkyDomeImage counts down from 90 by the span
// and uses the 30 degrees below the horizon as a plain number.
constexpr double kDomeLowest = -30.0;
constexpr double kDomeSpan = 120.0;  // degrees from the lowest ring to the zenith

// Mixes by unsigned multiplication, which wraps by definition. The shifts carry high bits down,
// which matters because callers keep only the low 8 or 16 bits.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Lattice(int x, int y, int periodX, uint32_t seed) {
    // The remainder of a negative number is negative in C++, hence the second step: x = -1 with a
    // period of 8 gives -1, then 7. The period must be above zero.
    x = ((x % periodX) + periodX) % periodX;
    return (Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xFFFF) / 65535.0;
}

// Smooth value noise, periodic in x with `periodX` lattice cells.
double Noise(double x, double y, int periodX, uint32_t seed) {
    // floor, unlike a plain cast, also rounds negative positions down, which keeps fx and fy
    // within 0..1.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // These weights are flat at both ends of a cell, so no creases show along the lattice lines.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // In the last cell x0 + 1 wraps to column 0. With a period of 8, x = 7.5 blends columns 7 and
    // 0, which closes the seam.
    const double a = Lattice(x0, y0, periodX, seed), b = Lattice(x0 + 1, y0, periodX, seed);
    const double c = Lattice(x0, y0 + 1, periodX, seed), d = Lattice(x0 + 1, y0 + 1, periodX, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Clamping comes before rounding, so 300 becomes 255.5 and is cut to 255 instead of leaving the
// byte's range.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

bool WriteSkyStep(const std::string& root, std::string* error) { return WriteSkyFiles(root, error); }

}  // namespace

const std::vector<SkyDomeLook>& SkyDomeLooks() {
    // Values run in the order of SkyDomeLook: zenith, horizon, cloud colour, cover, streaks. The
    // list is static, so the returned reference stays valid after the call.
    static const std::vector<SkyDomeLook> looks = {
        {"skydome_BlueClear2_LO.gr2", {40, 90, 200}, {170, 205, 240}, {255, 255, 255}, 0.0f, 0.0f},
        {"skydome_Cirrus2_LO.gr2", {50, 100, 200}, {175, 205, 235}, {250, 250, 255}, 0.35f, 1.0f},
        {"skydome_BlueClouded2_LO.gr2", {60, 100, 180}, {170, 195, 220}, {235, 235, 240}, 0.6f, 0.0f},
        {"skydome_Overcast1_LO.gr2", {120, 125, 135}, {165, 170, 175}, {150, 152, 158}, 0.95f, 0.2f},
        {"skydome_BlueDusk2_LO.gr2", {28, 32, 88}, {236, 132, 62}, {190, 100, 90}, 0.15f, 0.8f},
        {"skydome_BlueDusk5_LO.gr2", {36, 36, 84}, {212, 116, 76}, {160, 95, 95}, 0.55f, 0.3f},
        {"skydome_Night2_LO.gr2", {12, 16, 44}, {22, 32, 66}, {30, 35, 55}, 0.0f, 0.0f},
        {"skydome_DemonRealm2_LO.gr2", {60, 5, 5}, {200, 60, 10}, {120, 20, 10}, 0.6f, 0.6f},
    };
    return looks;
}

std::vector<uint8_t> SkyDomeImage(const SkyDomeLook& look) {
    const int w = kSkyDomeImageWidth, h = kSkyDomeImageHeight;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 0;
    // The file name is the seed, so each dome gets its own clouds, and renaming a file changes
    // them.
    for (char c : look.file) seed = seed * 31 + static_cast<uint8_t>(c);
    for (int y = 0; y < h; ++y) {
        // Elevation of this row: 90 degrees at the top, the lowest ring at the bottom.
        const double e = 90.0 - kDomeSpan * y / (h - 1);
        // Blend from zenith (0) to horizon (1). The power keeps the zenith colour high up: at 45
        // degrees t is 0.5 to the power 1.6, about 0.33.
        const double t = e >= 0 ? std::pow(1.0 - e / 90.0, 1.6) : 1.0;
        // Below the horizon the colour darkens towards the lowest ring: at -15 degrees this is
        // 0.5, which leaves 77.5% of the brightness.
        const double below = e < 0 ? std::min(-e / 30.0, 1.0) : 0.0;
        for (int x = 0; x < w; ++x) {
            double rgb[3];
            for (int k = 0; k < 3; ++k) rgb[k] = Lerp(look.zenith[k], look.horizon[k], t) * (1.0 - 0.45 * below);
            if (look.cloudCover > 0 && e > -5) {
                // Streaks widen the noise cells around the dome but leave their height alone.
                // Round clouds get 128 / 16 = 8 wide cells, full streaks 128 / 96, rounded to 1.
                const double stretch = 1.0 + 5.0 * look.streaks;
                // Whole noise cells round the dome, so that the picture tiles along u.
                const int wide = std::max(1, static_cast<int>(std::lround(w / (16.0 * stretch))));
                const int fine = std::max(1, static_cast<int>(std::lround(w / (8.0 * stretch))));
                // The position runs from 0 to the cell count over the width, matching the period
                // passed to Noise. The weights add up to 1, so n stays within 0..1.
                const double n = 0.6 * Noise(static_cast<double>(x) * wide / w, y / 16.0, wide, seed) +
                                 0.4 * Noise(static_cast<double>(x) * fine / w, y / 8.0, fine, seed + 7);
                // More cover lowers the threshold. With a cover of 0.6 clouds start at n = 0.4,
                // and n = 0.5 gives 0.3.
                double cover = std::clamp((n - (1.0 - look.cloudCover)) * 3.0, 0.0, 1.0);
                // Clouds fade in between -5 and 15 degrees, so they do not end in a hard line at
                // the horizon.
                cover *= std::clamp((e + 5.0) / 20.0, 0.0, 1.0);
                for (int k = 0; k < 3; ++k) rgb[k] = Lerp(rgb[k], look.cloud[k], cover * 0.85);
            }
            // A little noise: the game keeps opaque model textures in 16 bits, where a smooth
            // dark gradient would fall into visible bands.
            const double dither =
                ((Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 1) & 0xFF) / 255.0 - 0.5) * 6.0;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // One dither value serves all three channels, so it shifts brightness by up to 3 steps
            // without adding coloured specks.
            for (int k = 0; k < 3; ++k) p[k] = Byte(rgb[k] + dither);
            p[3] = 255;
        }
    }
    return rgba;
}

GlbScene SkyDomeScene(const SkyDomeLook& look) {
    GlbScene scene;
    // Drops the four characters of ".gr2", with which each name in the look table ends.
    std::string stem = look.file.substr(0, look.file.size() - 4);
    scene.images.push_back(
        {"LITE_" + stem + ".png", PngBytes(kSkyDomeImageWidth, kSkyDomeImageHeight, SkyDomeImage(look)), ""});
    scene.materials.push_back({stem, 0});
    GlbMesh m;
    m.name = "SKYDOME";
    GlbPrimitive prim{0, {}};
    const float r = kSkyDomeModelRadius;
    // Rings from the lowest (ring 0) to just below the zenith, then the zenith point.
    for (int ring = 0; ring < kDomeRings; ++ring) {
        // Ring 0 lies at -30 degrees and ring 11 at 80. The zenith is left to a single point, as a
        // ring there would collapse into 33 equal positions.
        const double e = (kDomeLowest + kDomeSpan * ring / kDomeRings) * kPi / 180.0;
        // The extra column repeats the position of column 0 but with u = 2. Sharing column 0 would
        // squeeze the whole picture backwards into the last strip.
        for (int s = 0; s <= kDomeSegments; ++s) {
            const double a = 2.0 * kPi * s / kDomeSegments;
            const float p[3] = {static_cast<float>(r * std::cos(e) * std::cos(a)),
                                static_cast<float>(r * std::cos(e) * std::sin(a)), static_cast<float>(r * std::sin(e))};
            for (int k = 0; k < 3; ++k) {
                m.positions.push_back(p[k]);
                m.normals.push_back(-p[k] / r);  // facing the camera inside
            }
            // u reaches 2, so the picture goes round twice; this relies on its left and right
            // edges matching.
            m.uvs.push_back(static_cast<float>(2.0 * s / kDomeSegments));
            // Ring 0 gets v = 1, the bottom row of the picture, in step with the elevation that
            // SkyDomeImage gives its rows.
            m.uvs.push_back(static_cast<float>(1.0 - static_cast<double>(ring) / kDomeRings));
        }
    }
    // Taken before the point is added, so it is that point's own index: 12 rings of 33 vertices
    // make it 396.
    const uint32_t zenith = static_cast<uint32_t>(m.positions.size() / 3);
    m.positions.insert(m.positions.end(), {0.0f, 0.0f, r});
    m.normals.insert(m.normals.end(), {0.0f, 0.0f, -1.0f});
    m.uvs.insert(m.uvs.end(), {0.5f, 0.0f});
    const uint32_t row = kDomeSegments + 1;
    // Bands join a ring to the next one up, so the last ring starts none; the fan below closes it.
    for (uint32_t ring = 0; ring + 1 < static_cast<uint32_t>(kDomeRings); ++ring)
        for (uint32_t s = 0; s < static_cast<uint32_t>(kDomeSegments); ++s) {
            const uint32_t a = ring * row + s, b = a + 1, c = a + row, d = c + 1;
            // The order a, c, b makes the triangle's own normal point at the centre, as the stored
            // normals do. The fan uses the same turn with the zenith in place of c.
            prim.indices.insert(prim.indices.end(), {a, c, b, b, c, d});
        }
    const uint32_t top = (kDomeRings - 1) * row;
    for (uint32_t s = 0; s < static_cast<uint32_t>(kDomeSegments); ++s)
        prim.indices.insert(prim.indices.end(), {top + s, zenith, top + s + 1});
    // push_back takes a copy, so the indices must be complete by now.
    m.primitives.push_back(prim);
    scene.meshes.push_back(m);
    GlbNode root;
    root.name = "SKYDOME";
    root.mesh = 0;
    scene.nodes.push_back(root);
    return scene;
}

// `colour` must point to at least three bytes in red, green, blue order. Shapes are laid out in
// fractions of `side`, so the size changes the detail and not the layout.
std::vector<uint32_t> CloudPixels(int side, const uint8_t* colour, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(side) * side);
    // A few round puffs across the middle, denser in the centre.
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < 9; ++i) {
        // The second argument separates the three random numbers of a puff. Centres fall within
        // 0.22..0.78 across and 0.35..0.65 down, with radii of 0.1 to 0.2.
        const double a = (Hash(static_cast<uint32_t>(i), 1, seed) & 0xFFFF) / 65535.0;
        const double b = (Hash(static_cast<uint32_t>(i), 2, seed) & 0xFFFF) / 65535.0;
        const double c = (Hash(static_cast<uint32_t>(i), 3, seed) & 0xFFFF) / 65535.0;
        puffs.push_back({0.22 + 0.56 * a, 0.35 + 0.3 * b, 0.1 + 0.1 * c});
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = (x + 0.5) / side, v = (y + 0.5) / side;
            double d = 0;
            for (const Puff& p : puffs) {
                const double dx = (u - p.x) / p.r, dy = (v - p.y) / p.r;
                // A puff adds 1 at its centre and about 0.37 one radius away; overlapping puffs
                // add up, which makes the middle dense.
                d += std::exp(-(dx * dx + dy * dy));
            }
            // Shifts the density by at most 0.15 either way, to roughen the smooth outlines.
            d += 0.3 * (Noise(u * 8, v * 8, 8, seed) - 0.5);
            const double edge = std::clamp(1.0 - std::hypot(u - 0.5, v - 0.5) / 0.5, 0.0, 1.0);
            // The fade acts only where edge is below a third, beyond about 0.33 from the centre.
            // It brings alpha down to nothing at the border, so the square's outline stays hidden.
            const double alpha = std::clamp(d * 0.9, 0.0, 1.0) * std::min(edge * 3.0, 1.0);
            const double shade = 0.8 + 0.2 * (1.0 - v);  // darker undersides
            uint32_t out = static_cast<uint32_t>(Byte(alpha * 255.0)) << 24;
            // Shifts of 16, 8 and 0 place red, green and blue. The colour is not multiplied by
            // alpha, so clear pixels keep the cloud's colour and filtering draws no dark fringe.
            for (int k = 0; k < 3; ++k) out |= static_cast<uint32_t>(Byte(colour[k] * shade)) << (16 - 8 * k);
            px[static_cast<size_t>(y) * side + x] = out;
        }
    return px;
}

std::vector<std::vector<uint16_t>> MoonFrames() {
    std::vector<std::vector<uint16_t>> frames;
    // A radius of 14.08 in a 32-pixel picture leaves a clear margin of nearly two pixels around
    // the disc.
    const double r = kMoonSide * 0.44;
    for (int f = 0; f < kMoonFrames; ++f) {
        const double phase = 2.0 * kPi * f / kMoonFrames;
        std::vector<uint16_t> px(static_cast<size_t>(kMoonSide) * kMoonSide, 0);
        for (int y = 0; y < kMoonSide; ++y)
            for (int x = 0; x < kMoonSide; ++x) {
                const double nx = (x + 0.5 - kMoonSide / 2.0) / r, ny = (y + 0.5 - kMoonSide / 2.0) / r;
                const double rr = nx * nx + ny * ny;
                // Pixels outside the disc keep their initial 0 and so stay fully clear.
                if (rr > 1.0) continue;
                const double half = std::sqrt(1.0 - ny * ny);
                const bool lit = nx > std::cos(phase) * half || (f > kMoonFrames / 2 && nx < -std::cos(phase) * half);
                // The seed and position do not depend on the frame, so the dark patches stay in
                // place from phase to phase.
                const double crater = Noise(x / 4.0, y / 4.0, kMoonSide / 4, 99) > 0.65 ? 0.8 : 1.0;
                const double limb = 0.85 + 0.15 * std::sqrt(1.0 - rr);
                // Unlit parts keep a faint alpha of 3 out of 15 instead of vanishing.
                const int a = lit ? 15 : 3;
                // The factors keep l between 10 and 15, so it fits in four bits. A lit pixel with
                // l = 12 becomes 0xFCCA, its blue two steps lower for a warm tone.
                const int l = static_cast<int>(15.0 * crater * limb);
                px[static_cast<size_t>(y) * kMoonSide + x] =
                    static_cast<uint16_t>(a << 12 | l << 8 | l << 4 | std::max(l - 2, 0));
            }
        frames.push_back(px);
    }
    return frames;
}

// Pixels go out lowest byte first, so 0xFF102030 becomes 30 20 10 FF, which is blue, green, red,
// alpha. Each frame should hold w x h pixels; the count is not checked here.
std::vector<uint8_t> AnimTex8888Bytes(int w, int h, const std::vector<std::vector<uint32_t>>& frames) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& f : frames) {
        std::vector<uint8_t> b;
        for (uint32_t p : f)
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(p >> (8 * k)));
        bytes.push_back(b);
    }
    return AnimTexBytes(true, w, h, bytes);
}

std::vector<uint8_t> AnimTex4444Bytes(int w, int h, const std::vector<std::vector<uint16_t>>& frames) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const auto& f : frames) {
        std::vector<uint8_t> b;
        for (uint16_t p : f) {
            // Low byte first here too: 0xFCCA becomes CA FC.
            b.push_back(static_cast<uint8_t>(p));
            b.push_back(static_cast<uint8_t>(p >> 8));
        }
        bytes.push_back(b);
    }
    return AnimTexBytes(false, w, h, bytes);
}

bool WriteSkyFiles(const std::string& root, std::string* error) {
    for (const SkyDomeLook& look : SkyDomeLooks()) {
        const GlbScene scene = SkyDomeScene(look);
        // No ".LOD" side file: a dome is always far, and its reduced levels would leave out
        // the rings near the zenith.
        if (!WriteFileBytes(root, "grn_model/" + look.file, GlbBytes(scene), error)) return false;
        // Writes the very bytes embedded in the model, under the image's name in the scene, so
        // both copies agree.
        if (!WriteFileBytes(root, "CacheTex/" + scene.images[0].name, scene.images[0].png, error)) return false;
    }
    return WriteSkyTextures(root, error);
}

bool WriteSkyTextures(const std::string& root, std::string* error) {
    const uint8_t white[3] = {250, 250, 255}, fire[3] = {255, 120, 40};
    const struct {
        const char* file;
        int side;
        const uint8_t* colour;
        // A different seed per texture gives each its own arrangement of puffs.
        uint32_t seed;
    } clouds[] = {{"sky/cloud-lg.al8", kCloudLargeSide, white, 11},
                  {"sky/cloud-sm.al8", kCloudSmallSide, white, 23},
                  {"sky/firecloud-lg.al8", kCloudLargeSide, fire, 37},
                  {"sky/firecloud-sm.al8", kCloudSmallSide, fire, 41}};
    for (const auto& c : clouds)
        if (!WriteFileBytes(root, c.file, AnimTex8888Bytes(c.side, c.side, {CloudPixels(c.side, c.colour, c.seed)}),
                            error))
            return false;
    // Reached only when all the clouds were written; its result is the result of the whole
    // function.
    return WriteFileBytes(root, "sky/moon.al4", AnimTex4444Bytes(kMoonSide, kMoonSide, MoonFrames()), error);
}

}  // namespace kit

VX_DEMO_STEP(sky_files, 30, kit::WriteSkyStep);
