/*
 * Turns the world clock, the weather and the camera's surroundings into fog, sky and light
 * settings. Env_Refresh is the common path: the hour gives an ambient level, that level mixes
 * night and day colours into gFogColour, and the result goes to the card and the sky.
 * Env_UpdateLightMode picks open air, extra piece or under water, and has Env_Relight flush the
 * cached lighting when needed. The zone crossfade advances as a side effect of computing the
 * colour. Env_ClearView uses the gFogColour left by the last refresh.
 */
#include "shell/environment.h"

#include <algorithm>
#include <cstdio>

#include "render/card_bsp_services.h"
#include "render/card_draw.h"
#include "render/card_pending.h"
#include "render/card_state.h"
#include "render/screen.h"
#include "render/water_fx.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/sky.h"
#include "world/stars.h"
#include "world/terrain_services.h"

int32_t gEnvKind = ENV_BLACK;
int32_t gFogColour = 0;
// 0 is open air, 1 an extra piece, 2 under water; -1 matches none of them, so the first
// Env_Relight refreshes.
int32_t gLightMode = -1;
int32_t gForceRelight = 0;
int32_t gDayPhase = 0;
uint8_t gCameraUnderWater = 0;
int32_t gCameraExtraPiece = -1;
int32_t gEnvZoneFlag = 0;
int32_t gWaterArt = -1;
float gDynamicLightFactor = 1.0f;
int16_t gDayFogColour[3] = {40, 70, 120};
EnvFog gEnvFog = {2048.0f, 55296.0f, 0.0f, 0.0f, 1.0f};
EnvSpokeDefault gEnvSpokeDefault = {};
int32_t gEnvFadeCounter = 0;
int32_t gEnvFadeTimer = 0;

namespace {

constexpr float kHourAmbient[24] = {0, 0, 0, 0, 0, 0.25f, 0.5f, 0.7f, 0.9f, 1,     1, 1,
                                    1, 1, 1, 1, 1, 1,     0.9f, 0.7f, 0.5f, 0.25f, 0, 0};
constexpr int16_t kNightColour[3] = {12, 16, 24};
constexpr int16_t kDarkBlue[3] = {11, 15, 24};
constexpr int16_t kWaterColour[3] = {8, 24, 28};
constexpr int16_t kRedDay[3] = {48, 8, 0};
constexpr int16_t kZoneDay[3] = {112, 130, 160};
constexpr int16_t kZoneNight[3] = {8, 10, 18};
constexpr int32_t kFadeStepMs = 39;
constexpr int32_t kFadeFirstStepMs = 10000;

void Mix(const int16_t* night, const int16_t* day, float a, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = night[i] + a * (day[i] - night[i]);
}

void Set(float* out, const int16_t* c) {
    for (int i = 0; i < 3; ++i) out[i] = c[i];
}

// One step of the zone crossfade; returns the counter after it.
void FadeStep() {
    bool up = gEnvZoneFlag != 0;
    if (!(up ? gEnvFadeCounter < 255 : gEnvFadeCounter > 0)) return;
    gEnvFadeTimer -= gFrameMs;
    if (gEnvFadeTimer > 0) return;
    // At most one step is taken per call, however long the frame, so a full fade of 255 steps at
    // 39 ms lasts about ten seconds or more.
    gEnvFadeTimer = kFadeStepMs;
    if (up) {
        gEnvFadeCounter = std::min(gEnvFadeCounter + 1, 255);
    } else {
        --gEnvFadeCounter;
        if (gEnvFadeCounter <= 0) {
            gEnvFadeCounter = 0;
            gEnvKind = ENV_TOWN;
        }
    }
}

}  // namespace

// Interpolates between the table values of this hour and the next: at 6:30 it is 0.5 * 0.5 + 0.7 *
// 0.5 = 0.6. Hour 23 runs into hour 0, and an hour outside 0..23 is read as 0.
float Env_GetAmbientLevel() {
    int h = gWorldClock.hour;
    if (h < 0 || h > 23) h = 0;
    float f = (gWorldClock.second / 60.0f + gWorldClock.minute) / 60.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float level = kHourAmbient[h] * (1.0f - f) + kHourAmbient[(h + 1) % 24] * f;
    return std::clamp(level, 0.0f, 1.0f);
}

void Env_ApplyFogColour() {
    float a = Env_GetAmbientLevel();
    float c[3] = {0, 0, 0};
    switch (gEnvKind) {
        case ENV_DAY:
        case ENV_TOWN:
            if (gSkyWeather == 3) {
                // Only the blue channel is mixed and then scaled into all three; with the default
                // day blue of 120 at full light this gives about 46, 60, 66.
                float v = kNightColour[2] + a * (gDayFogColour[2] - kNightColour[2]);
                c[0] = 0.384f * v;
                c[1] = 0.504f * v;
                c[2] = 0.552f * v;
            } else {
                Mix(kNightColour, gDayFogColour, a, c);
            }
            break;
        case ENV_DARK_BLUE:
            Set(c, kDarkBlue);
            break;
        case ENV_WATER:
            Set(c, kWaterColour);
            break;
        case ENV_RED:
            Mix(kNightColour, kRedDay, a, c);
            break;
        case ENV_ZONE:
        case ENV_ZONE_FADE: {
            float z[3], o[3];
            Mix(kZoneNight, kZoneDay, a, z);
            Mix(kNightColour, gDayFogColour, a, o);
            bool fading = gEnvZoneFlag ? gEnvFadeCounter < 255 : gEnvFadeCounter > 0;
            if (fading) {
                // The step comes before the read so that the new counter is used; at 51 the mix is
                // 204 parts outdoor colour to 51 parts zone colour.
                FadeStep();
                int n = gEnvFadeCounter;
                for (int i = 0; i < 3; ++i) c[i] = (o[i] * (255 - n) + z[i] * n) / 255.0f;
            } else {
                for (int i = 0; i < 3; ++i) c[i] = z[i];
            }
            break;
        }
        default:
            break;  // 2, 6 and unknown kinds: black
    }
    int rgb[3];
    // Clamped before packing so that no channel spills into its neighbour; 40, 70, 120 becomes
    // 0x284678.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::clamp(c[i], 0.0f, 255.0f));
    gFogColour = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    Card_SetFogColour(static_cast<uint32_t>(gFogColour));
}

void Env_Refresh() {
    Fog_SetRange(gEnvFog.softEnd, gEnvFog.softStart);
    Env_ApplyFogColour();
    // Stars fade as the light grows: level 0.25 gives 0.55, and from 0.8 upward the value is 0.
    float stars = std::max(0.8f - Env_GetAmbientLevel(), 0.0f);
    SetSkyColour(gFogColour, stars);
}

void Env_SetFog(float softStart, float softEnd, float deviceStart, float deviceEnd, float density) {
    gEnvFog = {softStart, softEnd, deviceStart, deviceEnd, density};
    Env_Refresh();
    Card_SetFogRange(deviceStart, deviceEnd, density);
}

void Env_SetSpokeFog(int kind, int fogAlpha, float softStart, float softEnd, float deviceStart, float deviceEnd,
                     float density) {
    gEnvSpokeDefault = {kind, fogAlpha, {softStart, softEnd, deviceStart, deviceEnd, density}};
    // A zone spoke starts with the crossfade complete, at 255, and the other kinds start at 0.
    gEnvFadeCounter = (kind == ENV_ZONE || kind == ENV_ZONE_FADE) ? 255 : 0;
    gEnvFadeTimer = kFadeFirstStepMs;
    Env_SetFog(softStart, softEnd, deviceStart, deviceEnd, density);
}

void InitLIGHTFADE() {
    Fog_SetRange(55296.0f, 2048.0f);
    gFogColour = 0;
    Card_SetFogColour(0);
}

void Water_SelectArt(int index) {
    if (index < 0 || index >= kWaterArtCount || index == gWaterArt) return;
    char path[64];
    std::snprintf(path, sizeof path, "waterart/%s", kWaterArtNames[index]);
    // gWaterArt changes only on success, so after a failed load the same request is tried again
    // next time.
    if (Water_LoadSurfaceTexture(path, path)) gWaterArt = index;
}

// A clock value of 1730 falls in phase 3. Phase 5 is the rest, 2000 and later as well as before
// 600.
void Env_UpdateDayPhase() {
    int t = gWorldClock.hhmm;
    if (t >= 600 && t <= 699)
        gDayPhase = 0;
    else if (t >= 700 && t <= 899)
        gDayPhase = 1;
    else if (t >= 900 && t <= 1699)
        gDayPhase = 2;
    else if (t >= 1700 && t <= 1799)
        gDayPhase = 3;
    else if (t >= 1800 && t <= 1999)
        gDayPhase = 4;
    else
        gDayPhase = 5;
}

void Env_Relight(int extraPiece) {
    Card_FlushLightmapCache();
    Card_FlushWorldCache();
    int mode;
    if (gCameraUnderWater) {
        mode = 2;
    } else if (extraPiece != -1) {
        mode = 1;
    } else {
        mode = 0;
        Env_UpdateDayPhase();
    }
    if (mode != gLightMode) {
        Env_Refresh();
        gLightMode = mode;
    }
}

void Env_UpdateLightMode(int extraPiece) {
    if (gForceRelight) {
        // This stores the mode, so the tests below find it already set and do not flush a second
        // time.
        Env_Relight(extraPiece);
        gForceRelight = 0;
    }
    if (gCameraUnderWater) {
        // While the camera stays under water nothing more is refreshed here, unlike the other two
        // modes, which follow the clock on each call.
        if (gLightMode != 2) {
            Env_Relight(extraPiece);
            gLightMode = 2;
        }
    } else if (extraPiece != -1) {
        if (gLightMode != 1) {
            Env_Relight(extraPiece);
            gLightMode = 1;
        } else {
            Env_Refresh();
        }
    } else {
        Env_UpdateDayPhase();
        Env_Refresh();
        gLightMode = 0;
    }
}

void Env_ClearView(const CardView* view) {
    (void)view;  // the main view covers the whole screen
    int w = gScreenWidth, h = gScreenHeight;
    int r = (gFogColour >> 16) & 0xFF, g = (gFogColour >> 8) & 0xFF, b = gFogColour & 0xFF;
    bool inPiece = gCameraExtraPiece != -1;
    if (!inPiece) {
        // With terrain the fog colour fills the background; without it only depth and stencil are
        // cleared and the old colour stays.
        if (gSpokeHasTerrain)
            Card_Clear(kClearAll, 0, 0, w, h, r, g, b, 0.0f);
        else
            Card_Clear(kClearDepthStencil, 0, 0, w, h, 0, 0, 0, 0.0f);
    } else if (gSkyFlags & 2) {
        if (gClearToBlack)
            Card_Clear(kClearAll, 0, 0, w, h, 0, 0, 0, 0.0f);
        else
            Card_Clear(kClearAll, 0, 0, w, h, r, g, b, 0.0f);
    } else if (gClearToBlack) {
        Card_Clear(kClearAll, 0, 0, w, h, 0, 0, 0, 0.0f);
    } else {
        Card_Clear(kClearDepthStencil, 0, 0, w, h, 0, 0, 0, 0.0f);
    }
}
