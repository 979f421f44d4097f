// The time-of-day environment: the ambient level from the world clock, the fog colour of
// the environment kinds, the spoke's default fog, the light mode (outdoors, inside a piece,
// under water) with its relighting, and the clearing of the view.
#pragma once

#include <cstdint>

struct CardView;

enum EnvKind : int32_t {
    ENV_DAY = 0,
    ENV_TOWN = 1,
    ENV_BLACK = 2,
    ENV_DARK_BLUE = 3,
    ENV_WATER = 4,
    ENV_RED = 5,
    ENV_BLACK_6 = 6,
    ENV_ZONE = 7,
    ENV_ZONE_FADE = 8,
};

extern int32_t gEnvKind;
extern int32_t gFogColour;         // 0xRRGGBB last applied
extern int32_t gLightMode;         // 0 outdoors, 1 inside the extra piece, 2 under water, -1 forces an update
extern int32_t gForceRelight;      // set by the spoke loader
extern int32_t gDayPhase;          // 0..5 (5 night)
extern uint8_t gCameraUnderWater;  // 1 while the camera is submerged
extern int32_t gCameraExtraPiece;  // the extra BSP piece holding the camera, -1 for none
extern int32_t gEnvZoneFlag;       // 1 while the camera is in the crossfade zone
extern int32_t gWaterArt;          // current water surface picture, -1 none
// The factor by which the frame's dynamic light bytes are scaled where the ground is lit
// (full strength, 1.0, unless a caller sets it).
extern float gDynamicLightFactor;
extern int16_t gDayFogColour[3];   // kinds 0 and 1 by day; written again at every spoke load

struct EnvFog {
    float softStart, softEnd, deviceStart, deviceEnd, density;
};
struct EnvSpokeDefault {
    int32_t kind;
    int32_t fogAlpha;
    EnvFog fog;
};
extern EnvFog gEnvFog;
extern EnvSpokeDefault gEnvSpokeDefault;
extern int32_t gEnvFadeCounter;  // 0..255
extern int32_t gEnvFadeTimer;    // ms

float Env_GetAmbientLevel();
void Env_ApplyFogColour();
void Env_Refresh();
void Env_SetFog(float softStart, float softEnd, float deviceStart, float deviceEnd, float density);
void Env_SetSpokeFog(int kind, int fogAlpha, float softStart, float softEnd, float deviceStart, float deviceEnd,
                     float density);
void InitLIGHTFADE();
void Water_SelectArt(int index);
void Env_UpdateDayPhase();
void Env_Relight(int extraPiece);
void Env_UpdateLightMode(int extraPiece);
void Env_ClearView(const CardView* view);
