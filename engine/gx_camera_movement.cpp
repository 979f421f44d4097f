/*
 * Moves a camera once per frame from elapsed time, requested speeds and one of several modes. With
 * both nodes set, Update turns and moves the target node and lets the camera trail it; otherwise
 * it turns the camera's own frame and then orbits a centre, walks through the collision callback
 * or follows the ground height. Rows 0 to 2 of the frame are right, up and forward, and row 3 is
 * the position. The vertical speed is a global, so all cameras share it.
 */
#include "engine/gx_camera_movement.h"

#include <algorithm>
#include <cmath>

float g_CameraVerticalSpeed = 0;

namespace {

float Length(const CGeVector3& v) { return std::sqrt(v.LengthSquared()); }

CGeVector3 Minus(const CGeVector3& a, const CGeVector3& b) {
    CGeVector3 out;
    CGeVector3::Subtract(&out, a, b);
    return out;
}

CGeVector3 Scaled(const CGeVector3& v, float s) { return CGeVector3{v.x * s, v.y * s, v.z * s}; }

CGeVector3 Plus(const CGeVector3& a, const CGeVector3& b) { return CGeVector3{a.x + b.x, a.y + b.y, a.z + b.z}; }

// Compares exactly, without tolerance, so even the smallest change counts as a difference.
bool SameMatrix(const CGMatrix& a, const CGMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Turns a frame about the world up axis, then about its own x axis.
void Turn(CGMatrix* frame, float yaw, float pitch) {
    frame->RotateAxis(CGeVector3{0, 1, 0}, yaw);
    frame->RotateX(pitch);
}

}  // namespace

CCameraMovement::CCameraMovement() { frame.SetRow(3, CGeVector3{0, kCameraEyeHeight, -5.0f * kCameraUnit}); }

// The rows are written only at the end, so the frame stays untouched when the point is the
// camera's own position or lies along the up axis. The up vector need not be perpendicular to the
// view, as the final one is derived from forward and right.
void CCameraMovement::LookAt(const CGeVector3& point, const CGeVector3* up) {
    CGeVector3 forward = Minus(point, Position());
    if (forward.LengthSquared() == 0) return;
    forward.Normalize();
    const CGeVector3 upAxis = up ? *up : CGeVector3{0, 1, 0};
    CGeVector3 right;
    CGeVector3::Cross(&right, upAxis, forward);
    if (right.LengthSquared() == 0) return;
    right.Normalize();
    CGeVector3 newUp;
    CGeVector3::Cross(&newUp, forward, right);
    if (newUp.LengthSquared() > 0) newUp.Normalize();
    frame.SetRow(0, right);
    frame.SetRow(1, newUp);
    frame.SetRow(2, forward);
}

float CCameraMovement::GroundHeight(const CGeVector3& point) {
    if (groundCallback) return groundCallback(point, kCameraGroundWidth);
    // A ground mesh answers no ray query of its own: nothing is hit.
    return 0;
}

void CCameraMovement::Update(const CameraClock& clock) {
    const float t = clock.seconds;
    // A lastTime of 0 means not started: the first call only records the time and returns, which
    // avoids one huge step.
    if (lastTime == 0) lastTime = t;
    if (!(t > lastTime)) return;
    const float dt = t - lastTime;

    // Movement and turn ramps.
    moveRampTime += dt;
    // Speed grows linearly while moving: after 0.75 s, if still below the ramp limit, it is at
    // half. Releasing the request resets the ramp.
    const float ramp = moveRampTime >= kCameraMoveRampSeconds ? 1.0f : moveRampTime * (2.0f / 3.0f);
    float step = 0;
    if (moveRequest == 1) {
        step = dt * moveSpeed * ramp;
    } else {
        moveRampTime = 0;
    }
    if (turnRamp < 1.0f) {
        turnRamp += 2.0f * dt;
    } else {
        turnRamp = 1.0f;
    }
    const float a = turnRamp;

    if (targetNode && lookAtNode) {
        CGxGNode* target = targetNode.Get();
        CGxGNode* lookAt = lookAtNode.Get();
        CGMatrix k = target->local;
        Turn(&k, a * yawSpeed * dt, a * dt * pitchSpeed);
        if (yawSpeed == 0 && pitchSpeed == 0) turnRamp = 0;
        const CGeVector3 lookLocal = lookAt->local.Row(3);
        const float d = std::max(Length(Minus(k.Row(3), lookLocal)) + step, kCameraMinDistance);
        // The node is put back on its own forward line at distance d, so that after the turn it
        // still faces the look-at node.
        k.SetRow(3, Minus(lookLocal, Scaled(k.Row(2), d)));
        if (!SameMatrix(k, target->local)) {
            target->local = k;
            target->flags = 0xFFFFFFFFu;
        }
        target->UpdateWorld();
        lookAt->UpdateWorld();
        const float h = Length(Minus(target->world.Row(3), lookAt->world.Row(3)));
        const CGeVector3 w = Minus(target->world.Row(3), Position());
        CGeVector3 n = w;
        const float wLength = Length(w);
        if (wLength > 0) n.Normalize();
        // Half the gap is closed at once and the rest by frame time: a gap of 8 with dt 0.05 moves
        // 4 + 2 = 6. From dt 0.1 on the whole gap is closed, never more.
        const float half = wLength * 0.5f;
        eyeHeight += pendingEyeChange;
        pendingEyeChange = 0;
        CGeVector3 lookPoint = lookAt->world.Row(3);
        lookPoint.y += eyeHeight;
        frame.SetRow(3, Plus(Position(), Scaled(n, half + std::min(half, 10.0f * dt * half))));
        CGeVector3 away = Minus(Position(), lookPoint);
        if (away.LengthSquared() > 0) away.Normalize();
        // The approach above cuts across the orbit, so the camera is pushed back to the target's
        // own distance h, measured from the raised look point.
        frame.SetRow(3, Plus(lookPoint, Scaled(away, h)));
        const CGeVector3 targetUp = target->world.Row(1);
        LookAt(lookPoint, &targetUp);
    } else {
        Turn(&frame, a * yawSpeed * dt, a * dt * pitchSpeed);
        // Resetting the ramp while no turn is requested makes the next turn ease in again.
        if (yawSpeed == 0 && pitchSpeed == 0) turnRamp = 0;
        if (orbit) {
            const float r = std::max(Length(Minus(Position(), orbitCentre)) + step, kCameraMinDistance);
            frame.SetRow(3, Plus(orbitCentre, Scaled(frame.Row(2), r)));
        } else if (step != 0 || pendingEyeChange != 0 || g_CameraVerticalSpeed != 0) {
            if (collisionCallback && walk) {
                CGeVector3 feet = Position();
                // Collision works on the feet. The old eye height is removed here and the new one
                // added after the callback, so a pending change moves the eye and not the feet.
                feet.y -= eyeHeight;
                CGeVector3 goal = Plus(feet, Scaled(moveDirection, step));
                goal.y += g_CameraVerticalSpeed * dt;
                const int32_t result = collisionCallback(feet, &goal, kCameraBodyRadius, kCameraBodyHeight, dt);
                if (result == 0 || result == 2) g_CameraVerticalSpeed = 0;
                // The new speed takes effect in the next update, since this frame's goal has
                // already been computed.
                if (result == 1 || result == 3) g_CameraVerticalSpeed -= kCameraUnit * dt * kCameraGravity;
                if (goal.y < kCameraLowestGoal) goal.y = kCameraLowestGoal;
                eyeHeight += pendingEyeChange;
                pendingEyeChange = 0;
                goal.y += eyeHeight;
                frame.SetRow(3, goal);
            } else {
                eyeHeight += pendingEyeChange;
                pendingEyeChange = 0;
                CGeVector3 position = Plus(Position(), Scaled(moveDirection, step));
                // The height is replaced, not added to, so any vertical part of the move direction
                // has no effect here.
                position.y = GroundHeight(position) + eyeHeight;
                frame.SetRow(3, position);
            }
        }
    }
    // Tick receives the absolute clock in milliseconds, not the frame's duration: 1.5 s gives
    // 1500.
    frame.Tick(static_cast<uint32_t>(t * 1000.0f));
    lastTime = t;
}
