// The star field: set-up, colour blend, twinkle and point drawing.
#include <cmath>

#include "render/screen.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/camera.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "world/sky.h"
#include "world/stars.h"

// Keeps a fixed field of star positions and grey levels and draws it as screen points. Stars_Init
// fills the tables; after that Sky_UpdateViewerOutside decides whether Stars_Draw runs, which
// projects the stars and sends them off in batches. SetSkyColour changes only the inputs of the
// blend: gStarColour holds finished colours, so a star takes on a new sky colour when its turn to
// twinkle comes.
float gStarPos[kStarCount][3];
int16_t gStarLevel[kStarCount];
uint32_t gStarColour[kStarCount];
int32_t gStarTwinkleMs = 0;
float gStarFactor = 0.0f;
int32_t gSkyColour = 0;
uint8_t gSkyColourRGB[3] = {0, 0, 0};

namespace {
constexpr float kNearest = 1.0f;  // camera depth a drawn star must exceed
constexpr int kTwinkleSteps = 8;  // offsets -16 .. 26 in steps of 6
constexpr int kTwinkleStep = 6;
constexpr int kTwinkleLow = -16;
}  // namespace

void SetSkyColour(int32_t colour, float factor) {
    gStarFactor = factor;
    gSkyColour = colour;
    gSkyColourRGB[0] = static_cast<uint8_t>(colour >> 16);
    gSkyColourRGB[1] = static_cast<uint8_t>(colour >> 8);
    gSkyColourRGB[2] = static_cast<uint8_t>(colour);
}

void Stars_RandomPoint(float* out, float radius) {
    const float e = static_cast<float>(Rand_Below(1024));
    const float a = static_cast<float>(Rand_Below(1024));
    Vec3_FromAngles(out, e, a, radius);
}

uint32_t Stars_Colour(int star, int offset) {
    int t = gStarLevel[star] + offset;
    t = t < 0 ? 0 : (t > 255 ? 255 : t);
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const float c = gSkyColourRGB[k];
        // Factor 0 gives the sky colour and 1 the star's grey: sky 100, level 200 and factor 0.5
        // give 150. The mask below keeps a value outside 0..255 from spilling into another
        // channel.
        const int v = static_cast<int>((static_cast<float>(t) - c) * gStarFactor + c);
        out |= (static_cast<uint32_t>(v) & 0xFFu) << (16 - 8 * k);
    }
    return out;
}

void Stars_Init() {
    gStarTwinkleMs = 0;
    for (int i = 0; i < kStarCount; ++i) {
        Stars_RandomPoint(gStarPos[i], kStarRadius);
        gStarLevel[i] = static_cast<int16_t>(Rand_Below(256));
        gStarColour[i] = Stars_Colour(i, 0);
    }
}

void Stars_Draw(const CardView* view) {
    if (gStarFactor <= 0) return;
    float points[kStarBatch][3];
    uint32_t colours[kStarBatch];
    int n = 0;
    for (int i = 0; i < kStarCount; ++i) {
        float camera[3];
        Card_WorldToCamera(view, gStarPos[i], camera);
        if (camera[2] <= kNearest) continue;
        float x, y, z;
        Card_ProjectVertex(view, camera, &x, &y, &z);
        if (!(x >= 0 && x < static_cast<float>(gScreenWidth) && y >= 0 && y < static_cast<float>(gScreenHeight)))
            continue;
        // The countdown runs once for each star on screen, not once a frame: at 16 ms it goes 50,
        // 34, 18, 2, and the next star twinkles. A frame of 50 ms or more twinkles all of them.
        if (gStarTwinkleMs > gFrameMs) {
            gStarTwinkleMs -= gFrameMs;
        } else {
            gStarTwinkleMs = kStarTwinkleMs;
            // The offset is added to the stored level, which stays as it was, so repeated twinkles
            // do not drift.
            gStarColour[i] = Stars_Colour(i, static_cast<int>(Rand_Below(kTwinkleSteps)) * kTwinkleStep + kTwinkleLow);
        }
        points[n][0] = x;
        points[n][1] = y;
        points[n][2] = z;
        colours[n] = gStarColour[i];
        if (++n == kStarBatch) {
            Card_DrawPoints(points, n, colours);
            n = 0;
        }
    }
    // Sends the stars left over from the last full batch.
    if (n > 0) Card_DrawPoints(points, n, colours);
}

void Sky_UpdateViewerOutside(const CardView* view) {
    if (gCameraSkyHidden || Sky_InRealm(view->position)) return;
    if (gSpokeStarsOn) Stars_Draw(view);
}
