// The routines the effect handlers share: movement through the world and past bodies,
// homing, the ends of connecting effects, attach points, aim angles, looping sounds and the
// puff trail.
#include <cmath>
#include <cstring>

#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "creatures/monster_data.h"
#include "objects/creature_attach_points.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/storm_local.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/world_trace.h"

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr int kHelmBase = 10;
constexpr float kHelmRaise = 256.0f;
// One matrix shared by all callers: a successful EFX_GetBonePosition overwrites it and
// EFX_LastBoneMatrix returns a pointer to it, so it holds until the next lookup. It is the
// identity until the first one.
float s_lastBoneMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The creature row of a tag naming a creature in use, else -1.
int CreatureOf(int32_t tag) {
    if (!(tag & OBJTAG_MONSTER) || tag < 0) return -1;
    const int row = tag & 0xFFFF;
    return Monster_RowInTable(row) && Monster[row].inUse && Monster[row].obj ? row : -1;
}

// Angles run 1024 to a full turn. fmod keeps the sign of its argument, so -256 stays -256 and then
// becomes 768; a tiny negative remainder can round up to exactly 1024 when the turn is added,
// which the last line folds to 0.
float Wrap1024(double a) {
    double r = std::fmod(a, 1024.0);
    if (r < 0) r += 1024.0;
    return static_cast<float>(r >= 1024.0 ? 0.0 : r);
}

// The owner's position plus `local` turned by its body's orientation.
void AheadOf(int row, const float* local, float* out) {
    float turned[3] = {local[0], local[1], local[2]};
    Vec3_Transform(turned, Monster[row].obj->matrix);
    Vec3_AddOut(Monster[row].position, turned, out);
}

// The point a connecting effect starts or ends on at a creature: the attach point (bit
// 0x40000000), the wielded item's blade tip pulled back 100 units (bit 0x20000000), or the
// creature's position raised by `share` of its height.
bool CreaturePoint(int row, int32_t code, float share, float* out) {
    float angles[3];
    if (code & EFX_ATTACH_POINT) return EFX_GetBonePosition(OBJTAG_MONSTER + row, code & 0xFFFF, out, angles);
    if ((code & EFX_ATTACH_WEAPON) && (code & 0xFFFF)) {
        float base[3];
        return GetWeaponBladePoints(row, code & 0xFFFF, -100.0f, base, out) == 0;
    }
    std::memcpy(out, Monster[row].position, 3 * sizeof(float));
    out[1] += share * Monster[row].height;
    return true;
}

// The start of a connecting effect on its owner (its attach point or blade, else in front of
// its chest); an owner whose own target is a creature in use makes that the target.
void StartOnOwner(int owner, int32_t code, float* start, int* target) {
    if (owner < 0) return;
    if (!(code & (EFX_ATTACH_POINT | EFX_ATTACH_WEAPON)) || !CreaturePoint(owner, code, 0.75f, start)) {
        const float chest[3] = {0.0f, 0.75f * Monster[owner].height, 128.0f};
        AheadOf(owner, chest, start);
    }
    const int its = Monster[owner].targetRow;
    if (Monster_RowInTable(its) && Monster[its].inUse && Monster[its].obj) *target = its;
}

// Trail kinds 1..5: drift, life, size scale, base size, texture, seconds a puff, alpha, blend.
struct TrailKind {
    float drift, life, sizeScale, baseSize;
    int texture;
    float perPuff, alphaFactor;
    int blend;
};
// Indexed directly by trail kind, so row 0 just holds the place; TrailOn and EFXTrail_Start keep
// values outside 1..5 out.
constexpr TrailKind kTrailKinds[6] = {
    {},
    {48, 0.5f, 6.0f, 64, 109, 0.02f, 1.0f, 1},
    {0, 0.1f, 1.0f, 256, 95, 0.015f, 0.35f, 1},
    {0, 0.35f, 1.0f, 256, 110, 0.02f, 1.0f, 1},
    {0, 0.75f, 1.0f, 64, 95, 0.02f, 1.0f, 1},
    {32, 0.5f, 16.0f, 16, 128, 0.01f, 1.0f, 8},
};
bool TrailOn(const EffectRecord* e) { return e->trail.kind >= 1 && e->trail.kind <= 5; }
int FrameCount(int texture) {
    const AnimTex* t = EFXCACHE_GetItemData(texture);
    return t && t->count > 0 ? t->count : 1;
}

}  // namespace

// Advances by direction times speed times the frame time and returns 1 for a body hit, 4 when the
// world trace stopped it, else 0. The world trace shortens the path first and the body trace runs
// over what is left, so a body in front of a wall wins over the wall.
int EFX_MoveMissile(EffectRecord* e) {
    float to[3];
    for (int k = 0; k < 3; ++k) to[k] = e->position[k] + e->direction[k] * e->speed * gFrameSec;
    // Kept because the first trace may pull `to` back; the second world trace, with its different
    // last argument, has to start again from the full path.
    const float wanted[3] = {to[0], to[1], to[2]};
    int result = 0;
    if (gWorldGrid && (TraceWorld(gWorldGrid, e->position, to, 0, 0, 0) & TRACE_STOPPED)) result = 4;
    float body[3] = {to[0], to[1], to[2]};
    const int32_t tag = TraceObjectModels(e->ownerTag, e->position, body, 256.0f, TRACEOBJ_NO_MARKED);
    if (tag != 0 && CheckMonsterBlocksMissile(tag, e->position, 160.0f) == 1) {
        // Deflected by a shield: back toward the old owner, or straight back.
        const int old = CreatureOf(e->ownerTag);
        e->ownerTag = tag;
        if (old >= 0) {
            float d[3];
            Vec3_SubOut(Monster[old].obj->centre, to, d);
            // Adds -128 to 127 units on each axis before normalizing, so the scatter in angle is
            // wide close to the old owner and small far away.
            for (float& c : d) c += static_cast<float>(Rand_Below(256)) - 128.0f;
            Vec3_NormalizeSafe(d);
            std::memcpy(e->direction, d, sizeof d);
        } else {
            Vec3_Negate(e->direction);
        }
        // A zero tag resolves to no creature, so EFX_SteerToTarget leaves the new direction alone.
        e->targetTag = 0;
    } else if (tag != 0) {
        result = 1;
        e->targetTag = tag;
        std::memcpy(to, body, sizeof to);
    } else if (result == 4 && gWorldGrid) {
        std::memcpy(to, wanted, sizeof to);
        TraceWorld(gWorldGrid, e->position, to, 0, 0, 2);
    }
    float moved[3];
    Vec3_SubOut(to, e->position, moved);
    std::memcpy(e->position, to, sizeof to);
    if (e->object) {
        // The object is shifted by the distance moved, not set to the position, so an offset
        // between the two survives.
        Vec3_Add(e->object->base, moved);
        GOBJ_SetPosition(e->object, e->object->base);
    }
    e->step = 0.0f;
    return result;
}

// Tests the path and trims step; the position itself does not change here. With a unit direction
// and step 100, a wall at 70 loses 30, leaves step 70 and returns 1. An untraced record, or no
// world grid, returns 0 with step unchanged.
int EFX_MoveStep(EffectRecord* e) {
    if (e->flags & EFXF_NOTRACE) return 0;
    float wanted[3], to[3];
    for (int k = 0; k < 3; ++k) wanted[k] = to[k] = e->position[k] + e->direction[k] * e->step;
    if (!gWorldGrid || !(TraceWorld(gWorldGrid, e->position, to, 0, 0, 0) & TRACE_STOPPED)) return 0;
    float gap[3];
    const float lost = Vec3_Length(Vec3_SubOut(wanted, to, gap));
    e->step = e->step > lost ? e->step - lost : 0.0f;
    return 1;
}

void EFX_SteerToTarget(EffectRecord* e, float threshold) {
    if (e->flags & EFXF_LOCKLOST) return;
    const int row = CreatureOf(e->targetTag);
    if (row < 0) return;
    if (threshold == -1.0f) threshold = 0.9f;
    const MonsterData& t = Monster[row];
    const float aim[3] = {t.position[0], t.position[1] + 0.75f * t.height, t.position[2]};
    float want[3];
    Vec3_SubOut(aim, e->position, want);
    if (Vec3_Length(want) <= 0.0f) return;
    Vec3_Normalize(want);
    // Measured against startDirection, not the current direction, so small turns cannot add up.
    // For unit vectors the default 0.9 is a cone of about 26 degrees; inside it the direction
    // snaps to the target at once, outside it the flag is set and makes later calls return early.
    if (Vec3_Dot(want, e->startDirection) >= threshold)
        std::memcpy(e->direction, want, sizeof want);
    else
        e->flags |= EFXF_LOCKLOST;
}

// Here position is the start of the effect and direction holds its end point, not a unit vector.
// The owner's own target, if it is in use, replaces the record's. Returns the target row or -1;
// without a target the end lies 12384 units ahead of the owner, and with neither creature both
// ends keep their old values.
int EFX_TrackEndpoints(EffectRecord* e) {
    const int owner = CreatureOf(e->ownerTag);
    int target = CreatureOf(e->targetTag);
    StartOnOwner(owner, e->ownerAttach, e->position, &target);
    if (target >= 0) {
        if (!CreaturePoint(target, e->targetAttach, 0.5f, e->direction)) CreaturePoint(target, 0, 0.5f, e->direction);
    } else if (owner >= 0) {
        const float ahead[3] = {0.0f, 0.5f * Monster[owner].height, 12384.0f};
        AheadOf(owner, ahead, e->direction);
    }
    return target;
}

int StormSpell_TrackEndpoints(StormSpell* s) {
    const bool ribbon = s->type == 22 || s->type == 33;
    const int owner = CreatureOf(s->ownerTag);
    int target = CreatureOf(s->targetTag);
    StartOnOwner(owner, s->attachCode, s->start, &target);
    if (target >= 0) {
        CreaturePoint(target, 0, 0.5f, s->target);
    } else if (owner >= 0) {
        const float ahead[3] = {0.0f, 0.5f * Monster[owner].height, ribbon ? 16384.0f : 4096.0f};
        AheadOf(owner, ahead, s->target);
    }
    if (!ribbon) {
        float d[3];
        Vec3_SubOut(s->target, s->start, d);
        Vec3_NormalizeSafe(d);
        // Horizontal and at right angles to the beam: (x, y, z) gives (z, 0, -x), whose dot
        // product with it is zero. Its length shrinks as the beam steepens, to about 0.25 at a y
        // of 0.96875, hence the fixed x axis from there on.
        const float side[3] = {d[2], 0.0f, -d[0]};
        if (std::fabs(d[1]) >= 0.96875f) {
            s->side[0] = 1.0f, s->side[1] = 0.0f, s->side[2] = 0.0f;
        } else {
            std::memcpy(s->side, side, sizeof side);
        }
    }
    return target;
}

bool EFX_GetBonePosition(int32_t creatureTag, int32_t attachCode, float* outPosition, float* outAngles) {
    const int row = CreatureOf(creatureTag);
    if (row < 0 || attachCode < 0) return false;
    float position[3], matrix[9];
    if (GetCreatureBoneTransform(row, attachCode, position, matrix) != 0) return false;
    std::memcpy(outPosition, position, sizeof position);
    std::memcpy(s_lastBoneMatrix, matrix, sizeof matrix);
    if (outAngles) GetAnglesFromMatrix(outAngles, matrix);
    return true;
}

const float* EFX_LastBoneMatrix() { return s_lastBoneMatrix; }

// Tries the named bone, then for the helm point the head bone, then the body centre. angles is
// written just where a bone lookup succeeds, and a tag with no creature in use writes nothing, so
// the caller must set both beforehand if it reads them.
void EFX_GetAttachPoint(int32_t creatureTag, int32_t code, float* position, float* angles) {
    const int row = CreatureOf(creatureTag);
    if (row < 0) return;
    const GOBJ* body = Monster[row].obj;
    if (!(code & EFX_ATTACH_POINT)) {
        std::memcpy(position, body->centre, 3 * sizeof(float));
        return;
    }
    const int name = code & 0xFFFF;
    const bool helm = name == kHelmBase;
    if (name < kAttachPointNames && body->model && FindZEMModelBone(body->model, AttachPointNames[name]) >= 0 &&
        EFX_GetBonePosition(creatureTag, name, position, angles)) {
        if (helm) position[1] += kHelmRaise;
        return;
    }
    if (helm && body->model) {
        const int head = FindZEMModelBone(body->model, "Bip01 Head");
        if (head >= 0 && EFX_GetBonePosition(creatureTag, head | EFX_ATTACH_BONE, position, angles)) {
            position[1] += kHelmRaise;
            return;
        }
    }
    std::memcpy(position, body->centre, 3 * sizeof(float));
    if (helm) position[1] += body->halfHeight + kHelmRaise;
}

// Heading in 1024ths of a turn. A target along +z gives atan2 a quarter turn: 1024 - 256 + 256
// wraps to 0; one along +x gives 1024 - 0 + 256, which wraps to 256.
float EFX_YawTo(const float* from, const float* to) {
    const double dx = to[0] - from[0], dz = to[2] - from[2];
    if (dx == 0.0 && dz == 0.0) return 0.0f;
    return Wrap1024(1024.0 - std::atan2(dz, dx) * 1024.0 / kTwoPi + 256.0);
}

float EFX_PitchTo(const float* from, const float* to) {
    const double dx = to[0] - from[0], dz = to[2] - from[2], dy = to[1] - from[1];
    if (dx == 0.0 && dz == 0.0) return dy > 0 ? -256.0f : 256.0f;
    // Measured from straight up, then shifted so that level is 0: a target 45 degrees above gives
    // 1024 - 128 + 256, which wraps to 128.
    return Wrap1024(1024.0 - std::atan2(std::sqrt(dx * dx + dz * dz), dy) * 1024.0 / kTwoPi + 256.0);
}

void EFX_SetSound(EffectRecord* e, int32_t cue, int emitterKind, int emitterIndex, const float* point) {
    // Lets handlers ask for the same loop every frame without restarting it. The cue is stored
    // even when playing fails, so a failed start is not tried again until the cue changes.
    if (cue == e->soundCue) return;
    if (e->soundHandle >= 0) {
        Sound_Stop(e->soundCue, e->soundHandle);
        e->soundHandle = -1;
    }
    e->soundCue = cue;
    if (cue == -1) return;
    const float zero[3] = {0, 0, 0};
    const int handle = Sound_PlayAt(cue, 1, emitterKind, emitterIndex, point ? point : zero);
    e->soundHandle = handle >= 0 ? handle : -1;
}

void EFXTrail_Start(EffectRecord* e, int kind, const float* point, const float* direction) {
    EffectTrail& t = e->trail;
    // Resets before the kind is checked, so an unknown kind still drops the old trail and its
    // puffs.
    t = EffectTrail{};
    if (kind < 1 || kind > 5) return;
    const TrailKind& k = kTrailKinds[kind];
    t.kind = kind;
    std::memcpy(t.current, point, sizeof t.current);
    std::memcpy(t.previous, point, sizeof t.previous);
    std::memcpy(t.direction, direction, sizeof t.direction);
    Vec3_NormalizeSafe(t.direction);
    t.drift = k.drift;
    t.life = k.life;
    t.sizeScale = k.sizeScale;
    t.baseSize = k.baseSize;
}

void EFXTrail_Emit(EffectRecord* e, const float* point, const float* direction) {
    EffectTrail& t = e->trail;
    if (!TrailOn(e)) return;
    const TrailKind& k = kTrailKinds[t.kind];
    t.timer += gFrameSec;
    const int n = static_cast<int>(std::floor(t.timer / k.perPuff));
    if (n <= 0) return;
    // The remainder carries over, which keeps the rate independent of the frame rate: at 0.02 s a
    // puff, 0.05 s on the timer makes 2 puffs and leaves 0.01.
    t.timer -= static_cast<float>(n) * k.perPuff;
    std::memcpy(t.previous, t.current, sizeof t.previous);
    std::memcpy(t.current, point, sizeof t.current);
    float back[3];
    Vec3_SubOut(t.previous, t.current, back);
    const int frames = FrameCount(k.texture);
    int free = 0;
    for (int i = 0; i < n; ++i) {
        while (free < kEffectTrailPuffs && t.puffs[free].active) ++free;
        if (free >= kEffectTrailPuffs) return;
        EffectPuff& p = t.puffs[free];
        // Spreads the puffs back from the new point: for n = 2 they sit at the new point and
        // halfway to the previous one.
        const float along = static_cast<float>(i) / static_cast<float>(n);
        for (int c = 0; c < 3; ++c) p.position[c] = t.current[c] + back[c] * along;
        std::memcpy(p.direction, direction, sizeof p.direction);
        p.drift = static_cast<float>(Rand_Below(100)) * t.drift * 0.01f;
        p.life = t.life;
        // Gives 0.5 to 0.975 times sizeScale, so kind 1 puffs end up 3 to 5.85 times their base
        // size.
        p.size = (static_cast<float>(Rand_Below(20)) * 0.025f + 0.5f) * t.sizeScale;
        p.baseSize = t.baseSize;
        p.frame = static_cast<int32_t>(Rand_Below(static_cast<uint32_t>(frames)));
        p.fade = 1.0f;
        p.growth = 1.0f;
        p.active = 1;
    }
}

void EFXTrail_Update(EffectRecord* e) {
    EffectTrail& t = e->trail;
    if (!TrailOn(e)) return;
    const int frames = EffectTick100 ? FrameCount(kTrailKinds[t.kind].texture) : 1;
    for (EffectPuff& p : t.puffs) {
        if (!p.active) continue;
        p.position[1] += p.drift * gFrameSec;
        p.life = p.life > gFrameSec ? p.life - gFrameSec : 0.0f;
        p.fade = t.life > 0.0f ? p.life / t.life : 0.0f;
        // Grows from 1 at full life to size at the end: with size 5 and half the life left it is 5
        // - 0.5 * 4 = 3.
        p.growth = p.size - p.fade * (p.size - 1.0f);
        if (EffectTick100) p.frame = (p.frame + 1) % frames;
        if (p.life <= 0.0f) p.active = 0;
    }
}

void EFXTrail_Draw(EffectRecord* e, const CardView* view) {
    if (!TrailOn(e) || !view) return;
    const TrailKind& k = kTrailKinds[e->trail.kind];
    const AnimTex* tex = EFXCACHE_GetItemData(k.texture);
    if (!tex || tex->count <= 0) return;
    Card_EnableFog(0);
    Card_BeginTranslucent();
    int lastAlpha = -1;
    for (const EffectPuff& p : e->trail.puffs) {
        if (!p.active) continue;
        const int alpha = static_cast<int>(p.fade * 255.0f * k.alphaFactor);
        if (alpha != lastAlpha) Card_SetBlendMode(k.blend, alpha);
        lastAlpha = alpha;
        const float half = std::floor(p.baseSize * p.growth);
        DrawEffectFrame(k.texture, p.frame, p.position, view, half, half, alpha);
    }
    Card_EndTranslucent();
    Card_EnableFog(1);
}
