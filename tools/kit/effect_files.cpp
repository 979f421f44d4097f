// The screen effects and the water shaders, surface pictures and bump image.
//
// Bloom: the scene a touch darker ("CurrentEye") plus a soft glow of its bright parts
// ("CurrentBrightness") gathered from a ring of eight taps 5 pixels out ("rcpres" holds the
// screen size in pixels): nine reads a pixel keep it cheap on software renderers. Toon: the
// picture smoothed over half a pixel ("KuwaOffset"), its brightness cut into four bands with
// the hue kept, and dark outlines where the brightness changes sharply (taps at a fifth of
// "EdgeOffset", about one pixel).
// Water: the surface texture shifted by two scrolling layers of the bump map, tinted by the
// pixel constant c0 (rgb x 2, alpha), with a glint on the ripple crests that grows at
// grazing angles; the BSP water surfaces take one bump layer and light the surface with
// their face lightmap (stage 2).
#include "tools/kit/effect_files.h"

#include <cmath>

#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace kit {
namespace {

const char* kBloomEffect = R"(// Bloom: scene x CurrentEye + glow of the bright parts x CurrentBrightness.
#param CurrentEye 0
#param CurrentBrightness 1
#param rcpres 2
#texture tex1 0
#texture tex2 1
#pixel
const float kThreshold = 0.6;
const vec2 kRing[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                              vec2(0.7071, 0.7071), vec2(-0.7071, 0.7071), vec2(0.7071, -0.7071),
                              vec2(-0.7071, -0.7071));
vec3 bright(vec3 s) { return max(s - vec3(kThreshold), vec3(0.0)) / (1.0 - kThreshold); }
void vx_main() {
    vec2 px = 1.0 / max(c[2].xy, vec2(1.0));
    vec3 base = texture(s0, v_tex0).rgb;
    vec3 glow = bright(base) * 0.2;
    for (int i = 0; i < 8; ++i) glow += bright(texture(s1, v_tex0 + kRing[i] * px * 5.0).rgb) * 0.1;
    out_color = vec4(clamp(base * c[0].x + glow * c[1].x * 0.5, 0.0, 1.0), 1.0);
}
)";

const char* kToonEffect = R"(// Toon: smoothed picture in four brightness bands with dark outlines.
#param EdgeOffset 0
#param KuwaOffset 1
#pixel
float luma(vec3 v) { return dot(v, vec3(0.299, 0.587, 0.114)); }
vec3 smoothed(vec2 uv) {
    vec2 k = c[1].xy;
    return 0.25 * (texture(s0, uv + k).rgb + texture(s0, uv - k).rgb + texture(s0, uv + vec2(k.x, -k.y)).rgb +
                   texture(s0, uv + vec2(-k.x, k.y)).rgb);
}
void vx_main() {
    vec3 col = smoothed(v_tex0);
    vec2 e = c[0].xy * 0.2;
    float left = luma(texture(s0, v_tex0 - vec2(e.x, 0.0)).rgb);
    float right = luma(texture(s0, v_tex0 + vec2(e.x, 0.0)).rgb);
    float up = luma(texture(s0, v_tex0 - vec2(0.0, e.y)).rgb);
    float down = luma(texture(s0, v_tex0 + vec2(0.0, e.y)).rgb);
    float edge = length(vec2(right - left, down - up));
    float y = luma(col);
    float band = (min(floor(y * 4.0), 3.0) + 0.5) / 4.0;
    vec3 toon = y > 0.001 ? clamp(col * (band / y), 0.0, 1.0) : vec3(0.0);
    out_color = vec4(mix(toon, vec3(0.0), smoothstep(0.2, 0.35, edge)), 1.0);
}
)";

const char* kWaterVertexCommon =
    R"(// Water vertex program. c4-c7: (world x view x projection) transposed; c9-c12: world
// transposed; c13: eye; c17: bump scroll; c18: up; c20: fog start, end, 1 / (end - start).
void water_common(vec3 pos, vec2 surface, vec2 bumpUv) {
    vec4 p = vec4(pos, 1.0);
    vx_position(vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7])));
    vec3 wp = vec3(dot(p, c[9]), dot(p, c[10]), dot(p, c[11]));
    v_tex0 = bumpUv + c[17].xy;
    v_tex1 = surface;
    v_tex2 = bumpUv * 0.5 - c[17].yx;
    vec3 toEye = c[13].xyz - wp;
    float facing = abs(dot(normalize(toEye + vec3(0.0, 0.0001, 0.0)), c[18].xyz));
    v_specular = vec4(1.0 - facing, 0.0, 0.0, 1.0);
    v_fog = c[20].z > 0.0 ? clamp((c[20].y - length(toEye)) * c[20].z, 0.0, 1.0) : 1.0;
}
)";

const char* kWaterVertexModel = R"(// BSP water surfaces: position, surface and face lightmap coordinates.
void vx_main() {
    water_common(in_pos.xyz, in_tex0, in_tex0 * 4.0);
    v_tex2 = in_tex1;
    v_diffuse = vec4(1.0);
}
)";

const char* kWaterVertexTerrain =
    R"(// Terrain water: position, colour (alpha: the water's opacity), one coordinate set.
void vx_main() {
    water_common(in_pos.xyz, in_tex0, in_tex0);
    v_diffuse = in_diffuse;
}
)";

const char* kWaterPixelModel =
    R"(// BSP water pixel program. s0: bump map; s1: surface; s2: the face lightmap; c0: tint (rgb x 2)
// and opacity.
void vx_main() {
    vec2 b = texture(s0, v_tex0).rg * 2.0;
    vec4 surface = texture(s1, v_tex1 + b * 0.04);
    vec3 light = texture(s2, v_tex2).rgb;
    float glint = pow(clamp(0.5 * (b.x + b.y), 0.0, 1.0), 3.0) * (0.3 + 0.7 * v_specular.x);
    vec3 rgb = surface.rgb * c[0].rgb * 2.0 * (0.4 + 1.2 * light) + vec3(glint * 0.5);
    out_color = vec4(clamp(rgb, 0.0, 1.0), c[0].a * v_diffuse.a);
}
)";

const char* kWaterPixel =
    R"(// Water pixel program. s0, s2: bump map layers; s1: surface; c0: tint (rgb x 2) and opacity.
void vx_main() {
    vec2 b = texture(s0, v_tex0).rg + texture(s2, v_tex2).rg;
    vec4 surface = texture(s1, v_tex1 + b * 0.04);
    float glint = pow(clamp(0.5 * (b.x + b.y), 0.0, 1.0), 3.0) * (0.3 + 0.7 * v_specular.x);
    vec3 rgb = surface.rgb * c[0].rgb * 2.0 + vec3(glint * 0.5);
    out_color = vec4(clamp(rgb, 0.0, 1.0), c[0].a * v_diffuse.a);
}
)";

// The water pictures: waves of two colours, by art index (sky, sewer, pool, lava).
constexpr uint32_t kArtColours[4][2] = {
    {0x4070B0, 0xA0C8F0}, {0x283020, 0x506048}, {0x1858A0, 0x60B0E0}, {0x801000, 0xF0A020}};

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 255), cb = static_cast<float>((b >> shift) & 255);
        out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

}  // namespace

std::string ScreenEffectText(const std::string& name) {
    if (name == "CEL_shader.fx") return kBloomEffect;
    if (name == "IP_cartoon.fx") return kToonEffect;
    return {};
}

std::string WaterShaderText(const std::string& name) {
    if (name == "BumpWaveF.vso") return std::string(kWaterVertexCommon) + kWaterVertexModel;
    if (name == "BumpWaveFQ.vso") return std::string(kWaterVertexCommon) + kWaterVertexTerrain;
    if (name == "BumpWaveP.pso") return kWaterPixelModel;
    if (name == "BumpWavePQ.pso") return kWaterPixel;
    return {};
}

std::vector<uint8_t> WaterArtBytes(int index) {
    const int n = kWaterArtSide;
    const uint32_t* colours = kArtColours[index & 3];
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n);
    const float k = 2.0f * 3.14159265f / static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float t = 0.5f + 0.25f * std::sin(3.0f * k * static_cast<float>(x)) +
                      0.25f * std::sin(2.0f * k * static_cast<float>(y + x));
            pixels[static_cast<size_t>(y) * n + x] = Mix(colours[0], colours[1], t);
        }
    return Bmp24Bytes(n, n, pixels);
}

std::vector<uint8_t> WaterBumpBytes() {
    const int n = kWaterArtSide;
    std::vector<uint8_t> heights(static_cast<size_t>(n) * n);
    const float k = 2.0f * 3.14159265f / static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Ripples that tile: whole periods across the image.
            float h = std::sin(4.0f * k * static_cast<float>(x)) + std::sin(3.0f * k * static_cast<float>(y)) +
                      0.5f * std::sin(5.0f * k * static_cast<float>(x + 2 * y));
            heights[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(128.0f + 40.0f * h);
        }
    return Bmp8Bytes(n, n, heights);
}

bool WriteScreenEffects(const std::string& root, std::string* error) {
    for (const char* name : {"CEL_shader.fx", "IP_cartoon.fx"})
        if (!WriteFileText(root, std::string("Shaders/") + name, ScreenEffectText(name), error)) return false;
    return true;
}

bool WriteWaterFiles(const std::string& root, std::string* error) {
    for (const char* name : {"BumpWaveF.vso", "BumpWaveP.pso", "BumpWaveFQ.vso", "BumpWavePQ.pso"})
        if (!WriteFileText(root, std::string("Shaders/") + name, WaterShaderText(name), error)) return false;
    const char* art[4] = {"skywrapE.bmp", "sewerceilingB01.bmp", "poolwater00.bmp", "lavawater00.bmp"};
    for (int i = 0; i < 4; ++i)
        if (!WriteFileBytes(root, std::string("waterart/") + art[i], WaterArtBytes(i), error)) return false;
    return WriteFileBytes(root, "waterart/WaterbumpB01.bmp", WaterBumpBytes(), error);
}

}  // namespace kit

VX_DEMO_STEP(screen_effects, 30, kit::WriteScreenEffects);
VX_DEMO_STEP(water_files, 30, kit::WriteWaterFiles);
