// GLSL generation for the fixed-function emulation: the vertex stage (pre-transformed
// screen vertices or the transform pipeline with material and point lights, vertex fog)
// and the pixel stage (the texture-stage combiner, specular add, alpha test, fog).
#include "platform/gfx/gl_program.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace plat {
namespace {

// GLSL demands the version directive ahead of all other code, so both generators emit this string
// first. Custom shader text is pasted in after it and must not bring a version line of its own.
const char* kHeader = "#version 330 core\n";

// The outputs here pair with the inputs of kFragmentCommon by name, type and the flat qualifier,
// so change both strings together. The define turns every later token c into vx_vc, which lets
// custom text write c[5] but means that no generated code may use c as a name of its own.
const char* kVertexCommon =
    "layout(location = 0) in vec4 in_pos;\n"
    "layout(location = 1) in vec3 in_normal;\n"
    "layout(location = 2) in vec4 in_diffuse;\n"
    "layout(location = 3) in vec4 in_specular;\n"
    "layout(location = 4) in vec2 in_tex0;\n"
    "layout(location = 5) in vec2 in_tex1;\n"
    "layout(location = 6) in float in_layer;\n"
    "uniform vec4 u_viewport;\n"  // x, y, w, h of the viewport in pixels
    "uniform mat4 u_world, u_view, u_proj;\n"
    "uniform mat3 u_normalMat;\n"
    "uniform vec4 u_fogRange;\n"  // start, end
    "uniform vec4 vx_vc[256];\n"
    "#define c vx_vc\n"
    "out vec4 v_diffuse;\n"
    "out vec4 v_specular;\n"
    "out vec2 v_tex0, v_tex1, v_tex2;\n"
    "out float v_fog;\n"
    "flat out float v_layer;\n"
    // Clip space of the row-vector convention (z in 0..w, y up) to GL's, where the
    // framebuffer keeps rows top-down.
    "void vx_position(vec4 clip) { gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w); }\n";

const char* kFragmentCommon =
    "in vec4 v_diffuse;\n"
    "in vec4 v_specular;\n"
    "in vec2 v_tex0, v_tex1, v_tex2;\n"
    "in float v_fog;\n"
    "flat in float v_layer;\n"
    "uniform vec4 u_tfactor;\n"
    "uniform float u_alphaRef;\n"
    "uniform vec4 u_fogColor;\n"
    "uniform mat2 u_bump[3];\n"
    "uniform float u_bumpLum[3];\n"
    "uniform vec4 vx_pc[32];\n"
    "#define c vx_pc\n"
    "out vec4 out_color;\n";

// Builds a GLSL boolean from two operand strings. The comparison comes back in parentheses because
// the alpha test puts a ! straight in front of it. Values not listed yield "true", so an unknown
// function lets every pixel pass.
std::string CompareExpr(uint32_t func, const char* a, const char* b) {
    char buf[96];
    const char* op = nullptr;
    switch (func) {
    case CMP_NEVER: return "false";
    case CMP_LESS: op = "<"; break;
    case CMP_EQUAL: op = "=="; break;
    case CMP_LESSEQUAL: op = "<="; break;
    case CMP_GREATER: op = ">"; break;
    case CMP_NOTEQUAL: op = "!="; break;
    case CMP_GREATEREQUAL: op = ">="; break;
    default: return "true";
    }
    std::snprintf(buf, sizeof buf, "(%s %s %s)", a, op, b);
    return buf;
}

// The low four bits choose the source and the two flag bits modify it. Replication is applied
// before the complement: with both flags, a texel alpha of 0.25 becomes vec4(0.75). An unlisted
// source reads cur, the result of the stages so far.
std::string ArgExpr(uint32_t arg, int stage) {
    char base[32];
    switch (arg & 0xF) {
    case TA_DIFFUSE: std::snprintf(base, sizeof base, "v_diffuse"); break;
    case TA_TEXTURE: std::snprintf(base, sizeof base, "t%d", stage); break;
    case TA_TFACTOR: std::snprintf(base, sizeof base, "u_tfactor"); break;
    case TA_SPECULAR: std::snprintf(base, sizeof base, "v_specular"); break;
    default: std::snprintf(base, sizeof base, "cur"); break;
    }
    char out[96];
    if ((arg & TA_ALPHAREPLICATE) && (arg & TA_COMPLEMENT)) std::snprintf(out, sizeof out, "(vec4(1.0) - vec4(%s.a))", base);
    else if (arg & TA_ALPHAREPLICATE) std::snprintf(out, sizeof out, "vec4(%s.a)", base);
    else if (arg & TA_COMPLEMENT) std::snprintf(out, sizeof out, "(vec4(1.0) - %s)", base);
    else std::snprintf(out, sizeof out, "%s", base);
    return out;
}

// The combiner result of one op, as an expression over a1, a2 (vec4) and the stage's
// texel t<stage>; `sw` picks the channels.
std::string OpExpr(uint32_t op, int stage, const char* sw) {
    // The expression is left unclamped, and its type follows the channels picked: a vec3 for .rgb,
    // a float for .a. The caller clamps it to 0..1.
    char b[160];
    switch (op) {
    case TOP_SELECTARG1: std::snprintf(b, sizeof b, "a1%s", sw); break;
    case TOP_SELECTARG2: std::snprintf(b, sizeof b, "a2%s", sw); break;
    case TOP_MODULATE: std::snprintf(b, sizeof b, "a1%s * a2%s", sw, sw); break;
    case TOP_MODULATE2X: std::snprintf(b, sizeof b, "a1%s * a2%s * 2.0", sw, sw); break;
    case TOP_MODULATE4X: std::snprintf(b, sizeof b, "a1%s * a2%s * 4.0", sw, sw); break;
    case TOP_ADD: std::snprintf(b, sizeof b, "a1%s + a2%s", sw, sw); break;
    // The 0.5 bias makes an argument of 0.5 neutral: 0.7 + 0.5 - 0.5 stays 0.7.
    case TOP_ADDSIGNED: std::snprintf(b, sizeof b, "a1%s + a2%s - 0.5", sw, sw); break;
    case TOP_SUBTRACT: std::snprintf(b, sizeof b, "a1%s - a2%s", sw, sw); break;
    // mix weights its second operand by the alpha, hence a2 comes first: alpha 1 gives a1 and
    // alpha 0 gives a2.
    case TOP_BLENDDIFFUSEALPHA: std::snprintf(b, sizeof b, "mix(a2%s, a1%s, v_diffuse.a)", sw, sw); break;
    case TOP_BLENDTEXTUREALPHA: std::snprintf(b, sizeof b, "mix(a2%s, a1%s, t%d.a)", sw, sw, stage); break;
    case TOP_BLENDFACTORALPHA: std::snprintf(b, sizeof b, "mix(a2%s, a1%s, u_tfactor.a)", sw, sw); break;
    case TOP_BLENDCURRENTALPHA: std::snprintf(b, sizeof b, "mix(a2%s, a1%s, cur.a)", sw, sw); break;
    // Each argument holds a vector packed around 0.5. Two texels of (1.0, 0.5, 0.5) give 4 * 0.5 *
    // 0.5 = 1. Wrapping the scalar in a vec4 lets the same channel suffix apply as in the other
    // ops.
    case TOP_DOTPRODUCT3: std::snprintf(b, sizeof b, "vec4(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))%s", sw); break;
    default: std::snprintf(b, sizeof b, "cur%s", sw); break;
    }
    return b;
}

bool IsBump(uint32_t op) { return op == TOP_BUMPENVMAP || op == TOP_BUMPENVMAPLUMINANCE; }

}  // namespace

std::string Gl_VertexSource(const GlProgramKey& k, const std::string* customVs) {
    std::ostringstream o;
    o << kHeader << kVertexCommon;
    // Custom text lands at file scope and must define vx_main(). The outputs get defaults before
    // that call, so those it leaves unwritten still hold defined values.
    if (customVs) {
        o << *customVs << "\nvoid main() { v_diffuse = vec4(1.0); v_specular = vec4(0.0, 0.0, 0.0, 1.0);"
          << " v_tex0 = v_tex1 = v_tex2 = vec2(0.0); v_fog = 1.0; v_layer = 0.0; vx_main(); }\n";
        return o.str();
    }
    o << "uniform vec4 u_matDiffuse, u_matAmbient, u_matSpecular, u_matEmissive, u_ambient;\n"
         "uniform float u_matPower;\n"
         "uniform vec3 u_lightPos[3];\n"  // view space (directional: direction towards the light)
         "uniform vec4 u_lightDiffuse[3], u_lightAmbient[3], u_lightSpecular[3];\n"
         "uniform vec4 u_lightAtten[3];\n"  // a0, a1, a2, range
         "void main() {\n";
    o << "  vec4 diffuse = " << (k.hasDiffuse ? "in_diffuse" : "vec4(1.0)") << ";\n";
    // The default alpha of 1 matters: fog mode 1 reads it as the fog factor, so vertices without
    // specular stay unfogged.
    o << "  vec4 specular = " << (k.hasSpecular ? "in_specular" : "vec4(0.0, 0.0, 0.0, 1.0)") << ";\n";
    o << "  float fog = 1.0;\n";
    // Multiplying by w cancels the later perspective divide, so the position lands on the given
    // pixel. No y flip is needed, as screen y already runs top-down: with a 640-wide viewport at
    // 0, x = 0 maps to 0.5 / 640 * 2 - 1, about -0.998.
    if (k.pretransformed) {
        // Screen pixels with centres on integers; rhw gives perspective-correct varyings.
        o << "  float w = in_pos.w != 0.0 ? 1.0 / in_pos.w : 1.0;\n"
             "  vec2 ndc = ((in_pos.xy + 0.5) - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;\n"
             "  gl_Position = vec4(ndc * w, (2.0 * in_pos.z - 1.0) * w, w);\n";
        // No view-space position exists on this path, so the factor comes with the vertex instead
        // of being computed from distance.
        if (k.fogMode == 1) o << "  fog = specular.a;\n";
    } else {
        o << "  vec4 wpos = u_world * vec4(in_pos.xyz, 1.0);\n"
             "  vec4 vpos = u_view * wpos;\n"
             "  vx_position(u_proj * vpos);\n";
        if (k.lighting) {
            // Without normals n is zero, so the diffuse term vanishes and ambient and emissive
            // remain.
            o << "  vec3 n = u_normalMat * " << (k.hasNormal ? "in_normal" : "vec3(0.0)") << ";\n"
              << "  vec4 md = " << (k.colorVertex && k.hasDiffuse ? "in_diffuse" : "u_matDiffuse") << ";\n"
              << "  vec3 amb = u_ambient.rgb * u_matAmbient.rgb;\n"
                 "  vec3 dif = vec3(0.0), spe = vec3(0.0);\n";
            // Each light gets its own braces so that L, att and the rest can be declared again.
            // The uniform arrays hold three lights, so lightCount must not exceed 3.
            for (int i = 0; i < k.lightCount; ++i) {
                o << "  {\n";
                if (k.lightDirectional[i]) {
                    o << "    vec3 L = normalize(u_lightPos[" << i << "]); float att = 1.0;\n";
                } else {
                    // The lower bound on d avoids a division by zero when the vertex sits on the
                    // light. Attenuation is cut to zero beyond the range; within it, a0 = 1, a1 =
                    // 0, a2 = 0.01 at distance 10 gives 1 / (1 + 1) = 0.5.
                    o << "    vec3 L = u_lightPos[" << i << "] - vpos.xyz; float d = length(L); L /= max(d, 1e-6);\n"
                      << "    vec4 a = u_lightAtten[" << i << "];\n"
                      << "    float att = d > a.w ? 0.0 : 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);\n";
                }
                o << "    amb += att * u_lightAmbient[" << i << "].rgb * u_matAmbient.rgb;\n"
                  << "    dif += att * max(dot(n, L), 0.0) * u_lightDiffuse[" << i << "].rgb * md.rgb;\n";
                // The eye is the origin of view space, so -vpos points to the viewer; H is halfway
                // between that and the light.
                if (k.specularEnable)
                    o << "    vec3 H = normalize(normalize(-vpos.xyz) + L);\n"
                      << "    spe += att * pow(max(dot(n, H), 0.0), u_matPower) * u_lightSpecular[" << i
                      << "].rgb * u_matSpecular.rgb;\n";
                o << "  }\n";
            }
            // Lighting replaces colour only. Alpha comes from the diffuse material source, and the
            // incoming specular alpha is kept.
            o << "  diffuse = vec4(clamp(u_matEmissive.rgb + amb + dif, 0.0, 1.0), md.a);\n"
                 "  specular = vec4(clamp(spe, 0.0, 1.0), specular.a);\n";
        }
        // Mode 2 measures view depth, mode 3 the true distance from the eye. A factor of 1 means
        // no fog: with start 100 and end 300, a depth of 150 gives 150 / 200 = 0.75.
        if (k.fogMode == 2) o << "  fog = clamp((u_fogRange.y - vpos.z) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);\n";
        if (k.fogMode == 3)
            o << "  fog = clamp((u_fogRange.y - length(vpos.xyz)) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);\n";
    }
    o << "  v_diffuse = diffuse;\n  v_specular = specular;\n  v_fog = fog;\n";
    // A coordinate set the vertex lacks reads as zero. Only the lowest bit of texCoordIndex
    // counts, so the lookup cannot leave this two-entry table.
    const char* sets[2] = {k.texSets > 0 ? "in_tex0" : "vec2(0.0)", k.texSets > 1 ? "in_tex1" : "vec2(0.0)"};
    // Varyings, samplers and bump uniforms are declared for three stages; raising kGfxStages past
    // 3 means extending both common strings and the sampler line.
    for (int s = 0; s < kGfxStages; ++s) o << "  v_tex" << s << " = " << sets[k.texCoordIndex[s] & 1] << ";\n";
    o << "  v_layer = " << (k.hasLayer ? "in_layer" : "0.0") << ";\n";
    o << "}\n";
    return o.str();
}

std::string Gl_FragmentSource(const GlProgramKey& k, const std::string* customPs) {
    std::ostringstream o;
    o << kHeader << (k.flat ? "" : "") << kFragmentCommon;
    // Custom pixel text always sees s0 as a plain sampler2D, whatever the key says.
    const bool array0 = k.arrayStage0 && !customPs;
    o << "uniform " << (array0 ? "sampler2DArray" : "sampler2D") << " s0;\nuniform sampler2D s1, s2;\n";
    // vx_main() must write out_color. Copying it to cur lets the alpha test and fog below serve
    // custom shaders too, while the stages and the specular add are skipped.
    if (customPs) {
        o << *customPs << "\n";
        o << "void main() {\n  vx_main();\n  vec4 cur = out_color;\n";
    } else {
        // cur carries the running colour from stage to stage, starting as the vertex diffuse,
        // which is also the result if stage 0 is disabled. bump and lum carry a bump stage's
        // output to the stage after it.
        o << "void main() {\n  vec4 cur = v_diffuse;\n  vec2 bump = vec2(0.0); float lum = 1.0;\n";
        for (int s = 0; s < kGfxStages; ++s) {
            uint32_t cop = k.colorOp[s];
            // The first disabled stage ends the chain, even if later ones are set.
            if (cop == TOP_DISABLE || cop == 0) break;
            char t[4] = {'t', static_cast<char>('0' + s), 0, 0};
            if (s == 0 && array0) o << "  {\n    vec4 t0 = texture(s0, vec3(v_tex0 + bump, v_layer));\n";
            else o << "  {\n    vec4 " << t << " = texture(s" << s << ", v_tex" << s << " + bump);\n";
            // Cleared right after sampling, so an offset shifts the lookup of one stage only.
            o << "    bump = vec2(0.0);\n";
            if (s > 0 && IsBump(k.colorOp[s - 1])) o << "    " << t << ".rgb *= lum; lum = 1.0;\n";
            // A bump stage leaves cur untouched and just sets up the next stage's lookup. It
            // closes its own brace before moving on.
            if (IsBump(cop)) {
                o << "    bump = u_bump[" << s << "] * " << t << ".rg;\n";
                if (cop == TOP_BUMPENVMAPLUMINANCE) o << "    lum = clamp(u_bumpLum[" << s << "], 0.0, 1.0);\n";
                o << "  }\n";
                continue;
            }
            // Colour and alpha both read the old cur, because it is not overwritten until the end
            // of the block.
            o << "    vec4 a1 = " << ArgExpr(k.colorArg1[s], s) << ", a2 = " << ArgExpr(k.colorArg2[s], s) << ";\n";
            o << "    vec3 rgb = clamp(" << OpExpr(cop, s, ".rgb") << ", 0.0, 1.0);\n";
            // The dot product fills alpha as well, so this stage's alpha op is ignored.
            if (cop == TOP_DOTPRODUCT3) {
                o << "    cur = vec4(rgb, rgb.r);\n  }\n";
                continue;
            }
            uint32_t aop = k.alphaOp[s];
            // With no usable alpha op, the alpha of the previous stages passes through.
            if (aop == TOP_DISABLE || aop == 0 || IsBump(aop)) {
                o << "    float alpha = cur.a;\n";
            } else {
                o << "    a1 = " << ArgExpr(k.alphaArg1[s], s) << "; a2 = " << ArgExpr(k.alphaArg2[s], s) << ";\n";
                o << "    float alpha = clamp(" << OpExpr(aop, s, ".a") << ", 0.0, 1.0);\n";
            }
            o << "    cur = vec4(rgb, alpha);\n  }\n";
        }
        if (k.specularEnable) o << "  cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
    }
    // Alpha is rounded to a whole 0..255 step first, so u_alphaRef must be on that scale and
    // equality tests work: 0.5 becomes floor(128.0) = 128.
    if (k.alphaTest) o << "  if (!" << CompareExpr(k.alphaFunc, "floor(cur.a * 255.0 + 0.5)", "u_alphaRef") << ") discard;\n";
    // Fog comes after the alpha test and changes only rgb, so alpha reaches blending unfogged.
    if (k.fogMode) o << "  cur.rgb = mix(u_fogColor.rgb, cur.rgb, clamp(v_fog, 0.0, 1.0));\n";
    o << "  out_color = cur;\n}\n";
    return o.str();
}

namespace {
// Returns a shader the caller must delete, or 0 after printing the log and the full source. Needs
// a current GL context.
GLuint Compile(GLenum kind, const std::string& text) {
    GLuint sh = glCreateShader(kind);
    const char* src = text.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        std::fprintf(stderr, "vornak gfx: shader compile failed: %s\n%s\n", log, text.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}
}  // namespace

// Wraps the text in the same scaffolding as real use, then discards the shader. Nothing is linked,
// so mismatches between the two stages go unnoticed here.
bool Gl_ShaderTextCompiles(bool pixel, const std::string& text) {
    GlProgramKey key;
    key.colorOp[0] = TOP_MODULATE;
    GLuint sh = pixel ? Compile(GL_FRAGMENT_SHADER, Gl_FragmentSource(key, &text))
                      : Compile(GL_VERTEX_SHADER, Gl_VertexSource(key, &text));
    if (!sh) return false;
    glDeleteShader(sh);
    return true;
}

GLuint Gl_BuildProgram(const std::string& vsText, const std::string& fsText) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vsText);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText);
    // Both stages are compiled before this check, so errors in either are logged in one run.
    // Whichever succeeded is released.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Bindings take effect only at link time, so they must precede glLinkProgram. Layout locations
    // written in the shader override them, so the ATTR_ values and kVertexCommon have to agree.
    glBindAttribLocation(p, ATTR_POS, "in_pos");
    glBindAttribLocation(p, ATTR_NORMAL, "in_normal");
    glBindAttribLocation(p, ATTR_DIFFUSE, "in_diffuse");
    glBindAttribLocation(p, ATTR_SPECULAR, "in_specular");
    glBindAttribLocation(p, ATTR_TEX0, "in_tex0");
    glBindAttribLocation(p, ATTR_TEX1, "in_tex1");
    glBindAttribLocation(p, ATTR_LAYER, "in_layer");
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "vornak gfx: program link failed: %s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// llvmpipe is Mesa's software rasteriser, where extra texture samples cost CPU time. A null name
// counts as not slow.
bool Gl_AnisotropyTooSlow(const char* renderer) { return renderer && std::strstr(renderer, "llvmpipe") != nullptr; }

}  // namespace plat
