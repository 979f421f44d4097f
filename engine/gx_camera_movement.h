// The free camera of viewers and tools: flies or walks through a scene with eased
// acceleration and turning, chases one scene node while keeping another in view, orbits a
// point, and with a collision callback walks with a body of fixed size under gravity. Its
// frame's rows are right, up, forward and position. One process-wide object, created on
// first use. Game thread only.
#pragma once

#include <cstdint>

#include "engine/ge_math.h"
#include "engine/ge_object_library.h"
#include "engine/gx_light_library.h"

constexpr float kCameraUnit = 839.895f;  // world units in one camera unit U
constexpr float kCameraEyeHeight = 1.7f * kCameraUnit;
constexpr float kCameraBodyRadius = 0.25f * kCameraUnit;
constexpr float kCameraBodyHeight = 1.7f * kCameraUnit;
constexpr float kCameraGravity = 9.8f;          // U per second squared
constexpr float kCameraGroundWidth = 0.36576f;  // width of a ground probe
constexpr float kCameraMoveRampSeconds = 1.5f;  // time to full moving speed
constexpr float kCameraMinDistance = 0.1f;      // closest chase and orbit distance
constexpr float kCameraLowestGoal = -0.5f * kCameraUnit;

// The clock an update reads: its second word is the current time in seconds.
struct CameraClock {
    uint32_t frame = 0;
    float seconds = 0;
};

// Vertical speed shared by every camera object (units per second).
extern float g_CameraVerticalSpeed;

class CCameraMovement : public TGeSingleton<CCameraMovement> {
public:
    // Ground height under a point: (point, probe width) -> height.
    using GroundFn = float (*)(const CGeVector3& point, float width);
    // Moves a body from `from` toward `to` (which it may change): 0 or 2 stand (no fall),
    // 1 or 3 fall.
    using CollideFn = int32_t (*)(const CGeVector3& from, CGeVector3* to, float radius, float height, float seconds);

    int32_t moveRequest = 0;  // 1 while asked to move
    TRefPtr<CGeMeshModel> groundMesh;
    float lastTime = 0;
    float eyeHeight = kCameraEyeHeight;
    float moveSpeed = 0;
    CGeVector3 moveDirection;
    float yawSpeed = 0, pitchSpeed = 0;  // radians per second
    float moveRampTime = 0;
    float turnRamp = 0;  // 0 to 1
    float pendingEyeChange = 0;
    TRefPtr<CGxGNode> targetNode, lookAtNode;
    uint8_t orbit = 0, walk = 0;
    CGeVector3 orbitCentre;
    CViewVec frame;
    GroundFn groundCallback = nullptr;
    CollideFn collisionCallback = nullptr;

    CCameraMovement();
    ~CCameraMovement() override = default;

    // Advances the camera to the clock's time; the first call only records the time.
    virtual void Update(const CameraClock& clock);
    // Turns the frame to look at `point` (up: (0, 1, 0) when null); degenerate cases change nothing.
    void LookAt(const CGeVector3& point, const CGeVector3* up);
    float GroundHeight(const CGeVector3& point);

    CGeVector3 Position() const { return frame.Row(3); }
};
