// Where a creature's attach points and weapon blades are in the world: the bone or named point
// an attachment hangs from, the hand bones and the blade of a wielded weapon, all placed with
// the creature's current pose.
#pragma once

#include <cstdint>

struct GOBJ;

// Blade start offset and blade length along the hand, in world units.
struct BladeSize {
    int32_t start;
    int32_t length;
};
constexpr int kBladeSizes = 5;  // blade size indexes 0..4; 0 (no size) uses the sword's row
extern const BladeSize gBladeSizes[kBladeSizes];

// Places row `row`'s model and gives the world position and 3x3 orientation of attach code
// `code` (a bone number plus ATTACH_BONE, or an index of gAttachPointNames). -1 when the row
// is not in use, has no model or the code names no point; 0 otherwise. A model without that
// bone leaves the creature's own position and orientation in the outputs.
int GetCreatureBoneTransform(int row, int code, float* position, float* matrix);

// The world points of the hand bones "HandRBase" and "HandR" (left: "HandLBase", "HandL") of
// a creature body, its model placed with a fresh pose. -1 when the body has no model. A model
// without the bones gives the body's centre for both.
int GetRightHandPoints(GOBJ* creature, float* base, float* tip);
int GetLeftHandPoints(GOBJ* creature, float* base, float* tip);

// The blade of the weapon `itemId` held in row `row`'s right (left) hand: base and tip along
// the hand's direction, the tip `offset` units past the blade's end (negative: short of it).
// -1 (outputs untouched) when the row is not in use or has no model instance, else 0.
int GetWeaponBladePoints(int row, int itemId, float offset, float* base, float* tip);
int GetWeaponBladePointsLeft(int row, int itemId, float offset, float* base, float* tip);
