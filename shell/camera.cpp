/*
 * Places the camera behind a followed creature and points the view at it. Camera_Update calls the
 * handler held in gCamera, normally Camera_FollowDefault, which eases pitch, heading and range
 * from the last placement, then corrects the position for liquid, world, objects and terrain
 * before writing it to the view. Camera_UpdateDistance supplies the range through gCameraDistance.
 * Setting gCameraReset makes the next follow step skip the easing. Angles run 1024 to the turn,
 * with pitch at index 0 and heading at index 1; height is index 1 of a position.
 */
#include "shell/camera.h"

#include <cmath>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/player_object_services.h"
#include "render/view.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/input_devices.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terrain_services.h"
#include "world/world_collision.h"
#include "world/world_trace.h"

float gCameraDistance = 2816.0f;
float gCameraDistanceTarget = 4096.0f;
int32_t gCameraSkyHidden = 0;
int32_t gCameraZoomStep = 0;
int32_t gCameraReset = 0;
float gCameraYawLag = 0.0f;
int32_t gCameraTurning = 0;
float gCameraLastLookAt[3] = {0.0f, 0.0f, 0.0f};
int32_t gCameraHeightTimer = 0;
CameraState gCamera = {};

namespace {
constexpr float kDistanceStep = 32.0f;  // per input step of a held camera key
constexpr float kWheelFactor = 4.0f;    // distance units per wheel unit
constexpr float kSmoothRate = 5.0f;     // per second: distance, pitch, heading
constexpr float kRangeRate = 2.0f;      // per second: range
// About 87 degrees, just short of the vertical at 256, so the horizontal distance never shrinks to
// zero.
constexpr float kPitchLimit = 248.0f;
constexpr float kYawLagDecay = 0.9f;     // per frame once the left-hold look ends
constexpr int32_t kHeightHoldMs = 2000;  // slower height smoothing after a jump
constexpr float kHeightRate = 100.0f;
constexpr float kHeightRateHeld = 10.0f;
constexpr float kObjectProbe = 320.0f;  // the object test starts this far out
constexpr float kObjectMargin = 24.0f;
constexpr float kRadiansPerUnit = 6.2831853f / 1024.0f;
constexpr uint8_t kLiquidBit = 0x8;
constexpr int kContentsLiquid = -3;
constexpr int kTraceHitBit = TRACE_STOPPED;

float Signed(float a) {
    // Maps the upper half turn to negative angles: 1000 becomes -24, while 512 stays 512.
    a = AngleNormalize(a);
    return a > 512.0f ? a - 1024.0f : a;
}

// current + (target - current) x rate x frame seconds, never past the target.
float Smooth(float current, float target, float rate) {
    // From 0 to 100 at rate 5, a 0.1 s frame gives 50. A 0.25 s frame would give 125, so the
    // target is returned instead.
    const float next = current + (target - current) * gFrameSec * rate;
    if ((target >= current && next > target) || (target <= current && next < target)) return target;
    return next;
}

float Distance(const float* a, const float* b) {
    float d[3];
    Vec3_SubOut(a, b, d);
    return Vec3_Length(d);
}

// Freezes the camera. Being non-null, it also keeps Camera_SetTarget from putting the default
// handler back.
void EmptyHandler(CameraState*) {}
}  // namespace

void Camera_ResetState() {
    gCameraDistance = 2816.0f;
    gCameraDistanceTarget = 4096.0f;
    gCameraZoomStep = 0;
    gCameraReset = 0;
    gCameraYawLag = 0.0f;
    gCameraTurning = 0;
    gCameraHeightTimer = 0;
    // This also clears the handler, so Camera_Update does nothing until a mode or target is set.
    gCamera = {};
}

void Camera_ResetForLoad() {
    // Distance and target are made equal so that no zoom is seen after loading.
    gCameraDistance = gCameraDistanceTarget = 4096.0f;
    gCameraReset = 1;
}

void Camera_SetMode(int mode) {
    if (mode == 0)
        gCamera.handler = Camera_FollowDefault;
    else if (mode == 1)
        gCamera.handler = EmptyHandler;
}

void Camera_SetTarget(CardView* view, GOBJ* target) {
    gCamera.view = view;
    gCamera.target = target;
    gCamera.targetWord = 0;
    if (!gCamera.handler) gCamera.handler = Camera_FollowDefault;
}

void Camera_Update() {
    if (gCamera.handler) gCamera.handler(&gCamera);
}

void Camera_UpdateDistance() {
    if (gCameraZoomStep > 0) {
        // Measured from the current distance, not the old target, so the zoom ends soon after the
        // key is let go. From 1000 the target is 968, and a 0.02 s frame moves to 996.8.
        gCameraDistanceTarget = std::trunc(gCameraDistance - kDistanceStep);
    } else if (gCameraZoomStep < 0) {
        gCameraDistanceTarget = std::trunc(gCameraDistance + kDistanceStep);
    } else {
        // Wheel movement adds up in the target, so quick turns are not lost while the distance is
        // still easing.
        gCameraDistanceTarget -= static_cast<float>(gMouseDelta[2]) * kWheelFactor;
        if (gCameraDistanceTarget < kCameraDistanceMin) gCameraDistanceTarget = kCameraDistanceMin;
        if (gCameraDistanceTarget > kCameraDistanceMax) gCameraDistanceTarget = kCameraDistanceMax;
    }
    const float t = std::trunc(gCameraDistanceTarget);
    // Used up here: a held key has to set the step again before each call.
    gCameraZoomStep = 0;
    gCameraDistance = Smooth(gCameraDistance, t, kSmoothRate);
    // The key branches do not bound their target, so the distance itself is bounded here.
    if (gCameraDistance < kCameraDistanceMin) gCameraDistance = kCameraDistanceMin;
    if (gCameraDistance > kCameraDistanceMax) gCameraDistance = kCameraDistanceMax;
}

float Camera_LiquidClearance(float* camera, const float* creature, int submerged, float waterLevel) {
    // Moves the camera's height in place and returns the change, negative when it was pushed down.
    // A submerged creature keeps the camera below the surface, any other keeps it above.
    const float before = camera[1];
    float h = 0.0f;
    if (gSpokeHasTerrain) {
        const int water = WaterHeightAt(camera, &h);
        if (submerged) {
            // No water at the camera's own spot: the creature's water level stands in.
            if (!water) h = waterLevel;
        } else if (!water) {
            return 0.0f;
        }
    } else {
        const int piece = FindBSPAtPoint(camera);
        if (piece < 0 || !BSPMapTable[piece].map) return 0.0f;
        if (BSP_PointContents(BSPMapTable[piece].map, camera) == kContentsLiquid) {
            h = BSP_FloorHeight(camera);
        } else {
            // The camera is outside the liquid, but the creature may be in it; then the height is
            // taken at the creature.
            const int creaturePiece = FindBSPAtPoint(creature);
            if (creaturePiece < 0 || !BSPMapTable[creaturePiece].map ||
                BSP_PointContents(BSPMapTable[creaturePiece].map, creature) != kContentsLiquid)
                return 0.0f;
            h = BSP_FloorHeight(creature);
        }
    }
    if (submerged) {
        // The lower of the two levels counts: with h 100 and waterLevel 90 the camera stays the
        // clearance below 90.
        if (h > waterLevel) h = waterLevel;
        if (camera[1] > h - kCameraWaterClearance) camera[1] = h - kCameraWaterClearance;
    } else if (camera[1] < h + kCameraWaterClearance) {
        camera[1] = h + kCameraWaterClearance;
    }
    return camera[1] - before;
}

int Camera_ClipToWorld(const float* eye, float* camera, float* length) {
    // In the result, 1 means the world was hit and 2 an object; on terrain the trace's own bits
    // are kept as well. The length is written only when some flag is set.
    int flags = 0;
    if (gSpokeHasTerrain) {
        flags = TraceWorld(gWorldGrid, eye, camera, 0, 0, 2);
        if (flags & kTraceHitBit) flags |= 1;
    } else if (BSP_ClipMoveModels(gWorldGrid, eye, camera, 2, 0)) {
        flags = 1;
    }
    float v[3];
    Vec3_SubOut(camera, eye, v);
    const float len = Vec3_Length(v);
    // A camera 1280 away is scaled by 0.25, so the probe starts 320 from the eye. Objects nearer
    // to the eye than that are not on the tested segment. At 320 or less the probe is the camera
    // point itself.
    if (len > kObjectProbe) Vec3_Scale(v, kObjectProbe / len);
    float probe[3];
    Vec3_AddOut(eye, v, probe);
    if (ClipCameraToObjects(probe, camera, kObjectMargin)) flags |= 2;
    if (flags && length) *length = Distance(camera, eye);
    return flags;
}

void Camera_FollowDefault(CameraState* cam) {
    // 1. A creature to follow.
    GOBJ* obj = cam->target;
    // Leaving here or at the row check changes nothing, so a pending reset waits for a valid
    // target.
    if (!obj || !(obj->tag & OBJTAG_MONSTER) || !cam->view) return;
    const int row = obj->tag & 0xFFFF;
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    CardView* view = cam->view;
    obj->visible = 1;

    // 2. Snap while walking to a creature or after a reset.
    const bool snap = m.walkTarget != -1 || gCameraReset;
    // The reset lasts one step, whereas a walk target keeps the camera snapping until it is -1
    // again.
    gCameraReset = 0;

    // 3, 4. Look-at point and water.
    const float* f = m.position;
    const bool party = row < kPartyRows;
    float look[3] = {f[0], f[1], f[2]};
    if (party && !(obj->motionState & BODYM_NO_OFFSET)) Vec3_Add(look, m.bodyPositionOffset);
    gCameraUnderWater = 0;
    // The surface must be at least the creature's height above its position: with level 100 and
    // height 40, at 60 or lower.
    const bool submerged = (m.liquidState & kLiquidBit) && m.waterLevel - m.height >= f[1];
    float water = 0.0f;
    if (submerged) {
        gCameraUnderWater = 1;
        water = m.waterLevel;
    }

    // 5. Eye height, lowered by the swimming lean.
    look[1] += kCameraEyeHeight;
    float sink = 0.0f;
    // A lean of 256, a quarter turn, lowers the eye by half the height; 128 at height 64 lowers it
    // by 16.
    if (submerged && party) sink = m.bodyOffsetAngles[0] * m.height * 0.5f / 256.0f;
    look[1] -= sink;

    // 6. Height smoothing, slower for a while after leaving the ground.
    if (!snap) {
        // Restarted on every airborne or landing frame, so the two seconds count from the last of
        // them.
        if (obj->motionState & (BODYM_AIRBORNE | BODYM_LANDING | BODYM_BIT11)) gCameraHeightTimer = kHeightHoldMs;
        float rate = kHeightRate;
        if (gCameraHeightTimer > 0) {
            gCameraHeightTimer = gCameraHeightTimer > gFrameMs ? gCameraHeightTimer - gFrameMs : 0;
            rate = kHeightRateHeld;
        }
        // A larger change, such as a teleport, is taken at once rather than glided through.
        if (std::fabs(look[1] - gCameraLastLookAt[1]) < kCameraSnapRange)
            look[1] = ApproachValue(gCameraLastLookAt[1], look[1], rate);
    }
    // Stored after smoothing, so the next frame goes on from the height actually used.
    for (int i = 0; i < 3; ++i) gCameraLastLookAt[i] = look[i];

    // 7. Yaw lag of the left-hold look.
    const float lag = Signed(gCameraYawLag);
    // The lag also draws the camera back: a lag of 50 adds 50 to the distance, or 200 while moving
    // forward.
    const float d = gCameraDistance + std::fabs(lag) * (gMoveKeys[MOVE_FORWARD] ? 4.0f : 1.0f);
    const float targetHeading = AngleNormalize(view->angles[1] + lag);
    if (!gCameraTurning) gCameraYawLag *= kYawLagDecay;

    // 8. Pitch.
    float p = Signed(view->angles[0]);
    if (p < -kPitchLimit) p = -kPitchLimit;
    if (p > kPitchLimit) p = kPitchLimit;
    if (!snap) p = Smooth(cam->angles[0], p, kSmoothRate);

    // 9. Heading, the short way round.
    float c = cam->angles[1];
    // Shifts the start by a turn when the gap exceeds half of one: from 1000 to 10, c becomes -24
    // and turns 34 units forward instead of 990 back.
    if (c - 512.0f > targetHeading)
        c -= 1024.0f;
    else if (c + 512.0f < targetHeading)
        c += 1024.0f;
    float y = snap ? targetHeading : Smooth(c, targetHeading, kSmoothRate);
    y = AngleNormalize(y);

    // 10. Range.
    const float cur = Distance(cam->position, look);
    const float top = gMoveKeys[MOVE_FORWARD] ? d + kCameraForwardRange : d;
    // While moving forward the camera may trail anywhere between d and top. Otherwise both bounds
    // are d and the range returns to it.
    float r = cur < d ? d : (cur > top ? top : cur);
    if (!snap && cur < kCameraSnapRange && (cur < d || cur > top)) r = Smooth(cur, r, kRangeRate);

    // 11. The wanted placement behind the heading.
    cam->wantedAngles[0] = p;
    cam->wantedAngles[1] = y;
    cam->wantedAngles[2] = 0.0f;
    const float pr = p * kRadiansPerUnit;
    // Half a turn puts the camera behind: at heading 0 it lies on the -z side of the look-at
    // point.
    const float yr = AngleNormalize(y + 512.0f) * kRadiansPerUnit;
    // Positive pitch raises the camera: at pitch 128 and range 1000 it is about 707 back and 707
    // up.
    const float hd = std::cos(pr) * r;
    float s[3] = {look[0] + std::sin(yr) * hd, look[1] + std::sin(pr) * r, look[2] + std::cos(yr) * hd};
    for (int i = 0; i < 3; ++i) cam->wantedPosition[i] = s[i];

    // 12 - 15. Clearances.
    Camera_LiquidClearance(s, f, submerged, water);
    if (!snap) r = Distance(s, look);
    Camera_ClipToWorld(look, s, &r);
    if (gSpokeHasTerrain) {
        // Comes last, so the ground clearance holds even after the clips have moved the camera.
        float ground[3] = {s[0], s[1], s[2]};
        if (TerrainHeightAt(ground, 1) && s[1] < ground[1] + kCameraGroundClearance)
            s[1] = ground[1] + kCameraGroundClearance;
    }

    // 16. Place the record and the view.
    for (int i = 0; i < 3; ++i) {
        cam->position[i] = s[i];
        // The record keeps the eased angles as the start for the next frame; the view's pitch and
        // heading are replaced below.
        cam->angles[i] = cam->wantedAngles[i];
        view->position[i] = s[i];
    }
    view->angles[0] = p;
    view->angles[1] = y;
    view->angles[2] = 0.0f;
    // The clearances may have moved the camera off its planned line, so the heading is taken again
    // from where it ended up.
    view->angles[1] = AngleNormalize(HeadingTo(s, look));

    // 17. Aim at the eye.
    float aim[3] = {f[0], f[1], f[2]};
    if (party && !submerged) Vec3_Add(aim, m.bodyPositionOffset);
    aim[1] += kCameraEyeHeight - sink;
    view->angles[0] = AngleNormalize(-PitchTo(s, aim));
}
