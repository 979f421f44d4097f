// The star field: 1024 fixed stars on a far sphere drawn as single points, their colour a
// blend of the sky colour and each star's own grey level by the star factor, so that they
// fade in as the evening darkens; a star now and then takes a new grey level (twinkle).
#pragma once

#include <cstdint>

struct CardView;

constexpr int kStarCount = 1024;
constexpr float kStarRadius = 1.024e10f;  // the sphere the stars lie on
constexpr int kStarBatch = 32;            // points a draw call takes
constexpr int kStarTwinkleMs = 50;

extern float gStarPos[kStarCount][3];
extern int16_t gStarLevel[kStarCount];  // grey level 0..255
extern uint32_t gStarColour[kStarCount];
extern int32_t gStarTwinkleMs;  // shared countdown of the twinkle
extern float gStarFactor;       // stars are drawn while it is above 0
extern int32_t gSkyColour;      // 0xRRGGBB
extern uint8_t gSkyColourRGB[3];

// Stores the star factor and the sky colour (the environment calls it when its colour changes).
void SetSkyColour(int32_t colour, float factor);
// Once at start-up: positions, grey levels and colours from the shared generator.
void Stars_Init();
// A point at `radius` with a random elevation and azimuth (each a whole turn).
void Stars_RandomPoint(float* out, float radius);
// 0xFF000000 | the blend of the sky colour towards the star's level + offset (clamped 0..255).
uint32_t Stars_Colour(int star, int offset);
// Draws the visible stars in batches of 32 points; nothing while the factor is 0 or less.
void Stars_Draw(const CardView* view);
// The frame's star call: nothing while the camera hides the sky or in the realm region,
// else the stars when the spoke has them.
void Sky_UpdateViewerOutside(const CardView* view);
