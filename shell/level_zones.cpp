// Zone environments and the under-water fog: the fog, sky and view distance follow the
// camera into the places of a spoke that have their own weather.
#include "render/card_state.h"
#include "render/view.h"
#include "shell/environment.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/view_projection.h"
#include "world/sky.h"

namespace {
constexpr int kOpaqueFog = 255;
constexpr int kBSPWaterFog = 170;
constexpr float kCell = 1024.0f;

// Puts back the fog distances and density alone; the environment kind and fog percentage stay as
// they are.
void RestoreSpokeFog() {
    const EnvFog& f = gEnvSpokeDefault.fog;
    Env_SetFog(f.softStart, f.softEnd, f.deviceStart, f.deviceEnd, f.density);
}

void RestoreSpokeEnvironment() {
    gEnvKind = gEnvSpokeDefault.kind;
    gFogPercent = gEnvSpokeDefault.fogAlpha;
    RestoreSpokeFog();
}

// Sets the three view distances together. Callers pass `far` as the same length in world units: 52
// cells * 1024 = 53248.
void SetViewCells(float cells, float far) {
    gViewDistanceCells = cells;
    View_SetFarDistance(&gMainView, far);
    View_SetFogDistance(cells * kCell);
}

// The zone is three areas, their borders excluded. At z 800000 the point x 1200000 lies in the
// second one, while x 1000000 lies in none.
bool InSpokeOneZone(float x, float z) {
    return z < 364544.0f || (x > 1196032.0f && z < 847872.0f) || (x < 425984.0f && z > 1718272.0f);
}

// Enter and leave are done once each, guarded by the zone-fog flag.
template <typename Enter, typename Leave>
void Switch(bool inZone, Enter enter, Leave leave) {
    // Acts only on the frame of a crossing; while the camera stays on one side nothing is set
    // again. The flag is one for all spokes, so it tells inside from outside only for the current
    // one.
    if (inZone && !gZoneFogActive) {
        enter();
        gZoneFogActive = 1;
    } else if (!inZone && gZoneFogActive) {
        leave();
        gZoneFogActive = 0;
    }
}
}  // namespace

void Level_UpdateZoneEnvironment(const float* camera, int extraPiece) {
    const float x = camera[0];
    const float z = camera[2];
    // Pieces 0 and 1, like a negative index, count as outside.
    const bool inPiece = extraPiece > 1;
    switch (gSpokeNumber) {
        case 0:
            Switch(
                x < 393216.0f && z < 786432.0f,
                [] {
                    FreeCloudTextures();
                    LoadCloudTextures();
                    gEnvKind = ENV_RED;
                    gFogPercent = kOpaqueFog;
                    Env_SetFog(2560, 6540, 25600, 65400, 1.0f);
                },
                [] {
                    FreeCloudTextures();
                    LoadCloudTextures();
                    gEnvKind = ENV_DAY;
                    gFogPercent = kOpaqueFog;
                    // Leaving this zone sets fixed day values instead of reading the spoke's
                    // defaults.
                    Env_SetFog(4096, 10400, 40960, 106496, 1.0f);
                });
            break;
        case 1:
            // This case writes its kind on every frame inside the zone, so without the break it
            // would replace the water environment while the camera is under water.
            if (gCameraUnderWater) break;
            if (InSpokeOneZone(x, z)) {
                gEnvZoneFlag = 1;
                gEnvKind = ENV_ZONE;
            } else {
                gEnvZoneFlag = 0;
            }
            break;
        case 45:
            Switch(
                inPiece,
                [] {
                    SetViewCells(128.0f, 131072.0f);
                    gEnvKind = ENV_DARK_BLUE;
                    gFogPercent = kOpaqueFog;
                    Env_SetFog(4096, 12800, 40960, 131072, 1.0f);
                },
                [] {
                    // Outside, this spoke sees 52 cells against 128 inside, so distance and
                    // environment are both put back.
                    SetViewCells(52.0f, 53248.0f);
                    RestoreSpokeEnvironment();
                });
            break;
        case 46:
            // Needs no crossing guard, since repeating it gives the same result. It runs before
            // the sky and the terrain are drawn, so the change shows in the same frame.
            if (inPiece) {
                gSkyFlags &= ~1;
                gTerrainMeshLoaded = 0;
            } else {
                gSkyFlags |= 1;
                gTerrainMeshLoaded = 1;
            }
            break;
        case 47:
        case 50:
            Switch(
                inPiece,
                [] {
                    gClearToBlack = 1;
                    SetViewCells(32.0f, 32768.0f);
                    Env_SetFog(1024, 3200, 10240, 32768, 1.0f);
                },
                [] {
                    // Entering changed neither the kind nor the fog percentage, so restoring the
                    // fog is enough.
                    gClearToBlack = 0;
                    SetViewCells(64.0f, 65536.0f);
                    RestoreSpokeFog();
                });
            break;
        default:
            // A flag left set by an earlier spoke would make the next zone's entry pass unnoticed.
            gZoneFogActive = 0;
            break;
    }
}

// Works only on the frame in which the camera crosses the surface, found by comparing with the
// state remembered from the last call. Level_UpdateAndRender calls it after the zone step, so its
// settings win on that frame.
void Level_UpdateUnderWater(const float* camera) {
    if (gCameraUnderWater == gLastUnderWater) return;
    gLastUnderWater = gCameraUnderWater;
    if (gCameraUnderWater) {
        gEnvKind = ENV_WATER;
        if (gSpokeHasTerrain) {
            gFogPercent = kOpaqueFog;
            Env_SetFog(0, 1280, -7072, 14144, 1.0f);
        } else {
            gFogPercent = kBSPWaterFog;
            Env_SetFog(0, 640, -25600, 25600, 1.0f);
        }
        return;
    }
    // The zone step skips this spoke under water, so the zone flag is worked out again here. The
    // fade counter jumps straight to its end value, 255 inside or 0 outside.
    if (gSpokeNumber == 1) {
        gEnvZoneFlag = InSpokeOneZone(camera[0], camera[2]) ? 1 : 0;
        gEnvFadeCounter = gEnvZoneFlag ? 255 : 0;
    }
    RestoreSpokeEnvironment();
    // With the flag down, a camera that comes up inside a guarded zone counts as entering it on
    // the next frame, and the zone's settings replace the spoke defaults just restored.
    gZoneFogActive = 0;
}
