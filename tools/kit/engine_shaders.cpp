// The indoor-lighting effect: up to three texture layers (base, light map, detail) under an
// ambient term and one omni light, each layer weighted by its map amount and switched by
// its layer enable. The fixed vertex stage transforms; the pixel program lights.
#include "tools/kit/engine_shaders.h"

#include "tools/kit/datakit.h"

namespace kit {
namespace {

const char* kDeclarations = R"(// Indoor lighting (engine shader 11).
#param vEyePos 0 vector EYEPOSITION
#param vAmbValue 1 vector AMBVALUE
#param OmniPosArray 2 vector OMNI_LIGHT_POS_ARRAY
#param OmniColorArray 6 vector OMNI_LIGHT_COLOR_ARRAY
#param OmniTangeArray 10 vector OMNI_LIGHT_RANGE_ARRAY
#param MapAmounts 11 scalar MAP_AMOUNTS
#param layerEnable 13 scalar LAYER_ENABLE_ARRAY
#param mUVTransform1 16 matrix TS_TEXTURE0
#param mWVP 20 matrix WORLDVIEWPROJECTION
#param mWorldI 24 matrix WORLDI
#param defaultLM 28 vector
#texture inTexture1 0 TEXTURE1
#texture inTexture2 1 TEXTURE2
#texture inTexture3 2 TEXTURE3
)";

// The techniques: each one pass of a model 1.1 vertex stage and a model 2.0 pixel program,
// named after its id.
const char* const kTechniqueIds[] = {"00000001", "00000002", "00000012", "00000101", "00000121", "00000021", "00001001",
                                     "00002222", "00002202", "00001121", "00001221", "00002221", "00001202", "00001111",
                                     "00000202", "00001101", "00000111", "00001112", "00000112", "00030101", "00031101",
                                     "00001102", "00031111", "00032221", "00032222", "00032202"};

std::string Techniques() {
    std::string text = "#requires vs_1_1 ps_2_0\n#technique Technique_Default\n";
    for (const char* id : kTechniqueIds)
        text += std::string("#technique Technique_") + id + " " + std::to_string(std::stoi(id)) + "\n";
    return text;
}

const char* kPixel = R"(#pixel
void vx_main() {
    vec2 uv = (mat4(c[16], c[17], c[18], c[19]) * vec4(v_tex0, 1.0, 0.0)).xy;
    vec4 base = texture(s0, uv) * v_diffuse;
    vec3 lightMap = mix(vec3(1.0), texture(s1, v_tex0).rgb, clamp(c[11].x * c[13].y, 0.0, 1.0));
    vec3 detail = mix(vec3(1.0), texture(s2, v_tex0).rgb * 2.0, clamp(c[11].z * c[13].z, 0.0, 1.0));
    float omni = clamp(1.0 - dot(c[2].xyz, c[2].xyz) * c[10].x, 0.0, 1.0);
    vec3 light = c[1].rgb * c[1].a + c[6].rgb * omni + c[28].rgb;
    out_color = vec4(clamp(base.rgb * lightMap * detail * (0.9 + light), 0.0, 1.0), base.a);
}
)";

}  // namespace

std::string IndoorLightingEffectText() { return std::string(kDeclarations) + Techniques() + kPixel; }

bool WriteEngineShaders(const std::string& root, std::string* error) {
    return WriteFileText(root, "Shaders/indoor_lighting_shader.fx", IndoorLightingEffectText(), error);
}

}  // namespace kit

VX_DEMO_STEP(engine_shaders, 30, kit::WriteEngineShaders);
