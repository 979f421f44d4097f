// Burning weapons: a wielded weapon crackles for a time with a glowing beam along its blade
// and a short history of jagged bolts; while it burns, melee hits read its combat values.
#pragma once

#include <cstdint>

struct AnimFrame;
struct CardView;
struct VideoTexture;

constexpr int kMaxFireSwords = 16;        // burning weapons at once
constexpr int kFireSwordBolts = 8;        // bolt history slots
constexpr int kFireSwordBoltPoints = 32;  // points kept per bolt
constexpr int kFireSwordParams = 9;       // words of the burning-weapon message after the row

enum : int16_t { FIRESWORD_INUSE = 0x1 };

struct FireSwordEffect {
    int32_t row;   // creature row of the wielder
    int32_t kind;  // look 0, 1 or 2; any other ends the effect at its next update
    int32_t timeLeftMs;
    int16_t flags;
    float bladeBase[3];
    float bladeTip[3];
    float blade[3];     // tip - base
    int32_t itemId;     // wielded weapon; 0 ends the effect
    int32_t combat[4];  // to-hit bonus, damage bonus (percent), hit kind, fire kind
    int32_t soundIndex;
    int32_t soundHandle;  // -1 when no sound plays
    int32_t ringIndex;    // bolt slot written next
    int32_t boltMs[kFireSwordBolts];
    int16_t boltCount[kFireSwordBolts];
    uint8_t boltAlpha[kFireSwordBolts];  // alpha = ms left x factor / 100
    uint8_t boltActive[kFireSwordBolts];
    float boltSizes[kFireSwordBolts][kFireSwordBoltPoints];
    float boltPoints[kFireSwordBolts][kFireSwordBoltPoints][3];
};
extern FireSwordEffect gFireSwords[kMaxFireSwords];

// Starts (or restarts) row `row`'s burning weapon: look `kind` for `ms` milliseconds with its
// four combat values and a sound table row (-1 none). The playing sound's instance, or -1
// (also when every record is in use and nothing starts).
int StartFireSword(int row, int32_t kind, int32_t ms, const int32_t* combat, int32_t sound, int32_t unused,
                   int32_t itemId);
// The same from the burning-weapon message's words: kind, ms, four combat values, sound,
// unused, item id.
int StartFireSwordWords(int row, const int32_t* words);
// The index (0..15) of the row's burning weapon, or -1.
int FindFireSword(int row);
// The to-hit and damage bonuses, hit kind and fire kind of the row's burning weapon; false
// (outputs untouched) when none burns.
bool FireSwordValues(int row, int* toHit, int* damage, int* hitKind, int* fireKind);
void StopFireSword(int row);
void ReleaseFireSword(int index);

// Per frame, in the effect view.
void UpdateFireSwords();
void DrawFireSwords();
void InitFireSwords();
void FreeFireSwords();

// A quad from `from` to `to`, `halfWidth` to each side, turned to face the camera, drawn with
// one animation frame (its size gives the texture coordinates). Nothing when the camera lies
// on the line.
void DrawFacingBeam(const AnimFrame* frame, VideoTexture* texture, const CardView* view, const float* from,
                    const float* to, float halfWidth);
// Four world corners with their texel coordinates, taken to camera space, clipped against the
// view (all but the far plane) and drawn with the texture.
void DrawEffectWorldQuad(const CardView* view, const float* const* world, const float (*uv)[2], VideoTexture* texture);
