// The follow camera: places the main view behind the followed creature, smoothing its
// range, pitch and heading against the frame time, keeping it clear of water surfaces, the
// terrain and the world's walls; and the follow distance that the wheel and the camera
// keys change.
#pragma once

#include <cstdint>

struct CardView;
struct GOBJ;

constexpr float kCameraDistanceMin = 1024.0f;
constexpr float kCameraDistanceMax = 8192.0f;
constexpr float kCameraEyeHeight = 1580.0f;
constexpr float kCameraGroundClearance = 32.0f;
constexpr float kCameraForwardRange = 1024.0f;
constexpr float kCameraWaterClearance = 200.0f;
constexpr float kCameraSnapRange = 16384.0f;  // a camera farther than this jumps into place

extern float gCameraDistance;        // follow distance, 1024..8192
extern float gCameraDistanceTarget;  // what the distance approaches
extern int32_t gCameraSkyHidden;     // 1 in frames where the camera is held under a ceiling: no moon, clouds nor stars
extern int32_t gCameraZoomStep;      // +1 nearer, -1 farther, 0 none; cleared every input step
extern int32_t gCameraReset;         // the next update snaps instead of smoothing
extern float gCameraYawLag;          // 1024ths of a turn, added by the creature mover
extern int32_t gCameraTurning;       // 1 while the left-hold look turns the body
extern float gCameraLastLookAt[3];
extern int32_t gCameraHeightTimer;  // ms

struct CameraState;
using CameraHandler = void (*)(CameraState*);

struct CameraState {
    float position[3];
    float angles[3];  // pitch, heading, roll (1024ths)
    float wantedPosition[3];
    float wantedAngles[3];
    GOBJ* target;
    int32_t targetWord;
    CardView* view;
    CameraHandler handler;
};
extern CameraState gCamera;

// 0: the default follow camera; 1: an empty handler; other values change nothing.
void Camera_SetMode(int mode);
void Camera_SetTarget(CardView* view, GOBJ* target);
// Runs the handler on the camera record.
void Camera_Update();
// Once per input step outside menus: the zoom step or the wheel moves the target, the
// distance follows at 5 per second.
void Camera_UpdateDistance();
void Camera_FollowDefault(CameraState* camera);
// Keeps the camera point 200 units from a water surface on the creature's side; returns the
// height change.
float Camera_LiquidClearance(float* camera, const float* creature, int submerged, float waterLevel);
// Clips eye -> camera against the world (flag 1) and object models (flag 2); with a hit,
// `length` becomes the clipped distance.
int Camera_ClipToWorld(const float* eye, float* camera, float* length);
// Start-of-program values (the distance 2816, target 4096, no reset).
void Camera_ResetState();
// What a spoke load sets: distance and target 4096 and a snap on the next update.
void Camera_ResetForLoad();
