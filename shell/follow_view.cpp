/*
 * Places a view at a creature's eye and gives the party members their lights. View_FollowCreature
 * takes the angles first, then finds the eye by sweeping from the body through the world, and then
 * either hands the view to the camera handlers or finishes it in first person with step bob and a
 * ground limit. The view matrix is built only once the position is final, and the lights come last
 * because AddPartyLight aims by that position. The setters only store values; of these, the
 * third-person flag and the look angles are read here.
 */
#include "shell/follow_view.h"

#include <cmath>

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "render/light_grid.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "shell/random.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terrain_services.h"
#include "world/world_collision.h"

int32_t gFollowedCreature = -1;
int32_t gThirdPerson = 0;
int32_t gViewFollow = 0;
float gPCLookAngles[8][3];
int32_t gPartyLightStrength[8];

namespace {
constexpr float kEyeHeight = 1536.0f;
constexpr float kRiderEye = 768.0f;
constexpr float kBobScale = 6.0f;
constexpr int32_t kPartyLight = 384;
constexpr float kLightTopLow = 512.0f, kLightTopHigh = 1766.0f;
constexpr float kLightOffset = 512.0f;
constexpr float kLightTurn = 64.0f;
constexpr float kSpotHeight = 1024.0f, kSpotAhead = 1280.0f;
constexpr int32_t kIndoorLightColour = 0xFFE0E0;
constexpr float kRadiansPerUnit = 6.2831853f / 1024.0f;

void Clip(const float* from, float* to) { BSP_ClipMoveModels(gWorldGrid, from, to, 0, 0); }

// Needs gPartyLightStrength[row] filled by the caller, and uses it up: it ends at zero. Each point
// is clipped against the world from a point nearer the body, and the later steps go on from the
// clipped result.
void AddPartyLight(int row, const CardView* view) {
    const MonsterData& m = Monster[row];
    const float* p = m.position;
    // Top point, the light beside it towards the view, the spot ahead of the member.
    const float low[3] = {p[0], p[1] + kLightTopLow, p[2]};
    float top[3] = {p[0], p[1] + kLightTopHigh, p[2]};
    Clip(low, top);
    float light[3];
    PointAtHeading(top, light, HeadingTo(top, view->position), kLightOffset, kLightTurn);
    Clip(top, light);
    const float eye[3] = {p[0], p[1] + kSpotHeight, p[2]};
    float spot[3];
    PointAtHeading(eye, spot, m.angles[1], kSpotAhead, 0.0f);
    Clip(eye, spot);

    int32_t& strength = gPartyLightStrength[row];
    if (gSpokeHasTerrain) {
        // Blends a night and a day colour by the clock. At midnight (0 and 1) this gives 81, 91.8,
        // 191.25; at noon (0.5 each) it gives 168, 157.9, 207.6.
        const float d = gWorldClock.daylight, n = gWorldClock.nightlight;
        const float r = 81.0f * n + 255.0f * d, g = 91.8f * n + 224.0f * d, b = 191.25f * n + 224.0f * d;
        // Terrain doubles the strength, so 384 becomes 768 and the two ranges below are 9216 and
        // 12288; indoors the undoubled 384 gives 6144.
        strength *= 2;
        const int32_t colour =
            (static_cast<int32_t>(r / 2) << 16) | (static_cast<int32_t>(g / 2) << 8) | static_cast<int32_t>(b / 2);
        const float intensity = static_cast<float>((static_cast<int32_t>(Rand_Below(8)) + 32) * 12);
        AddTempLight(light, colour, static_cast<float>(strength * 12), intensity, 1);
        Terrain_AddDynamicLight(spot, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b),
                                static_cast<float>(strength * 16));
    } else {
        const float intensity = static_cast<float>((static_cast<int32_t>(Rand_Below(8)) + 32) * 16);
        AddTempLight(light, kIndoorLightColour, static_cast<float>(strength * 16), intensity, 1);
        // A stand-alone piece has priority, and the terrain grid's pieces are tried only when none
        // holds the light. Both indices are checked before use; with no map found, the temporary
        // light is the only one added.
        int piece = FindBSPAtPoint(light);
        BSPMap* map = nullptr;
        if (piece >= 0 && piece < MAX_BSP_PIECES) {
            map = BSPMapTable[piece].map;
        } else if (gWorldGrid) {
            piece = FindTerrainPieceAtPoint(gWorldGrid, light);
            if (piece >= 0 && piece < MAX_BSP_PIECES && gWorldGrid->pieces) map = gWorldGrid->pieces[piece];
        }
        if (map) {
            const float colour[3] = {255, 224, 224};
            BSP_AddDynamicLight(map, spot, static_cast<float>(strength), static_cast<float>(Rand_Below(8) + 32), colour,
                                1);
        }
    }
    strength = 0;
}
}  // namespace

void View_SetFollowedCreature(int row) { gFollowedCreature = row; }

void View_SetFollowFlags(int follow, int thirdPerson) {
    gViewFollow = follow;
    gThirdPerson = thirdPerson;
}

// Rows outside the party are ignored. The heading is stored too, but View_FollowCreature takes the
// heading from the creature's body and only pitch and roll from here.
void PC_SetLookAngles(int row, float pitch, float heading, float roll) {
    if (row < 0 || row >= kPartyRows) return;
    gPCLookAngles[row][0] = pitch;
    gPCLookAngles[row][1] = heading;
    gPCLookAngles[row][2] = roll;
}

// Returns with the view and the lights untouched when the view is null, the row is outside the
// table or the row is not in use.
void View_FollowCreature(CardView* view, int row) {
    if (!view || !Monster_RowInTable(row) || !Monster[row].inUse) return;
    MonsterData& m = Monster[row];

    // 1. Mounted view: the mount's record lets its rider look from the saddle.
    const int mount = m.mountIndex;
    // The tests run from left to right, so the mount's row is proved valid and its record present
    // before the flags are read.
    const bool mounted = mount >= 0 && Monster_RowInTable(mount) && Monster[mount].rec &&
                         (Monster[mount].rec->data.recordFlags & MONREC_MOUNTABLE);

    // 2. Angles.
    if (row < kPartyRows) {
        view->angles[0] = gPCLookAngles[row][0];
        view->angles[1] = m.angles[1];
        view->angles[2] = gPCLookAngles[row][2];
    } else {
        for (int i = 0; i < 3; ++i) view->angles[i] = m.angles[i];
    }

    // 3, 4. Eye.
    float eye[3], start[3], rider[3] = {0.0f, 0.0f, 0.0f};
    if (!mounted) {
        for (int i = 0; i < 3; ++i) start[i] = eye[i] = m.position[i];
        eye[1] += kEyeHeight;
    } else {
        // The eye rises over the mount at the rider's height, and a second leg then goes across to
        // the rider. With the rider at height 1000, both points lie at 1768.
        const float* mp = Monster[mount].position;
        for (int i = 0; i < 3; ++i) {
            start[i] = eye[i] = mp[i];
            rider[i] = m.position[i];
        }
        eye[1] = m.position[1] + kRiderEye;
        rider[1] += kRiderEye;
    }
    // The sweep runs only if the wanted eye lies in a BSP piece. Elsewhere a walker keeps the
    // plain raised eye and a rider gets the saddle point directly.
    if (FindBSPAtPoint(eye) >= 0) {
        MoveWithCollision(gWorldGrid, start, eye, 0, 0, 0);
        if (mounted) {
            MoveWithCollision(gWorldGrid, eye, rider, 0, 0, 0);
            for (int i = 0; i < 3; ++i) eye[i] = rider[i];
        }
    } else if (mounted) {
        for (int i = 0; i < 3; ++i) eye[i] = rider[i];
    }

    for (int i = 0; i < 3; ++i) view->position[i] = eye[i];
    if (gThirdPerson) {
        // 5. The camera handlers place the view.
        Camera_SetMode(0);
        Camera_SetTarget(view, m.obj);
        Camera_Update();
    } else {
        // 6. First person: the body is not drawn, the eye bobs with the steps.
        if (m.obj) m.obj->visible = 0;
        // Masking wraps the phase only while kBobPhases is a power of two.
        const int phase = gMoveCtl.stepPhase & (kBobPhases - 1);
        view->position[1] += std::cos(view->angles[1] * kRadiansPerUnit) * kStepBobTable[phase] * kBobScale;
        if (gSpokeHasTerrain) {
            // The terrain height comes back in ground[1], so it is compared only after the call
            // succeeds. This follows the bob, which therefore cannot dip the eye below 1536 above
            // the ground.
            float ground[3] = {view->position[0], view->position[1], view->position[2]};
            if (TerrainHeightAt(ground, 1) && view->position[1] < ground[1] + kEyeHeight)
                view->position[1] = ground[1] + kEyeHeight;
        }
    }

    // 7. The view's matrix, also for the model runtime.
    Card_ViewBuildMatrix(view);
    ZEMGranny_SetCamera(view, view->angles);

    // 8. Party lights.
    for (int i = 0; i < kPartyRows; ++i) gPartyLightStrength[i] = Monster[i].inUse ? kPartyLight : 0;
    for (int i = 0; i < kPartyRows; ++i)
        if (Monster[i].inUse) AddPartyLight(i, view);
}
