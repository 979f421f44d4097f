// The sky around the camera: two dome models chosen by time of day and weather that
// cross-fade over five seconds, a layer of 24 drifting cloud sprites, the moon that follows
// the world clock, and the cloud colour and terrain water tint made from the ambient light.
// Clouds and moon live in the sky view, which turns with the camera but stays at the
// origin; the domes are world objects placed at the camera every frame. Game thread only.
#pragma once

#include <cstdint>

#include "render/view.h"

struct GOBJ;
struct AnimTex;

constexpr int kSkyClasses = 4;   // day, dusk, night, realm
constexpr int kSkyWeathers = 4;  // weather columns of the dome table
constexpr int kSkyClassDay = 0;
constexpr int kSkyClassDusk = 1;
constexpr int kSkyClassNight = 2;
constexpr int kSkyClassRealm = 3;
constexpr int kSkyDomeModelInfo = 2072;  // model-info records of the dome slots 0 and 1
constexpr float kSkyDomeScale = 1024.0f;
constexpr int SKY_CLOUD_COUNT = 24;
constexpr float kSkyCloudRange = 3072.0f;  // clouds drift over z -3072..3072 of the sky view

// Dome model files by sky class and weather column.
extern const char* const SkyDomeTable[kSkyClasses][kSkyWeathers];

struct SkyCloud {
    float x, y, z;  // sky-view space
    int16_t kind;   // 0 the large texture, 1 the small
    int32_t width, height;
};

// Dome state, reset by the segment loader (ClearSkyGlobals).
extern GOBJ* gSkyDome[2];
extern int32_t gSkyDomeCur;      // the slot shown at full strength
extern int32_t gSkyShownClass;   // class of the shown dome
extern int32_t gSkyWantClass;    // class of the incoming dome; -1 forces a change
extern float gSkyFade;           // cross-fade fraction of the incoming dome, 0..1
extern int32_t gSkyWeather;      // weather column 0..3
extern int32_t gSkyLastHour;     // world-clock hour of the last weather draw, -1 before
extern int32_t gSkyDomeDrawing;  // 1 while a dome is drawn (the model drawing lights it from the camera)

extern SkyCloud gSkyClouds[SKY_CLOUD_COUNT];
extern int32_t gSkyCloudCount;
extern int16_t gSkyCloudOrder[SKY_CLOUD_COUNT];  // cloud numbers, highest first
extern AnimTex* gSkyCloudTex[2];                 // large, small
extern AnimTex* gSkyMoonTex;

extern float gSkyCloudColour[3];  // R, G, B 0..255
extern float gSkyWaterTint[3];    // R, G, B 0..255
extern float gSkyMoonPos[3];      // sky-view space
extern CardView gSkyView;

// The realm region of spoke 0 (its own dome, fire clouds, no moon nor stars).
bool Sky_InRealm(const float* point);
// Sky class of the world clock's HHMM value (day, dusk or night).
int Sky_ClassForTime(int hhmm);

// A dome object in `slot` (model-info record 2072 + slot) with the model `file` at `scale`;
// its model is null when the file cannot be loaded.
GOBJ* LoadSkyDome(const char* file, int slot, float scale);
// Frees the slot's object and unloads its model record; nothing for an empty slot.
void FreeSkyDome(int slot);
// Resets the dome state for a new spoke (slot 0 shown, day class, weather 0, no fade).
void ClearSkyGlobals();
// Per frame before the world: cross-fade, weather and class changes, and the domes drawn
// around the view's camera.
void UpdateSky(CardView* view);

void Sky_Load(CardView* view);
void Sky_Free();
// The cloud layer and moon of a BSP spoke's frame.
void Sky_Draw(CardView* view);
void Sky_InitView(const CardView* view);
void Sky_UpdateView(const CardView* view);
void Sky_LoadTextures();
void Sky_FreeTextures();
// Large then small cloud texture: the fire clouds in the realm region, else the ordinary ones.
void LoadCloudTextures();
void FreeCloudTextures();
void Sky_InitClouds();
void Sky_SortClouds();
void Sky_RespawnCloud(int cloud);
// Cloud colour and water tint from the ambient level.
void Sky_ComputeColours();
// Moon, then the clouds (drifting every call, drawn unless the camera hides the sky).
void Sky_DrawClouds();
void Sky_DrawMoon();
void Sky_UpdateMoonPosition();
// Opacity 0..48 of a cloud at drift position z.
int Sky_CloudAlpha(float z);
// One draw from the shared generator at start-up.
void Sky_RandomDelay();

// (cos e cos a r, cos e sin a r, sin e r), angles in 1024ths of a turn.
void Vec3_FromAngles(float* out, float elevation, float azimuth, float radius);
