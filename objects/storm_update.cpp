// The per-frame storm update: sprite animation, spawning along the sweeping aim (storms) or
// around the moving head (ribbons), movement with creature and world hits, fading, and the
// spells the sprites carry.
#include <cmath>

#include "creatures/attack_defence.h"
#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/storm_local.h"
#include "render/card_state.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/world_trace.h"

namespace {

constexpr float kAnimRate = 18.0f;     // storm sprite frames per second
constexpr float kSweepRate = 1024.0f;  // sweep units per second: across the target once a second
constexpr float kSweepLimit = 512.0f;
constexpr float kMinCandidateReach = 8191.0f;
constexpr float kBlockHalfAngle = 280.0f;
constexpr float kHeadSpeed = 2048.0f;  // ribbon head, units per second
constexpr float kHeadArrival = 1024.0f;
constexpr float kRibbonLife = 1.5f;  // seconds before a ribbon sprite starts to fade
constexpr float kRibbonFade = 1.5f;

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Normalize3(float* v) {
    const float len = Length3(v);
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}

bool Split(int type) { return type == 31 || type == 41 || type == 91; }

// The texture slot (0..2) a sprite's frame selector names.
int SlotOfSelector(int selector) { return selector <= 1 ? 0 : selector - 1; }

// Advances by whole frames and keeps the time left over: 0.1 seconds at 18 a second is 1.8, so w
// is 1 and about 0.044 seconds stay in animAccum. Ribbon sprites keep the frame they spawned with.
void Animate(StormSpell& s) {
    if (StormSpell_IsRibbon(s.type)) return;
    const StormLook& look = StormSpell_Look(s.type);
    int counts[3] = {StormSpell_TextureFrames(look.textures[0]), 0, 0};
    if (counts[0] <= 0) return;
    s.animAccum += gFrameSec;
    const int w = static_cast<int>(std::floor(s.animAccum * kAnimRate));
    s.animAccum -= static_cast<float>(w) / kAnimRate;
    if (w <= 0) return;
    const bool split = Split(s.type);
    if (split) {
        counts[1] = StormSpell_TextureFrames(look.textures[1]);
        counts[2] = StormSpell_TextureFrames(look.textures[2]);
    }
    for (StormSprite& sp : s.sprites) {
        if (!(sp.flags & STORMSPR_INUSE)) continue;
        if (!split) {
            sp.frame = (sp.frame + w) % counts[0];
            continue;
        }
        const int count = counts[SlotOfSelector((sp.frame >> 16) & 0xFFFF)];
        // Only the low half moves, so the selector in the high half survives: with 10 frames, low
        // 8 and w 3 give 1.
        if (count > 0) sp.frame = (sp.frame & ~0xFFFF) | (((sp.frame & 0xFFFF) + w) % count);
    }
}

// Whole spawns due this frame; the time of spawns past the free sprites is lost.
int DueSpawns(StormSpell& s) {
    // Both callers check that interval is above 0. With 0.12 seconds gathered and an interval of
    // 0.05, 2 spawns are due and 0.02 seconds carry over.
    s.spawnAccum += gFrameSec;
    const int n = static_cast<int>(std::floor(s.spawnAccum / s.interval));
    if (n < 1) return 0;
    s.spawnAccum -= static_cast<float>(n) * s.interval;
    return n;
}

// Does not claim the sprite: the same one comes back until TakeSprite sets its flag.
StormSprite* FreeSprite(StormSpell& s) {
    for (StormSprite& sp : s.sprites)
        if (!(sp.flags & STORMSPR_INUSE)) return &sp;
    return nullptr;
}

// Spell and owner are copied so that a sprite in flight keeps its own, and a reflected one can
// change owner alone. spriteCount has to follow the in-use flag; FreeSpriteOf undoes both.
void TakeSprite(StormSpell& s, StormSprite& sp) {
    sp.travelled = 0.0f;
    sp.flags = STORMSPR_INUSE;
    sp.spellId = s.spellId;
    sp.ownerTag = s.ownerTag;
    sp.hitTag = s.targetTag;
    ++s.spriteCount;
}

void Spawn(StormSpell& s) {
    if (s.spriteCount >= MAX_STORM_SPRITES || s.interval <= 0.0f) return;
    const int n = DueSpawns(s);
    if (n < 1) return;

    // Reached only on frames that spawn, and moves by one frame's time. It turns round at the
    // limits, so the aim swings up to 512 to either side of the target along side.
    s.sweep += s.sweepDir == 1 ? -gFrameSec * kSweepRate : gFrameSec * kSweepRate;
    if (s.sweep <= -kSweepLimit) {
        s.sweep = -kSweepLimit;
        s.sweepDir = 0;
    } else if (s.sweep >= kSweepLimit) {
        s.sweep = kSweepLimit;
        s.sweepDir = 1;
    }
    float dir[3];
    for (int i = 0; i < 3; ++i) dir[i] = s.target[i] + s.side[i] * s.sweep - s.start[i];
    // Measured before dir is normalised, while it still holds the aim distance. Type 135 keeps
    // this length though its sprites go straight up.
    const float length = 0.75f * Length3(dir);
    Normalize3(dir);
    if (s.type == 135) dir[0] = 0.0f, dir[1] = 1.0f, dir[2] = 0.0f;

    const StormLook& look = StormSpell_Look(s.type);
    int frames[3] = {0, 0, 0};
    for (int t = 0; t < (Split(s.type) ? 3 : 1); ++t) frames[t] = StormSpell_TextureFrames(look.textures[t]);
    const uint32_t jitter = Split(s.type) ? 320 : 128;

    for (int k = 0; k < n; ++k) {
        StormSprite* sp = FreeSprite(s);
        if (!sp) break;
        if (Split(s.type)) {
            const int selector = static_cast<int>(Rand_Below(4));
            const int count = frames[SlotOfSelector(selector)];
            sp->frame = (selector << 16) | static_cast<int>(Rand_Below(count > 0 ? count : 1));
        } else {
            sp->frame = static_cast<int>(Rand_Below(frames[0] > 0 ? frames[0] : 1));
        }
        if (s.type == 134 || s.type == 135) sp->speed = s.speed;
        // Spreads the spawns of one frame as if each had left at its own time: at speed 2000 and
        // interval 0.01 the third starts 40 units along. The jitter adds -64 to 63 on each axis,
        // or -160 to 159 for split types.
        const float along = s.speed * static_cast<float>(k) * s.interval;
        for (int i = 0; i < 3; ++i) {
            sp->position[i] = s.start[i] + dir[i] * along;
            sp->position[i] += static_cast<float>(Rand_Below(jitter)) - static_cast<float>(jitter / 2);
            sp->prevPosition[i] = sp->position[i];
            sp->direction[i] = dir[i];
        }
        sp->length = length;
        TakeSprite(s, *sp);
    }
}

// Reverse, lift and spread the direction of a sprite that stops, for its fade.
void ScatterDirection(float* dir) {
    // dir comes in at unit length, so the random parts decide most of the result: up to 512 either
    // way sideways, and almost always upward in y.
    dir[0] = -dir[0] + static_cast<float>(Rand_Below(1024)) - 512.0f;
    dir[1] = -dir[1] + static_cast<float>(Rand_Below(512));
    dir[2] = -dir[2] + static_cast<float>(Rand_Below(1024)) - 512.0f;
    Normalize3(dir);
}

// A creature met by a moving sprite: apply the shield rules.
void MeetCreature(const StormSpell& s, StormSprite& sp, int32_t tag) {
    // The sign picks the outcome: above 0 the sprite is turned back, below 0 it is stopped without
    // a target, and at 0 it hits. The block is judged from the record's start, not from the
    // sprite's place.
    const int r = CheckMonsterBlocksMissile(tag, s.start, kBlockHalfAngle);
    if (r > 0) {
        const int32_t oldOwner = sp.ownerTag;
        // The blocker becomes the owner, whom MoveSprite skips when it looks for creatures, so the
        // sprite can leave it and strike the old caster. Zeroing travelled gives it the full range
        // again.
        sp.ownerTag = tag;
        for (int i = 0; i < 3; ++i) sp.position[i] = sp.prevPosition[i];
        sp.travelled = 0.0f;
        const int ownerRow = ObjTag_ToRow(oldOwner);
        if (ownerRow >= 0 && Monster[ownerRow].inUse && Monster[ownerRow].obj) {
            const float* centre = Monster[ownerRow].obj->centre;
            for (int i = 0; i < 3; ++i)
                sp.direction[i] = centre[i] - sp.prevPosition[i] + static_cast<float>(Rand_Below(256)) - 128.0f;
            Normalize3(sp.direction);
            sp.hitTag = oldOwner;
        } else {
            // With no live caster to aim at, the sprite just turns about.
            for (float& d : sp.direction) d = -d;
            sp.hitTag = 0;
        }
    } else if (r < 0) {
        for (int i = 0; i < 3; ++i) sp.position[i] = sp.prevPosition[i];
        sp.hitTag = 0;
        sp.flags |= STORMSPR_HIT;
    } else {
        sp.hitTag = tag;
        sp.flags |= STORMSPR_HIT;
    }
}

void MoveSprite(const StormSpell& s, StormSprite& sp, int candidates, float dt) {
    for (int i = 0; i < 3; ++i) sp.prevPosition[i] = sp.position[i];
    float step = dt * s.speed;
    if (s.type == 134 || s.type == 135) {
        step = dt * sp.speed;
        // Each step costs a quarter of its length in speed: at 1000 and dt 0.1 the step is 100 and
        // the speed falls to 975.
        sp.speed -= step * 0.25f;
    }
    for (int i = 0; i < 3; ++i) sp.position[i] += sp.direction[i] * step;
    // The drift sets in over the last quarter of the range, past 1500 for a range of 2000.
    if (s.driftY != 0.0f && sp.travelled > 0.75f * s.range) sp.position[1] += dt * s.driftY;
    // Adds the record's speed even for types 134 and 135, so for them range acts as a time limit:
    // 2000 at speed 1000 ends after about 2 seconds, however slow the sprite has become.
    sp.travelled += dt * s.speed;

    const StormLook& look = StormSpell_Look(s.type);
    // Creatures are tested before the world, so a body met in this step wins over a wall in the
    // same step. Bodies count at three quarters of their radius.
    const int32_t c = FindCreatureOnSegment(candidates, sp.ownerTag, sp.prevPosition, sp.position, 0.75f, look.reach,
                                            look.vertical, PICK_SKIP_MARKED);
    if (c) {
        MeetCreature(s, sp, c);
    } else {
        const TraceHitFlags hit = gWorldGrid ? TraceWorld(gWorldGrid, sp.prevPosition, sp.position, 0, 0, 0) : 0;
        if (hit & TRACE_STOPPED) {
            TraceWorld(gWorldGrid, sp.prevPosition, sp.position, 0, 0, 2);
            sp.hitTag = 0;
            sp.flags |= STORMSPR_HIT;
        } else if (sp.travelled > s.range) {
            sp.hitTag = 0;
            sp.flags |= STORMSPR_HIT;
        }
    }
    if (sp.flags & STORMSPR_HIT) {
        // Without world authority the hit is only shown. spellId is cleared either way, so a
        // sprite spends its spell once.
        if (sp.spellId != -1 && sp.hitTag && Net_HasWorldAuthority())
            StartLastingSpell(sp.spellId, sp.ownerTag, sp.hitTag, sp.position, s.interval, s.duration);
        sp.spellId = -1;
    }
}

void Drift(StormSprite& sp, float dt, float speed) {
    for (int i = 0; i < 3; ++i) {
        sp.prevPosition[i] = sp.position[i];
        sp.position[i] += sp.direction[i] * (dt * speed);
    }
}

void FreeSpriteOf(StormSpell& s, StormSprite& sp) {
    sp.flags = 0;
    --s.spriteCount;
}

// Returns 1 when any sprite was in use.
int UpdateSprites(StormSpell& s) {
    const float dt = gFrameSec;
    float span[3];
    for (int i = 0; i < 3; ++i) span[i] = s.start[i] - s.target[i];
    // One list round the start point serves every sprite of the record this frame; a creature
    // outside it cannot be hit, however near a sprite passes.
    const int candidates = ListCreaturesNearPoint(s.start, std::fmax(Length3(span), kMinCandidateReach));
    int any = 0;
    for (StormSprite& sp : s.sprites) {
        if (!(sp.flags & STORMSPR_INUSE)) continue;
        any = 1;
        if (sp.flags & STORMSPR_FADING) {
            sp.travelled += dt;
            Drift(sp, dt, s.fadeSpeed);
        } else if (!(sp.flags & STORMSPR_HIT)) {
            MoveSprite(s, sp, candidates, dt);
        }
        // A hit turns into a fade within the same update. travelled changes from distance to
        // seconds here, so it must restart at 0 or the old distance could end the fade at once.
        if (sp.flags & STORMSPR_HIT) {
            ScatterDirection(sp.direction);
            sp.travelled = 0.0f;
            sp.flags = (sp.flags & ~STORMSPR_HIT) | STORMSPR_FADING;
        } else if ((sp.flags & STORMSPR_FADING) && sp.travelled >= s.fadeTime) {
            FreeSpriteOf(s, sp);
        }
    }
    return any;
}

void SpawnRibbon(StormSpell& s) {
    if (s.spriteCount > MAX_STORM_SPRITES - 1 || s.interval <= 0.0f) return;
    const int n = DueSpawns(s);
    if (n < 1) return;
    float* head = s.side;
    // Once arrived is set the head stays where it is, even if the target moves on.
    if (!s.arrived) {
        StormSpell_TrackEndpoints(&s);
        float diff[3];
        for (int i = 0; i < 3; ++i) diff[i] = s.target[i] - head[i];
        const float dist = Length3(diff);
        if (dist < kHeadArrival) {
            for (int i = 0; i < 3; ++i) head[i] = s.target[i];
            s.arrived = 1;
        }
        if (dist == 0.0f) {
            for (int i = 0; i < 3; ++i) head[i] = s.target[i];
        } else {
            for (int i = 0; i < 3; ++i) head[i] += diff[i] / dist * gFrameSec * kHeadSpeed;
        }
    }
    const int frames = StormSpell_TextureFrames(StormSpell_Look(s.type).textures[0]);
    const uint32_t radius = static_cast<uint32_t>(s.spawnRadius);
    for (int k = 0; k < n; ++k) {
        StormSprite* sp = FreeSprite(s);
        if (!sp) break;
        // One of 1024 angles and an evenly picked distance, so sprites lie denser near the head;
        // heights begin 1 to 200 above it.
        const float a = static_cast<float>(Rand_Below(1024)) * (6.2831853f / 1024.0f);
        const float r = static_cast<float>(Rand_Below(radius > 0 ? radius : 1));
        sp->position[0] = head[0] + std::sin(a) * r;
        sp->position[1] = head[1] + 200.0f - static_cast<float>(Rand_Below(200));
        sp->position[2] = head[2] + std::cos(a) * r;
        sp->position[1] += static_cast<float>(k) * s.interval * s.speed;
        for (int i = 0; i < 3; ++i) sp->prevPosition[i] = sp->position[i];
        sp->frame = static_cast<int>(Rand_Below(frames > 0 ? frames : 1));
        // Used only in the fade: until then UpdateRibbon just ages the sprite, which hangs where
        // it spawned.
        sp->direction[0] = 0.0f;
        sp->direction[1] = 1.0f;
        sp->direction[2] = 0.0f;
        sp->length = 0.0f;
        TakeSprite(s, *sp);
    }
}

int UpdateRibbon(StormSpell& s) {
    // Ribbon sprites test no hits themselves; the area round the head does the harm each frame,
    // over 0.8 of the spawn radius, about 2458 for 3072. It goes on after spawning ends, until the
    // record retires.
    AreaSpellEffect(s.side, s.spellId, s.spawnRadius * 0.8f, 1.0f, s.ownerTag);
    const float dt = gFrameSec;
    int any = 0;
    for (StormSprite& sp : s.sprites) {
        if (!(sp.flags & STORMSPR_INUSE)) continue;
        any = 1;
        if (!(sp.flags & STORMSPR_FADING)) {
            sp.length += dt;
            if (sp.length >= kRibbonLife) {
                sp.travelled = 0.0f;
                sp.flags |= STORMSPR_FADING;
            }
        } else {
            sp.travelled += dt;
            Drift(sp, dt, s.fadeSpeed);
            if (sp.travelled >= kRibbonFade) FreeSpriteOf(s, sp);
        }
    }
    return any;
}

}  // namespace

void DrawSpellVisuals() {
    for (StormSpell& s : gStormSpells)
        if (s.inUse) Animate(s);
    for (StormSpell& s : gStormSpells) {
        if (!s.inUse) continue;
        gCardMultisampleHoldOff = 1;
        int alive = 0;
        StormSpell_TrackEndpoints(&s);
        if (StormSpell_IsRibbon(s.type)) {
            if (s.elapsed < s.duration) SpawnRibbon(s);
            alive = UpdateRibbon(s);
        } else {
            // elapsed is raised at the end of the loop, so the first frame can spawn for any
            // duration above 0. After that time the sprites left are still updated.
            if (s.elapsed < s.duration) Spawn(s);
            alive = UpdateSprites(s);
        }
        // A record waits for both its time and its last sprite, since one freed earlier would
        // leave sprites neither moved nor drawn.
        if (!alive && s.elapsed >= s.duration) {
            s.inUse = 0;
            --gStormSpellCount;
        }
        s.elapsed += gFrameSec;
    }
}
