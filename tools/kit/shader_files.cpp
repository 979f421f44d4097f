// The model shader programs. Vertex programs light each vertex with the main light (c8-c10,
// its ambient left to the pixel program's c0) and the other lights (c17-c19, c20-c22), with
// the same falloff as the device's point lights, and pass a rim term for the highlight;
// pixel programs modulate the texture by that light and add the highlight (c1).
#include "tools/kit/shader_files.h"

#include "tools/kit/datakit.h"

namespace kit {
namespace {

// Shared head of the vertex programs; VertexProgram appends the main function. ml_begin has to run
// first, because it fills the world position and normal that ml_diffuse takes. ml_falloff gives 1
// at the light, about 0.06 at its radius and 0 beyond 1.5 radii; the radius is raised to at least
// 1, so a zero radius cannot divide by zero. A normal of zero length becomes straight up in y, as
// normalize would have no result for it. The rim term is 0 facing the camera and 1 edge-on.
const char* kVertexCommon = R"(// Model vertex program. c0-c3: world (transposed); c4-c7: world x view x projection
// (transposed); c8-c10 main light (position, ambient, diffuse with the radius in w);
// c17-c19, c20-c22 further lights; c13: 0.5; c14: camera; c15: fog start, end, 1 / (end - start).
float ml_falloff(float d, float radius) {
    float r = max(radius, 1.0);
    if (d > 1.5 * r) return 0.0;
    return 1.0 / (1.0 + d / (0.7 * r) + d * d / (0.07 * r * r));
}
vec3 ml_diffuse(vec3 wp, vec3 n, int r) {
    vec3 L = c[r].xyz - wp;
    float d = length(L);
    return c[r + 2].rgb * max(dot(n, L / max(d, 0.0001)), 0.0) * ml_falloff(d, c[r + 2].w);
}
void ml_begin(out vec3 wp, out vec3 n) {
    vec4 p = vec4(in_pos.xyz, 1.0);
    wp = vec3(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]));
    vec3 m = vec3(dot(in_normal, c[0].xyz), dot(in_normal, c[1].xyz), dot(in_normal, c[2].xyz));
    n = length(m) > 0.0 ? normalize(m) : vec3(0.0, 1.0, 0.0);
    vx_position(vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7])));
    v_tex0 = in_tex0;
    float dist = length(wp - c[14].xyz);
    v_fog = clamp((c[15].y - dist) * c[15].z, 0.0, 1.0);
    float facing = max(dot(n, normalize(c[14].xyz - wp)), 0.0);
    v_specular = vec4(pow(1.0 - facing, 2.0), 0.0, 0.0, 1.0);
}
)";

// Writes one main function for a fixed number of lights, so the shader needs no loop or light
// count of its own.
std::string VertexProgram(int lights) {
    std::string body = "void vx_main() {\n    vec3 wp, n;\n    ml_begin(wp, n);\n";
    if (lights == 0) {
        body += "    v_diffuse = vec4(c[13].rgb, 1.0);\n";
    } else {
        // Only the diffuse part of the main light is taken here. The pixel program adds the
        // ambient from c0, and adding it here too would count it twice.
        body += "    vec3 light = ml_diffuse(wp, n, 8);\n";
        for (int i = 1; i < lights; ++i) {
            // Each further light takes three registers: i = 1 gives 17 and i = 2 gives 20, with
            // the ambient in the register after it (18 and 21).
            int r = 17 + 3 * (i - 1);
            body +=
                "    light += c[" + std::to_string(r + 1) + "].rgb + ml_diffuse(wp, n, " + std::to_string(r) + ");\n";
        }
        body += "    v_diffuse = vec4(light, 1.0);\n";
    }
    body += "}\n";
    return kVertexCommon + body;
}

// The brightness arrives in v_diffuse, which VertexProgram(0) fills from c13. Of c0 only the alpha
// is read.
const char* kPixelNoLight =
    R"(// Model pixel program without lights: the texture at half brightness; c0.w: the model's alpha.
void vx_main() {
    vec4 t = texture(s0, v_tex0);
    out_color = vec4(t.rgb * v_diffuse.rgb, t.a * c[0].a);
}
)";

// The light is clamped before the highlight is added, so a rim can still brighten a fully lit
// texel. The highlight is scaled by the texture, which keeps black texels black.
const char* kPixelLit = R"(// Model pixel program: the texture lit by the vertex light plus the main light's ambient
// (c0, w: the model's alpha) and the primary light's highlight (c1) on the rim.
void vx_main() {
    vec4 t = texture(s0, v_tex0);
    vec3 light = clamp(v_diffuse.rgb + c[0].rgb, 0.0, 1.0);
    vec3 rgb = t.rgb * light + t.rgb * c[1].rgb * v_specular.x;
    out_color = vec4(clamp(rgb, 0.0, 1.0), t.a * c[0].a);
}
)";

}  // namespace

// Names must match exactly, including case. Both lit pixel names share one text, as the light
// count matters only to the vertex programs.
std::string ModelShaderText(const std::string& name) {
    if (name == "BasicVertex0.vso") return VertexProgram(0);
    if (name == "BasicShader.vso") return VertexProgram(1);
    if (name == "BasicShader2.vso") return VertexProgram(2);
    if (name == "BasicShader3.vso") return VertexProgram(3);
    if (name == "BasicShader0.pso") return kPixelNoLight;
    if (name == "BasicShader.pso" || name == "BasicShaderM.pso") return kPixelLit;
    return {};
}

bool WriteModelShaders(const std::string& root, std::string* error) {
    // Each name here needs a branch in ModelShaderText; without one an empty text would be passed
    // on to be written.
    for (const char* name : {"BasicVertex0.vso", "BasicShader.vso", "BasicShader2.vso", "BasicShader3.vso",
                             "BasicShader0.pso", "BasicShader.pso", "BasicShaderM.pso"})
        if (!WriteFileText(root, std::string("Shaders/") + name, ModelShaderText(name), error)) return false;
    return true;
}

}  // namespace kit

VX_DEMO_STEP(model_shaders, 30, kit::WriteModelShaders);
