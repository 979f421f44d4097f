// The render-state mirror: frame defaults, named presets, blend modes and fog.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

extern int32_t gPixelFormat;      // 16-bit layout of the canvas: 0x565 or 0x555
extern int32_t gPixel555;         // 1 when gPixelFormat is not 0x565
extern int32_t gCardPixelFormat;  // the card layer's copy of the pixel format
extern int32_t gAntialias;        // configured antialiasing
extern int32_t gFogPercent;       // fog strength 0..255 set by the world renderer
// The world light colour: three channels 0..255 by which the terrain's and the ground
// sprites' vertex colours are scaled; white unless a caller sets it.
extern float gWorldLightColour[3];

// The last value written to the device for each mirrored state.
struct CardStateMirror {
    uint32_t alphaBlendEnable, alphaTestEnable, alphaRef, alphaFunc;
    uint32_t zEnable, zWriteEnable, zFunc;
    uint32_t magFilter, minFilter;
    uint32_t cullMode, shadeMode, srcBlend, destBlend;
    uint32_t fogEnable, fogColor, fogVertexMode;
    float fogStart, fogEnd;
    uint32_t rangeFogEnable;
    uint32_t colorOp, colorArg1, colorArg2;
    uint32_t fillMode, ditherEnable, specularEnable, multisampleAntialias;
    uint32_t alphaOp, alphaArg1, alphaArg2;
    uint32_t clipping, lighting, maxAnisotropy;
};

extern CardStateMirror gCardState;
extern plat::GfxTexture* gCardBoundTexture;  // stage-0 texture of the cached draw paths
extern int32_t gCardMultisampleHoldOff;      // frames to keep multisampling off
extern int32_t gCardMultiTexture;            // 1 between the multitexture presets

// Frame reset: the default material, then every mirrored state to its frame default.
void Card_ResetRenderStates();
int Card_EnableMultisampleToggle(int flag);

void Card_SetBlendMode(int mode, int alpha);
void Card_SetTextureAlpha(int alpha);
void Card_SetLightmapBlend(int kind);
void Card_SetZWrite(int on);
void Card_SetZTest(int on, int write);

int Card_EnableFog(int on);
void Card_SetFogRange(float start, float end, float unused = 0.0f);
void Card_SetFogColour(uint32_t rgb);
// Stores the fog colour in the mirror without touching the device (card set-up).
void Card_SetFogColourMirror(uint32_t argb);
void Fog_SetRange(float end, float start);
float Fog_Factor(float rhw);
// The specular colour of a fogged pre-transformed vertex.
uint32_t Fog_VertexSpecular(float rhw);

void Card_SetWorldStates();
void Card_BeginTranslucent();
void Card_EndTranslucent();
void Card_BeginTranslucentTexture(plat::GfxTexture* texture);
void Card_EndTranslucentTexture();
void Card_Set2DPointStates(int on);
void Card_SetSingleTexture();
void Card_Begin2D(int linear);
void Card_Set2DAlphaTest(int blend, int linear);
void Card_End2D();
void Card_SetFillStates();
void Card_BeginMaskedStates();
void Card_EndMaskedStates();
void Card_BeginMultiTexture();
void Card_EndMultiTexture();
void Card_BeginTerrainStates();
void Card_EndTerrainStates();
void Card_SetTerrainLayerBlend(int on);
void Card_SetAlphaTestMode(int on, int blend);
void Card_BeginTerrainQuads();
void Card_EndTerrainQuads();
void Card_SetTwoSided(int on);
void Card_SetStage0Filter(int anisotropic, uint32_t filter);
void Card_SetEffectBlend(int kind);

// Binds a texture to stage 0 unless it is already the bound one (the cached draw paths).
void Card_BindStage0(plat::GfxTexture* texture);

// Writes one render state through the mirror: a mirrored state is written only when it
// differs from the mirror; a state the mirror does not keep is always written.
void Card_SetMirroredState(plat::RenderState state, uint32_t value);
// The same for the stage-0 colour and alpha operations and arguments.
void Card_SetMirroredStage0(plat::TextureStageState state, uint32_t value);
