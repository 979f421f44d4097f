// Storm and ribbon spell visuals: streams of sprites that fly from a caster across a target
// (storms) or trail behind a moving head point (ribbons), hurting the creatures they touch.
// 32 records of 128 sprites; DrawSpellVisuals moves them once per frame, DrawStormSpells
// draws them. Also the area spell of the ribbons and several effects, the segment test that
// finds a creature on a sprite's step. Game thread only; spells are applied only in single
// player or on the host.
#pragma once

#include <cstdint>

struct EffectRecord;

constexpr int MAX_STORM_SPELLS = 32;    // records of gStormSpells
constexpr int MAX_STORM_SPRITES = 128;  // sprites of one record

// Sprite flags.
constexpr int32_t STORMSPR_INUSE = 0x1;
constexpr int32_t STORMSPR_HIT = 0x4;  // hit this frame (turns into fading in the same update)
constexpr int32_t STORMSPR_FADING = 0x8;

struct StormSprite {
    int32_t spellId;  // -1 once applied
    int32_t ownerTag;
    int32_t hitTag;
    float prevPosition[3];
    float position[3];
    float travelled;  // storms: distance; while fading: seconds of fading
    int32_t flags;
    int32_t frame;  // types 31, 41, 91: the high 16 bits select the texture
    float direction[3];
    float length;  // storms: 0.75 of the aim distance at spawn; ribbons: age in seconds
    float speed;   // types 134, 135: own, decaying speed
};
static_assert(sizeof(StormSprite) == 17 * 4, "17 words");

struct StormSpell {
    int32_t ownerTag;
    int32_t targetTag;
    int32_t spellId;
    int32_t spriteCount;
    float spawnAccum;
    StormSprite sprites[MAX_STORM_SPRITES];
    float start[3];
    float target[3];
    float interval;
    float startSize;
    float speed;
    float endSize;
    float duration;
    float elapsed;
    float spawnRadius;  // ribbons: radius of the sprite field around the head
    int32_t type;
    int32_t inUse;
    float animAccum;
    int32_t attachCode;  // attach code of the start point
    float side[3];       // storms: the sideways sweep axis; ribbons: the head point
    int32_t sweepDir;    // storms: 0 toward +512, 1 toward -512
    float sweep;         // storms: -512..512
    int32_t arrived;     // ribbons: 1 once the head reached its end point
    int32_t alpha;
    float driftY;
    float range;
    float fadeTime;
    float fadeSpeed;
};

extern StormSpell gStormSpells[MAX_STORM_SPELLS];
extern int32_t gStormSpellCount;

// Zeroes every record (start-up, spoke changes, shut-down).
void ClearStormSpells();
// Fills the first free record; refused (count unchanged) when 32 are in use. `word` is not
// used. Returns gStormSpellCount.
int StormSpell_Start(int type, const float* start, const float* target, float interval, float startSize, float speed,
                     int32_t alpha, float endSize, float duration, float driftY, float range, float fadeTime,
                     float fadeSpeed, int32_t spellId, int32_t ownerTag, int32_t targetTag, int32_t word,
                     int32_t attachCode);
// As StormSpell_Start for a ribbon (types 22, 33); `count` > 1 starts that many records.
int StormSpell_StartRibbon(int type, const float* start, const float* target, float interval, float startSize,
                           float speed, int32_t alpha, float endSize, float duration, float driftY, float range,
                           float fadeTime, float fadeSpeed, int32_t spellId, int32_t ownerTag, int32_t targetTag,
                           int32_t word, int32_t attachCode, int count);
// Per frame: animates, spawns, moves and retires the sprites and applies their spells.
void DrawSpellVisuals();
// Draws every record in the effects' view (gEffectView).
void DrawStormSpells();
// Records in use cast by `ownerTag`.
int CountStormSpells(int32_t ownerTag);
// Forgets creature row `row` as owner or target of every record; its sprites fly on.
void ClearStormTargets(int row);
// The tag of the creature of the radius list from `firstRow` that the segment meets nearest
// `from` (0 for none): reach widens the segment, radiusFactor (> 0) scales the bodies,
// `vertical` makes the body test a vertical one, flags 0x4 skips creature flag 0x800000.
int32_t FindCreatureOnSegment(int firstRow, int32_t skipTag, const float* from, const float* to, float radiusFactor,
                              float reach, int vertical, int flags);
// Hands `spellId` to every living creature within `radius` (0 or less: 1280) of the point,
// by its horizontal distance and vertical gap; single player or host only.
void AreaSpellEffect(const float* point, int32_t spellId, float radius, float strength, int32_t ownerTag);

// 1 once a lightning effect has handed this frame's view to the engine; UpdateEffects clears
// it every frame.
extern int32_t gLightningViewSet;
// Releases what a lightning or vines record holds besides its object: the engine's
// lightning, its geometry buffer, the vines' own model. Run by EFFECT_FREE.
void Effect_FreeOwnedVisuals(EffectRecord* effect);
