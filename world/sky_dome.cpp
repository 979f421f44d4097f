// The sky domes: the dome table, loading a dome into one of the two slots, and the per-frame
// update that cross-fades between them when the time of day or the weather changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/gobj.h"
#include "render/model_collision.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "world/sky.h"

const char* const SkyDomeTable[kSkyClasses][kSkyWeathers] = {
    {"skydome_BlueClear2_LO.gr2", "skydome_Cirrus2_LO.gr2", "skydome_BlueClouded2_LO.gr2", "skydome_Overcast1_LO.gr2"},
    {"skydome_BlueDusk2_LO.gr2", "skydome_BlueDusk2_LO.gr2", "skydome_BlueDusk5_LO.gr2", "skydome_Overcast1_LO.gr2"},
    {"skydome_Night2_LO.gr2", "skydome_Night2_LO.gr2", "skydome_BlueClouded2_LO.gr2", "skydome_Overcast1_LO.gr2"},
    {"skydome_DemonRealm2_LO.gr2", "skydome_DemonRealm2_LO.gr2", "skydome_DemonRealm2_LO.gr2",
     "skydome_DemonRealm2_LO.gr2"},
};

GOBJ* gSkyDome[2] = {nullptr, nullptr};
int32_t gSkyDomeCur = 0;
int32_t gSkyShownClass = 0;
int32_t gSkyWantClass = 0;
float gSkyFade = 0.0f;
int32_t gSkyWeather = 0;
int32_t gSkyLastHour = -1;
int32_t gSkyDomeDrawing = 0;

namespace {

constexpr float kFadePerSecond = 0.2f;     // a cross-fade takes five seconds
constexpr float kDomeDrop = 32768.0f;      // the dome stands this far below the camera
constexpr uint32_t kDomeFlags = 0x2c00a1;  // resting, no picks, placed, marked, no shadow, sky
constexpr int kDomeKindCode = 8;
constexpr int kDomeModelFlags = 3;  // no shadow volumes, no base animation
constexpr float kRealmMaxX = 393216.0f, kRealmMaxZ = 786432.0f;
constexpr uint32_t kWeatherChance = 12;  // one hour in twelve draws a new weather

// The fade a dome's main model shows, 255 invisible .. 0 opaque.
int16_t DomeFade(float fade) { return static_cast<int16_t>(std::max(255 - static_cast<int>(fade * 255.0f), 0)); }

void FinishFade(int* next) {
    gSkyDomeCur = *next;
    gSkyShownClass = gSkyWantClass;
    *next = 1 - gSkyDomeCur;
}

// Places a dome at the camera, lowered, and draws it as a sky model.
void DrawDome(CardView* view, GOBJ* dome) {
    if (!dome || !dome->model) return;
    const float base[3] = {view->position[0], view->position[1] - kDomeDrop, view->position[2]};
    std::memcpy(dome->base, base, sizeof base);
    GOBJ_SetPosition(dome, base);
    SetZEMModelPlacement(dome->model, base, dome->angles);
    UpdateObjectModelBounds(dome);
    // The sphere round the posed dome: the model drawing lights it from the camera by its radius.
    float half[3];
    for (int k = 0; k < 3; ++k) {
        half[k] = (dome->box[3 + k] - dome->box[k]) * 0.5f;
        dome->centreOffset[k] = dome->box[k] + half[k] - base[k];
    }
    dome->boundRadius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    gSkyDomeDrawing = 1;
    DrawObjectModel(view, dome);
    gSkyDomeDrawing = 0;
}

}  // namespace

bool Sky_InRealm(const float* point) { return gSpokeNumber == 0 && point[0] < kRealmMaxX && point[2] < kRealmMaxZ; }

int Sky_ClassForTime(int hhmm) {
    if (hhmm < 600) return kSkyClassNight;
    if (hhmm < 1800) return kSkyClassDay;
    if (hhmm < 2000) return kSkyClassDusk;
    return kSkyClassNight;
}

GOBJ* LoadSkyDome(const char* file, int slot, float scale) {
    GOBJ* dome = GOBJ_New();
    dome->kindCode = kDomeKindCode;
    dome->tag = 0;
    dome->flags |= kDomeFlags;
    dome->radius = 0;
    dome->halfHeight = 0;
    GOBJ_SetMatrixFromAngles(dome);
    const int record = kSkyDomeModelInfo + (slot & 1);
    ModelInfo_SetModel(record, file, scale);
    dome->model = LoadGrannyModel(record, 0, kDomeModelFlags);
    return dome;
}

void FreeSkyDome(int slot) {
    slot &= 1;
    if (!gSkyDome[slot]) return;
    GOBJ_Free(gSkyDome[slot]);
    gSkyDome[slot] = nullptr;
    UnloadGrannyModel(kSkyDomeModelInfo + slot);
}

void ClearSkyGlobals() {
    gSkyDomeCur = 0;
    gSkyShownClass = gSkyWantClass = kSkyClassDay;
    gSkyFade = 0.0f;
    gSkyWeather = 0;
    gSkyLastHour = -1;
    gSkyDomeDrawing = 0;
}

void UpdateSky(CardView* view) {
    int next = 1 - gSkyDomeCur;
    if (gSkyWantClass != gSkyShownClass) {
        gSkyFade += gFrameSec * kFadePerSecond;
        if (gSkyFade >= 1.0f) FinishFade(&next);
    }
    DrawDome(view, gSkyDome[gSkyDomeCur]);

    if (gWorldClock.hour != gSkyLastHour) {
        gSkyLastHour = gWorldClock.hour;
        if (Rand_Below(kWeatherChance) == 0) {
            const int w = static_cast<int>(Rand_Below(kSkyWeathers));
            if (w != gSkyWeather) {
                gSkyWeather = w;
                gSkyWantClass = gSkyShownClass = -1;
            }
        }
    }
    const int skyClass = Sky_InRealm(view->position) ? kSkyClassRealm : Sky_ClassForTime(gWorldClock.hhmm);
    if (gSkyWantClass != skyClass) {
        if (gSkyWantClass != gSkyShownClass && gSkyFade > 0.5f) FinishFade(&next);
        FreeSkyDome(next);
        gSkyWantClass = skyClass;
        gSkyFade = 0.0f;
        gSkyDome[next] = LoadSkyDome(SkyDomeTable[skyClass][gSkyWeather & 3], next, kSkyDomeScale);
    }
    GOBJ* incoming = gSkyDome[next];
    if (gSkyWantClass != gSkyShownClass && gSkyFade > 0.0f && incoming && incoming->model) {
        incoming->model->fadeA = DomeFade(gSkyFade);
        DrawDome(view, incoming);
    }
}
