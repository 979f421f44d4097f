// The GLSL programs of the GL device: the fixed-function emulation generated from the
// device state, and the layer's shader text wrapped into full programs.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_local.h"

namespace plat {

// Everything that changes the generated program's text.
struct GlProgramKey {
    uint8_t pretransformed = 0, hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, texSets = 0;
    uint8_t lighting = 0, lightCount = 0, lightDirectional[3] = {};
    uint8_t fogMode = 0;  // 0 none, 1 specular alpha, 2 linear, 3 linear by range
    uint8_t specularEnable = 0, flat = 0, colorVertex = 0;
    uint8_t alphaTest = 0, alphaFunc = 0;
    uint8_t colorOp[kGfxStages] = {}, colorArg1[kGfxStages] = {}, colorArg2[kGfxStages] = {};
    uint8_t alphaOp[kGfxStages] = {}, alphaArg1[kGfxStages] = {}, alphaArg2[kGfxStages] = {};
    uint8_t texCoordIndex[kGfxStages] = {};
    uint8_t hasLayer = 0;     // the vertices carry set 0's array layer
    uint8_t arrayStage0 = 0;  // stage 0 samples an array texture
    uint32_t vertexShader = 0, pixelShader = 0;

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
};

struct GlProgram {
    GLuint program = 0;
    GLint uViewport = -1, uTFactor = -1, uAlphaRef = -1, uFogColor = -1, uFogRange = -1;
    GLint uWorld = -1, uView = -1, uProj = -1, uNormalMat = -1;
    GLint uMatDiffuse = -1, uMatAmbient = -1, uMatSpecular = -1, uMatEmissive = -1, uMatPower = -1, uAmbient = -1;
    GLint uLightPos = -1, uLightDiffuse = -1, uLightAmbient = -1, uLightSpecular = -1, uLightAtten = -1;
    GLint uBump = -1, uBumpLum = -1;
    GLint uVsConst = -1, uPsConst = -1;
    GLint uSampler[kGfxStages] = {-1, -1, -1};
};

// Generates the program text for a key (custom shader text is passed in).
std::string Gl_VertexSource(const GlProgramKey& key, const std::string* customVs);
std::string Gl_FragmentSource(const GlProgramKey& key, const std::string* customPs);
// True when a custom shader text compiles as its stage (the compiler text goes to stderr
// when it does not).
bool Gl_ShaderTextCompiles(bool pixel, const std::string& text);
// Compiles and links; on failure logs the compiler text to stderr and returns 0.
GLuint Gl_BuildProgram(const std::string& vs, const std::string& fs);

// True for a renderer (GL_RENDERER text) whose anisotropic filtering is too slow to use:
// Mesa's llvmpipe walks the whole texel footprint per pixel, so a sliver seen edge-on
// can cost seconds a frame. The device samples such requests with its plain linear
// filters there.
bool Gl_AnisotropyTooSlow(const char* renderer);

// Attribute locations shared by every program.
enum GlAttrib : GLuint { ATTR_POS = 0, ATTR_NORMAL = 1, ATTR_DIFFUSE = 2, ATTR_SPECULAR = 3, ATTR_TEX0 = 4, ATTR_TEX1 = 5, ATTR_LAYER = 6 };

}  // namespace plat
