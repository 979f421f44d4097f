// Screen-space drawing: the pre-transformed vertex formats, clears, and the 2D quads,
// rectangles and triangle lists of the interface.
//
// Depth convention: world draws store z = rhw = 1 / depth, nearer is larger; depth is
// cleared to 0.0 and compared GREATEREQUAL. 2D draws use z = rhw = 0.5 with ALWAYS.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "render/video_texture.h"

struct CardVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;  // alpha carries the vertex fog value (255 = no fog)
    float u, v;
};
static_assert(sizeof(CardVertex) == 32);

struct CardVertex2 {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(CardVertex2) == 40);

// A card vertex whose texture coordinates go on with the layer of the array texture bound
// to stage 0 (a sheet of animation frames).
struct CardLayerVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
    float layer;
};
static_assert(sizeof(CardLayerVertex) == 36);

struct CardPointVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};
static_assert(sizeof(CardPointVertex) == 20);

constexpr uint32_t kFvfCardVertex = 0x1C4;
constexpr uint32_t kFvfCardVertex2 = 0x2C4;
constexpr uint32_t kFvfCardLayerVertex = kFvfCardVertex | plat::FVF_TEX0_LAYER;
constexpr uint32_t kFvfCardPointVertex = 0x44;

constexpr int kClearAll = 0;          // target, depth and stencil
constexpr int kClearDepthStencil = 1;
constexpr int kClearTarget = 2;

void Card_Clear(int kind, int x, int y, int w, int h, int r, int g, int b, float depth);
void Card_ClearRect(int kind, int x, int y, int w, int h, int r, int g, int b, float depth);

void Card_DrawTextureArea(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                          float sw, float sh);
void Card_DrawTextureAreaScaled(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                float sw, float sh, float scale);
void Card_DrawTextureAreaRotated(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                 float sw, float sh, float scale, int angle);
void Card_DrawTextureAreaMasked(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                float sw, float sh, float scale, VideoTexture* mask, float mx, float my);
void Card_DrawTextureAreaColoured(VideoTexture* tex, uint32_t colour, float x, float y, float w, float h, float sx,
                                  float sy, float sw, float sh, int alpha, int quarterTurns);
void Card_DrawTextureQuad(VideoTexture* tex, float x, float y, float w, float h);
void Card_DrawTexture(VideoTexture* tex, int blend, float x, float y, float w, float h);
void Card_DrawColourRect(float x, float y, float w, float h, uint32_t argb);
void Card_DrawFilledRect(float x, float y, float w, float h, uint32_t rgb, int alpha);
uint32_t Card_MakeARGB(int r, int g, int b, int a);
void Card_DrawTriangles2D(VideoTexture* tex, int linear, int triangles, const CardVertex* vertices);
