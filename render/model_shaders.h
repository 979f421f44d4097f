// Model shaders: the seven programs under "Shaders/" that light models with the model light
// slots on cards with vertex shaders 1.0 and pixel shaders 1.1 or better. Their constant
// registers:
//   vertex c0-c3    world matrix, transposed       c4-c7  world x view x projection, transposed
//          c8       main light position (w 1)      c9     its ambient      c10 its diffuse (w radius)
//          c12      (1, 1, 1, 1)                   c13    (0.5, 0.5, 0.5, 0.5)
//          c14      camera position (w 1)          c15    fog start, end, 1 / (end - start), 0
//          c16      0                              c17-c19, c20-c22: the other lights as c8-c10
//   pixel  c0       main light ambient (w: the model's alpha)
//          c1       highlight colour of a primary main light, else 0
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

struct ZEMModel;

constexpr int kModelShaderPrograms = 7;
// The program files, in the order: vertex 0, 1, 2, 3 lights; pixel 0, 1, several lights.
extern const char* const kModelShaderFiles[kModelShaderPrograms];

// Creates the declaration and the programs once (later calls do nothing while they live),
// only on a card with vertex shaders 1.0 and pixel shaders 1.1.
void ModelShaders_Load();
// Releases what ModelShaders_Load made (model manager shut-down).
void ModelShaders_Release();
// 1 when the model shaders are used for the instance (constants set, the declaration and
// the pair for the light count bound); 0 on a card without them or when a program is missing.
int ModelShader_Begin(const ZEMModel* instance);
// Unbinds the shaders and switches table fog off (on a card that loaded them).
void ModelShader_End();
// True when every program loaded (the shader path is usable).
bool ModelShaders_Ready();
// a x b (row vectors), and the four rows of m transposed as four constant registers: the
// matrix forms the shader programs take.
plat::Matrix4 Shader_MatrixMultiply(const plat::Matrix4& a, const plat::Matrix4& b);
void Shader_TransposedRows(const plat::Matrix4& m, float out[4][4]);
