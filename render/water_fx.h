// The bump-mapped water effect: the device objects of the water drawing (a bump map made
// from a grey-level image, the water surface texture, two shader pairs with their vertex
// declarations, the terrain water vertex buffer) and the states and constants set around
// each water pass. The shader path needs vertex shaders 1.0 and pixel shaders 1.1; the
// fixed-function path carries the same animated bump matrix in the bump texture stage.
// Nothing here logs: every failure only turns a path off.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"

constexpr int kWaterVertexCount = 4096;       // vertices of the terrain water buffer
constexpr int kWaterVertexBytes = 24;         // position, colour, one texture set
constexpr uint32_t kWaterTerrainFvf = 0x142;  // variant 1 (terrain water)
constexpr uint32_t kWaterModelFvf = 0x202;    // variant 0 (BSP water models): 28-byte vertices
constexpr int kWaterArtCount = 4;
extern const char* const kWaterArtNames[kWaterArtCount];  // below "waterart/"
constexpr const char* kWaterBumpFile = "waterart/WaterbumpB01.bmp";
extern const char* const kWaterShaderFiles[4];  // vertex A, pixel A, vertex B, pixel B

extern uint8_t gWaterBumpOk;     // the card samples V8U8 textures and the bump map exists
extern uint8_t gWaterShadersOn;  // the shader path is usable
extern plat::GfxTexture* gWaterSurfaceTexture;
extern plat::GfxBuffer* gWaterVertexBuffer;  // filled in batches by the terrain water drawing

// Once per model-system start (after the card device exists); again after a device reset.
void Water_Init();
// Releases everything Water_Init made (each object when present).
void Water_Shutdown();
// Loads a new surface texture: `first` as A8R8G8B8 on the shader path, else `second` as
// R8G8B8. 1 on success (the old texture is released), 0 on failure (the old one stays).
int Water_LoadSurfaceTexture(const char* first, const char* second);
// Begins water drawing: variant 1 terrain water (shader set B, format 0x142), variant 0 BSP
// water models (set A, format 0x202); `time` is the model clock in seconds.
void Water_Render(int variant, float time);
// Per water surface after Water_Render (shader path only): the world matrix and the eye
// (camera position, 1).
void Water_SetShaderConstants(const plat::Matrix4& world, const float eye[4]);
// After the water surfaces: unbinds the shaders.
void Water_EndPass();

// The bump map of an 8-bit image (w x h palette indexes, rows top-down): per texel the
// signed differences U = h(x-1, y) - h(x+1, y) and V = h(x, y-1) - h(x, y+1), modulo 256,
// neighbours wrapping at the edges; two bytes per texel, U first.
std::vector<uint8_t> Water_BumpTexels(const uint8_t* pixels, int w, int h);
// The 2 x 2 bump matrix at time t (00, 01, 10, 11).
void Water_BumpMatrix(float time, float out[4]);
