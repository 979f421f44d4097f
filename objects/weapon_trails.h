// Weapon trails: the fading ribbon a swung weapon leaves. While the weapon's model is drawn its
// blade is recorded every frame; the recorded pairs are drawn as a strip that fades in 150 ms.
#pragma once

#include <cstdint>

struct AnimFrame;
struct CardView;
struct GOBJ;
struct VideoTexture;

constexpr int kMaxWeaponTrails = 32;    // trails at once
constexpr int kTrailPoints = 32;        // recorded blade pairs per trail
constexpr int32_t kTrailPointMs = 150;  // life of a recorded pair

enum : int16_t {
    TRAIL_INUSE = 0x1,
    TRAIL_ENDING = 0x2,  // records no more; freed when its last pair has faded
};

struct WeaponTrail {
    int32_t writeIndex;    // ring slot written next
    int32_t texture;       // effect texture id
    int32_t alpha;         // alpha of a fresh pair
    uint32_t visibleMask;  // bit n: ring slot n shows
    float basePoints[kTrailPoints][3];
    float tipPoints[kTrailPoints][3];
    int32_t timers[kTrailPoints];  // ms left per slot
    int16_t flags;
};
extern WeaponTrail gWeaponTrails[kMaxWeaponTrails];

// Gives `weapon` a new trail (stopping one it has) as `wielder` swings it; nothing when every
// trail is in use or the weapon is null.
void StartWeaponTrail(GOBJ* weapon, GOBJ* wielder, int texture, int alpha);
// Records the weapon's blade for this frame (the model renderer calls it as it draws the weapon).
void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder);
// The object's trail records no more and fades out.
void StopWeaponTrail(GOBJ* obj);
// Draws and ages every trail in the effect view (once per frame).
void DrawWeaponTrails();
