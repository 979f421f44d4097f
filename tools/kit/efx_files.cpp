/*
 * Draws a set of small animated effect pictures from formulas and turns simple outlines into
 * effect models, then writes both below a root folder. A table row gives a picture its name, shape
 * and colour; Coverage turns the shape into a 0..1 strength per pixel, EfxTexturePixels makes that
 * the alpha and the colour, and EfxTextureBytes packs the frames in the pixel format the file
 * extension asks for. Models start as a profile that EfxModelScene sweeps about the z axis, with a
 * flat-coloured picture and a turning clip. The lists are built on first use and then stay fixed,
 * and a model's place in its list is the number by which its scene is requested.
 */
#include "tools/kit/efx_files.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/datakit.h"
#include "tools/kit/sky_files.h"

namespace kit {

namespace {

constexpr double kPi = 3.14159265358979;

using S = EfxShape;

// Stem, shape and colour of every texture; ".al4" stems are marked by a trailing '#'.
struct LookRow {
    // Must not be empty, since EfxTextureLooks reads its last character.
    const char* stem;
    EfxShape shape;
    // The rim colour; EfxTexturePixels lightens it toward white where the shape is strong.
    uint8_t r, g, b;
};

constexpr LookRow kLookRows[] = {
    {"torchglow", S::Glow, 255, 180, 90},
    {"ground_circ_blue", S::Ring, 70, 120, 255},
    {"ground_circ_gold", S::Ring, 255, 200, 60},
    {"force_sphereblue", S::Bubble, 90, 140, 255},
    {"blastnovaA", S::Nova, 255, 150, 60},
    {"blastnovaB", S::Nova, 255, 220, 120},
    {"icenova", S::Nova, 150, 220, 255},
    {"firenova", S::Nova, 255, 90, 20},
    {"icecrys", S::Shard, 170, 230, 255},
    {"iceball", S::Glow, 160, 220, 255},
    {"icegas", S::Smoke, 190, 230, 255},
    {"iceshard", S::Shard, 200, 240, 255},
    {"lightning", S::Bolt, 200, 200, 255},
    {"locustA", S::Spot, 90, 80, 30},
    {"locustB", S::Spot, 110, 90, 40},
    {"locustC", S::Spot, 70, 60, 20},
    {"ground_circ_green", S::Ring, 80, 230, 90},
    {"ground_circ_orange", S::Ring, 255, 140, 40},
    {"ground_circ_purple", S::Ring, 180, 80, 255},
    {"ground_circ_red", S::Ring, 255, 50, 40},
    {"BlackLA", S::Bolt, 60, 20, 90},
    {"BlackLB", S::Bolt, 50, 10, 70},
    {"BlackLC", S::Bolt, 70, 30, 100},
    {"rockchunk", S::Shard, 120, 100, 80},
    {"rockshard", S::Shard, 140, 120, 100},
    {"painsting", S::Star, 255, 60, 60},
    {"spark", S::Star, 255, 240, 160},
    {"pcshadowglow", S::Glow, 60, 40, 90},
    {"fbolt", S::Bolt, 255, 120, 30},
    {"shadghostglow", S::Glow, 90, 60, 130},
    {"gbolt", S::Bolt, 90, 255, 90},
    {"ebolt", S::Bolt, 140, 190, 255},
    {"p_gas", S::Smoke, 120, 200, 60},
    {"p_shocker", S::Star, 180, 200, 255},
    {"p_standard", S::Glow, 255, 255, 255},
    {"1explo", S::Flame, 255, 160, 40},
    {"gasexplo#", S::Smoke, 140, 220, 70},
    {"newbeam", S::Beam, 255, 255, 255},
    {"bloodspot", S::Spot, 170, 10, 10},
    {"eshieldred#", S::Shield, 255, 60, 50},
    {"eshieldpurple#", S::Shield, 190, 80, 255},
    {"eshieldass#", S::Shield, 120, 255, 200},
    {"bstar", S::Star, 100, 150, 255},
    {"ystar", S::Star, 255, 230, 80},
    {"smoke", S::Smoke, 150, 150, 150},
    {"fire", S::Flame, 255, 120, 20},
    {"fireglow", S::Glow, 255, 110, 30},
    {"swordtrail", S::Beam, 220, 230, 255},
    {"bloodmummy", S::Spot, 120, 20, 10},
    {"blueglow", S::Glow, 70, 130, 255},
    {"abolt", S::Bolt, 255, 90, 200},
    {"bbolt", S::Bolt, 90, 140, 255},
    {"cbolt", S::Bolt, 90, 240, 240},
    {"yellowglow", S::Glow, 255, 230, 70},
    {"ostar", S::Star, 255, 150, 40},
    {"rstar", S::Star, 255, 60, 50},
    {"dbolt", S::Bolt, 160, 60, 220},
    {"swordglow", S::Glow, 230, 240, 255},
    {"fireswordtrail", S::Beam, 255, 130, 30},
    {"dksmoke", S::Smoke, 60, 55, 50},
    {"horntx", S::Ring, 230, 210, 150},
    {"shadglow", S::Glow, 80, 50, 110},
    {"grnsmoke", S::Smoke, 90, 170, 80},
    {"shadsmoke", S::Smoke, 70, 50, 90},
    {"roaddust", S::Smoke, 170, 150, 110},
    {"bloodrock", S::Shard, 140, 30, 20},
    {"nstar", S::Star, 230, 230, 255},
    {"gstar", S::Star, 90, 255, 100},
    {"redsmoke", S::Smoke, 200, 60, 50},
    {"yelsmoke", S::Smoke, 220, 200, 80},
    {"greenglow", S::Glow, 80, 255, 100},
    {"bubble", S::Bubble, 200, 230, 255},
    {"mist", S::Smoke, 210, 220, 230},
    {"vapor", S::Smoke, 230, 235, 240},
    {"redgemglow", S::Glow, 255, 40, 60},
    {"ghostglow", S::Glow, 200, 220, 255},
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Repeatable noise: the same inputs give the same value, so the files come out alike on each run.
// The sums and products are unsigned and may wrap. The closing shift folds high bits into the low
// ones, which matters because Coverage keeps only the lowest eight.
uint32_t Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Coverage 0..1 of a shape at (x, y) in -1..1, frame phase t in 0..1.
double Coverage(EfxShape shape, double x, double y, double t, int px, int py, int frame) {
    // Distance from the centre; it passes 1 toward the corners, about 1.41 at the very corner.
    const double r = std::sqrt(x * x + y * y);
    // Falls in a straight line from 1 at the centre to 0 at r = 1, so shapes multiplied by it
    // leave the corners clear.
    const double glow = Clamp01(1.0 - r);
    switch (shape) {
        // The pulse swings between 0.7 and 1.0 of full strength, one whole cosine over the loop.
        case S::Glow:
            return glow * glow * (0.85 + 0.15 * std::cos(t * 2 * kPi));
        // The star turns a quarter turn over the loop. Its four arms look the same after a quarter
        // turn, so the last frame leads back into the first.
        case S::Star: {
            const double a = t * kPi / 2, c = std::cos(a), s = std::sin(a);
            const double u = x * c - y * s, v = x * s + y * c;
            // One arm pair per term: it fades out 1/6 from its axis and at length 1. The cubed
            // glow below fills in the centre.
            const double arms = std::max(Clamp01(1 - std::fabs(u) * 6) * Clamp01(1 - std::fabs(v)),
                                         Clamp01(1 - std::fabs(v) * 6) * Clamp01(1 - std::fabs(u)));
            return std::max(arms, glow * glow * glow);
        }
        // A soft circle at radius 0.75 with six brighter stretches. The factor 6 must stay whole,
        // or a seam would show where atan2 jumps from pi to -pi; over the loop the pattern moves
        // on by one stretch.
        case S::Ring:
            return std::exp(-std::pow((r - 0.75) / 0.1, 2)) *
                   (0.8 + 0.2 * std::cos(std::atan2(y, x) * 6 + t * 2 * kPi));
        // The ring grows from radius 0.3 toward 0.85 while fading toward half strength. This is a
        // one-way burst: repeating it jumps back to the small ring.
        case S::Nova: {
            const double at = 0.3 + 0.55 * t;
            return std::exp(-std::pow((r - at) / 0.12, 2)) * (1.0 - 0.5 * t);
        }
        // Integer division gives blocks of 4 x 4 pixels one noise value, and the frame number as
        // seed changes the blocks from frame to frame. The noise scales the glow by 0.55 to 1.0,
        // so it never opens holes.
        case S::Smoke: {
            const double n = (Hash(px / 4, py / 4, frame) & 0xFF) / 255.0;
            return glow * (0.55 + 0.45 * n);
        }
        // An oval, narrower in x than in y, whose centre sways between y = -0.2 and y = -0.4,
        // toward the first rows of the picture.
        case S::Flame: {
            const double lift = y + 0.3 + 0.1 * std::sin(t * 2 * kPi);
            const double body = Clamp01(1.0 - std::sqrt(x * x * 2.5 + lift * lift * 0.8));
            return body * body;
        }
        case S::Bolt:
            return Clamp01(1.0 - std::fabs(y + 0.15 * std::sin(x * 9 + t * 2 * kPi)) * 5) * Clamp01(1.0 - x * x);
        // A diamond reaching about 0.45 in x and 1 in y. It ignores t, as do the bubble, shield
        // and spot, so their frames are all alike.
        case S::Shard:
            return Clamp01(1.0 - (std::fabs(x) * 2.2 + std::fabs(y)));
        // A thin rim at radius 0.8 and a small highlight of radius 0.2 off centre; max keeps the
        // stronger instead of adding them past 1.
        case S::Bubble:
            return std::max(std::exp(-std::pow((r - 0.8) / 0.08, 2)),
                            Clamp01(1 - std::hypot(x + 0.35, y + 0.35) * 5) * 0.9);
        // The brightness wave has two whole periods across x from -1 to 1, so the beam's left and
        // right edges match when repeated.
        case S::Beam:
            return Clamp01(1.0 - std::fabs(y) * 1.6) * (0.8 + 0.2 * std::cos(x * kPi * 2 + t * 2 * kPi));
        // A bright rim at radius 0.85 over an even fill of 0.25 that stops at the rim.
        case S::Shield:
            return std::max(std::exp(-std::pow((r - 0.85) / 0.08, 2)), r < 0.85 ? 0.25 : 0.0);
        case S::Spot:
            return Clamp01(1.0 - r * 1.6);
    }
    // Reached only by a shape value that has no case above; it draws nothing.
    return 0.0;
}

// Clamps before rounding: 255 becomes 255.5 and is cut to 255, so the cast cannot overflow.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// The length test comes first so that size - 4 cannot wrap below zero. The match is
// case-sensitive.
bool Is4444(const std::string& file) { return file.size() > 4 && file.compare(file.size() - 4, 4, ".al4") == 0; }

// Model shapes: a profile (radius, height) turned about the up axis.
struct ModelLook {
    std::string file;
    // Needs at least two points, because EfxModelScene divides by the count less one. The order of
    // the points sets the v coordinate.
    std::vector<std::pair<float, float>> profile;
    uint8_t colour[3];
};

// A circle beside the axis, which becomes a torus when turned. Point 8 falls on point 0 again to
// close the tube. Ring(6, 0.6, 4) spans radius 5.4 to 6.6 and height 3.4 to 4.6; a tube wider than
// the radius would cross the axis.
std::vector<std::pair<float, float>> Ring(float radius, float tube, float height) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i <= 8; ++i) {
        const double a = 2 * kPi * i / 8;
        p.emplace_back(radius + tube * static_cast<float>(std::cos(a)),
                       height + tube * static_cast<float>(std::sin(a)));
    }
    return p;
}

// A half circle from the lower pole to the upper one, raised so that it stands on height 0.
// Sphere(16) runs from (0, 0) through (16, 16) to (0, 32).
std::vector<std::pair<float, float>> Sphere(float radius) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i <= 8; ++i) {
        const double a = kPi * i / 8 - kPi / 2;
        p.emplace_back(radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(1 + std::sin(a)));
    }
    return p;
}

// The order here is the model number used by EfxModelFiles and EfxModelScene, so both must read
// this one list.
const std::vector<ModelLook>& ModelLooks() {
    static const std::vector<ModelLook> looks = [] {
        std::vector<ModelLook> v;
        // The game asks for "BOTMISSILE.grn"; the model reader takes such names as ".gr2".
        v.push_back({"BOTMISSILE.gr2", {{0, 0}, {2, 3}, {2, 6}, {0, 9}}, {200, 200, 210}});
        const char* arcs[] = {"BLUE", "CYAN", "GOLD", "GREEN", "HOLD", "ORANGE", "PURPLE", "RED", "WHITE"};
        // Names and colours pair up by position, and the loop count is written out: a new entry
        // needs a change in all three places. The groups below work the same way.
        const uint8_t arcColours[][3] = {{70, 120, 255}, {80, 230, 240},  {255, 200, 60},
                                         {80, 230, 90},  {200, 200, 200}, {255, 140, 40},
                                         {180, 80, 255}, {255, 50, 40},   {250, 250, 250}};
        for (int i = 0; i < 9; ++i)
            v.push_back({std::string("BANEARC_") + arcs[i] + ".GR2",
                         Ring(6, 0.6f, 4),
                         {arcColours[i][0], arcColours[i][1], arcColours[i][2]}});
        const char* radiance[] = {"RED", "BLUE", "CYAN", "GOLD", "GREEN", "PURPLE"};
        const uint8_t radianceColours[][3] = {{255, 60, 50},  {70, 120, 255}, {80, 230, 240},
                                              {255, 200, 60}, {80, 230, 90},  {180, 80, 255}};
        // The profile climbs the outside of a cone, crosses a narrow lip at height 10 and comes
        // back down inside, giving an open funnel with a thin wall.
        for (int i = 0; i < 6; ++i)
            v.push_back({std::string("RADIANCE") + radiance[i] + "B.GR2",
                         {{0.5f, 0}, {6, 10}, {5.5f, 10}, {0, 0.5f}},
                         {radianceColours[i][0], radianceColours[i][1], radianceColours[i][2]}});
        const char* spheres[] = {"PRISMATIC", "GOLDBLUE", "CYANBLUE", "GREEN", "FIRE", "BREATHOFAIR"};
        const uint8_t sphereColours[][3] = {{230, 200, 255}, {200, 190, 120}, {90, 200, 250},
                                            {80, 230, 90},   {255, 110, 30},  {220, 240, 255}};
        for (int i = 0; i < 6; ++i)
            v.push_back({std::string("EFX_MAGICSPHERE_") + spheres[i] + ".GR2",
                         Sphere(16),
                         {sphereColours[i][0], sphereColours[i][1], sphereColours[i][2]}});
        v.push_back({"GRIPPINGVINES_BASEMODEL.GR2", {{0, 0}, {9, 0}, {6, 5}, {7, 9}, {2, 12}, {0, 12}}, {60, 140, 40}});
        v.push_back({"ICESHARDMODELA.GR2", {{0, 0}, {2, 5}, {0, 12}}, {190, 230, 255}});
        v.push_back({"ICESHARDMODELB.GR2", {{0, 0}, {3, 3}, {0, 8}}, {170, 220, 255}});
        const char* shields[] = {"blue", "gold", "green", "red"};
        const uint8_t shieldColours[][3] = {{70, 120, 255}, {255, 200, 60}, {80, 230, 90}, {255, 50, 40}};
        // A flat disc of radius 12 and thickness 1, closed below and above because the profile
        // starts and ends on the axis.
        for (int i = 0; i < 4; ++i)
            v.push_back({std::string("Shield_Mystic_") + shields[i] + "_basemodel.GR2",
                         {{0, 0}, {12, 0}, {12, 1}, {0, 1}},
                         {shieldColours[i][0], shieldColours[i][1], shieldColours[i][2]}});
        v.push_back({"TargetPointer_V3.GR2", {{0, 0}, {4, 8}, {0, 8}}, {255, 230, 80}});
        return v;
    }();
    return looks;
}

// Shared by the model scenes and the separate animation scenes, so the node has the same name in
// both.
constexpr const char* kRootNode = "EFX_ROOT";
constexpr int kTurnSegments = 16;

// The turning animation of a model: one full turn about the up axis in four seconds.
GlbAnimation TurnAnimation(const std::string& name) {
    GlbChannel c;
    // Index of the root node, which the scene builders must therefore add first.
    c.node = 0;
    c.path = GlbRotation;
    // Keys stand 90 degrees apart so that interpolation has one clear short way round. Keys at 0
    // and 360 degrees alone are the same orientation and would show no turn.
    for (int k = 0; k <= 4; ++k) {
        float q[4];
        AxisAngleQuat(0, 0, 1, static_cast<float>(kPi / 2 * k), q);
        c.times.push_back(static_cast<float>(k));
        c.values.insert(c.values.end(), q, q + 4);
    }
    return GlbAnimation{name, {c}};
}

// Models are written only if all textures succeeded.
bool WriteEfxStep(const std::string& root, std::string* error) {
    return WriteEfxTextures(root, error) && WriteEfxModels(root, error);
}

}  // namespace

const std::vector<EfxTextureLook>& EfxTextureLooks() {
    static const std::vector<EfxTextureLook> looks = [] {
        std::vector<EfxTextureLook> v;
        for (const LookRow& r : kLookRows) {
            std::string stem = r.stem;
            // The marker chooses the extension and is then dropped: "gasexplo#" gives
            // "efxgfx/gasexplo.al4", "smoke" gives "efxgfx/smoke.al8".
            const bool wide = stem.back() != '#';
            if (!wide) stem.pop_back();
            v.push_back({"efxgfx/" + stem + (wide ? ".al8" : ".al4"), r.shape, {r.r, r.g, r.b}});
        }
        // Added by hand because it lies in another folder than the table's rows.
        v.push_back({"efxgfx_VX5150/targetpointer.al8", S::Shard, {255, 230, 80}});
        return v;
    }();
    return looks;
}

std::vector<uint32_t> EfxTexturePixels(const EfxTextureLook& look, int side, int frame, int frames) {
    std::vector<uint32_t> out(static_cast<size_t>(side) * static_cast<size_t>(side));
    // t stops short of 1, so a looping shape does not show its first frame twice: four frames get
    // 0, 0.25, 0.5 and 0.75.
    const double t = frames > 1 ? static_cast<double>(frame) / frames : 0.0;
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            // Samples pixel centres, which keeps the picture symmetric: with side 64 the first is
            // at -0.984 and the last at 0.984.
            const double x = (px + 0.5) / side * 2 - 1, y = (py + 0.5) / side * 2 - 1;
            const double a = Clamp01(Coverage(look.shape, x, y, t, px, py, frame));
            // The core runs toward white; the rim keeps the colour.
            const double core = a * a * 0.5;
            // At full coverage the colour goes halfway to white: a channel of 60 becomes 157.5,
            // stored as 158. Clear pixels still carry the plain colour, since it is not multiplied
            // by alpha.
            const uint8_t r = Byte(look.colour[0] + (255 - look.colour[0]) * core);
            const uint8_t g = Byte(look.colour[1] + (255 - look.colour[1]) * core);
            const uint8_t b = Byte(look.colour[2] + (255 - look.colour[2]) * core);
            // Alpha is widened to unsigned before the shift, as 255 << 24 does not fit a signed
            // int.
            out[static_cast<size_t>(py) * side + px] =
                static_cast<uint32_t>(Byte(a * 255)) << 24 | static_cast<uint32_t>(r) << 16 | g << 8 | b;
        }
    return out;
}

std::vector<uint8_t> EfxTextureBytes(const EfxTextureLook& look, int side, int frames) {
    std::vector<std::vector<uint32_t>> wide;
    for (int f = 0; f < frames; ++f) wide.push_back(EfxTexturePixels(look, side, f, frames));
    if (!Is4444(look.file)) return AnimTex8888Bytes(side, side, wide);
    std::vector<std::vector<uint16_t>> narrow;
    for (const auto& frame : wide) {
        std::vector<uint16_t> n;
        // Keeps the top four bits of each channel without rounding: 0xFF9C5032 becomes 0xF953.
        for (uint32_t p : frame)
            n.push_back(static_cast<uint16_t>((p >> 28) << 12 | ((p >> 20) & 15) << 8 | ((p >> 12) & 15) << 4 |
                                              ((p >> 4) & 15)));
        narrow.push_back(n);
    }
    return AnimTex4444Bytes(side, side, narrow);
}

// Stops at the first failed write; files written before it stay in place.
bool WriteEfxTextures(const std::string& root, std::string* error) {
    for (const EfxTextureLook& look : EfxTextureLooks())
        if (!WriteFileBytes(root, look.file, EfxTextureBytes(look, kEfxTextureSide, kEfxTextureFrames), error))
            return false;
    return true;
}

const std::vector<std::string>& EfxModelFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> v;
        for (const ModelLook& m : ModelLooks()) v.push_back(m.file);
        return v;
    }();
    return files;
}

// The start of each name matters: EfxAnimationScene picks the kind of clip from it.
const std::vector<std::string>& EfxModelAnimationFiles() {
    static const std::vector<std::string> files = {"RadianceB_activate.GR2", "GrippingVines_ReadyInactive.GR2",
                                                   "GrippingVines_Activate.GR2", "GrippingVines_ReadyActive.GR2",
                                                   "GrippingVines_Deactivate.GR2"};
    return files;
}

GlbScene EfxModelScene(int number) {
    // at() throws for a number outside the list; a negative one becomes a huge index and throws
    // too.
    const ModelLook& look = ModelLooks().at(static_cast<size_t>(number));
    GlbScene scene;
    const std::string stem = look.file.substr(0, look.file.find('.'));
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {look.colour[0], look.colour[1], look.colour[2], 255});
    scene.images.push_back({"EFX_" + stem + ".png", PngBytes(4, 4, rgba), ""});
    scene.materials.push_back({"EFX_" + stem, 0});
    GlbMesh m;
    m.name = "EFX";
    const size_t rows = look.profile.size();
    // Each profile point gives 17 vertices. The last repeats the first one's place but has u = 1
    // instead of 0, so the texture closes round the model without running backwards.
    for (size_t i = 0; i < rows; ++i)
        for (int s = 0; s <= kTurnSegments; ++s) {
            const double a = 2 * kPi * s / kTurnSegments;
            const auto [radius, height] = look.profile[i];
            const float c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
            m.positions.insert(m.positions.end(), {radius * c, radius * sn, height});
            // Normals point straight out from the axis whatever the profile's slope, and so stay
            // unit length even where the radius is 0.
            m.normals.insert(m.normals.end(), {c, sn, 0.0f});
            m.uvs.insert(m.uvs.end(), {static_cast<float>(s) / kTurnSegments, static_cast<float>(i) / (rows - 1)});
        }
    GlbPrimitive prim;
    prim.material = 0;
    const uint32_t row = kTurnSegments + 1;
    // Written as i + 1 < rows because rows - 1 would wrap for an empty profile.
    for (uint32_t i = 0; i + 1 < rows; ++i)
        for (uint32_t s = 0; s < kTurnSegments; ++s) {
            // Corners of one cell: a and b on this row, c and d on the next. For i = 1, s = 2 they
            // are 19, 20, 36 and 37.
            const uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
            // Both faces: effect models are seen from inside and out.
            prim.indices.insert(prim.indices.end(), {a, b, d, a, d, c, a, d, b, a, c, d});
        }
    m.primitives.push_back(prim);
    scene.meshes.push_back(m);
    GlbNode node;
    node.name = kRootNode;
    node.mesh = 0;
    scene.nodes.push_back(node);
    scene.animations.push_back(TurnAnimation(stem));
    return scene;
}

GlbScene EfxAnimationScene(const std::string& file) {
    GlbScene scene;
    GlbNode node;
    node.name = kRootNode;
    scene.nodes.push_back(node);
    // Case-sensitive, so it matches "RadianceB_activate.GR2" but not names in capitals.
    if (file.rfind("Radiance", 0) == 0) {
        GlbChannel grow;
        grow.node = 0;
        grow.path = GlbScale;
        grow.times = {0.0f, 0.5f, 2.0f};
        // Three scales per key: a fifth of full size at the start, full size with z stretched to
        // 1.2 at half a second, then settled at 1 by two seconds.
        grow.values = {0.2f, 0.2f, 0.2f, 1.0f, 1.0f, 1.2f, 1.0f, 1.0f, 1.0f};
        scene.animations.push_back({file, {grow}});
    } else {
        scene.animations.push_back(TurnAnimation(file));
    }
    return scene;
}

bool WriteEfxModels(const std::string& root, std::string* error) {
    for (size_t n = 0; n < EfxModelFiles().size(); ++n) {
        const GlbScene scene = EfxModelScene(static_cast<int>(n));
        if (!WriteFileBytes(root, "grn_model/" + EfxModelFiles()[n], GlbBytes(scene), error)) return false;
        // Relies on EfxModelScene adding exactly one picture; the PNG held in the scene is also
        // written as a file of its own.
        if (!WriteFileBytes(root, "CacheTex/" + scene.images[0].name, scene.images[0].png, error)) return false;
    }
    for (const std::string& file : EfxModelAnimationFiles())
        if (!WriteFileBytes(root, "grn_model/" + file, GlbBytes(EfxAnimationScene(file)), error)) return false;
    return true;
}

}  // namespace kit

VX_DEMO_STEP(efx_files, 40, kit::WriteEfxStep);
