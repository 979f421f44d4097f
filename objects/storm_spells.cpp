// The storm table: starting storms and ribbons, counting and forgetting, and the segment
// test the storm sprites hit creatures with.
#include "objects/storm_spells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/storm_local.h"

StormSpell gStormSpells[MAX_STORM_SPELLS];
int32_t gStormSpellCount = 0;

// Zero bytes make a free record, so one memset frees the table; the count has to drop with it, as
// FillRecord reads it to tell whether the table is full.
void ClearStormSpells() {
    std::memset(gStormSpells, 0, sizeof gStormSpells);
    gStormSpellCount = 0;
}

bool StormSpell_IsRibbon(int type) { return type == 22 || type == 33; }

namespace {

constexpr float kRibbonSpawnRadius = 3072.0f;
// Keeps fadeTime above zero, as SizeAndAlpha divides by it.
constexpr float kMinFadeTime = 0.01f;

// Prepares a free record without claiming it: inUse and the count stay as they are until Commit,
// so a caller can still add fields such as spawnRadius. Null when the table is full.
StormSpell* FillRecord(int type, const float* start, const float* target, float interval, float startSize, float speed,
                       int32_t alpha, float endSize, float duration, float driftY, float range, float fadeTime,
                       float fadeSpeed, int32_t spellId, int32_t ownerTag, int32_t targetTag, int32_t attachCode) {
    if (gStormSpellCount >= MAX_STORM_SPELLS) return nullptr;
    StormSpell* s = nullptr;
    for (StormSpell& r : gStormSpells)
        if (!r.inUse) {
            s = &r;
            break;
        }
    if (!s) return nullptr;
    // A reused slot still holds the sprites, sweep and elapsed time of its last spell; zeroing
    // clears whatever the assignments below do not set.
    std::memset(s, 0, sizeof *s);
    s->type = type;
    for (int i = 0; i < 3; ++i) {
        s->start[i] = start[i];
        s->target[i] = target[i];
    }
    s->interval = interval;
    s->startSize = startSize;
    s->speed = speed;
    s->alpha = alpha;
    s->endSize = endSize;
    s->duration = duration;
    s->driftY = driftY;
    s->range = range;
    s->fadeTime = fadeTime < kMinFadeTime ? kMinFadeTime : fadeTime;
    s->fadeSpeed = fadeSpeed;
    s->spellId = spellId;
    s->ownerTag = ownerTag;
    s->targetTag = targetTag;
    s->attachCode = attachCode;
    return s;
}

// Makes a filled record live. inUse and gStormSpellCount change together here, and
// DrawSpellVisuals undoes both when the record retires.
void Commit(StormSpell* s) {
    StormSpell_TrackEndpoints(s);
    s->inUse = 1;
    ++gStormSpellCount;
}

}  // namespace

int StormSpell_Start(int type, const float* start, const float* target, float interval, float startSize, float speed,
                     int32_t alpha, float endSize, float duration, float driftY, float range, float fadeTime,
                     float fadeSpeed, int32_t spellId, int32_t ownerTag, int32_t targetTag, int32_t /*word*/,
                     int32_t attachCode) {
    StormSpell* s = FillRecord(type, start, target, interval, startSize, speed, alpha, endSize, duration, driftY, range,
                               fadeTime, fadeSpeed, spellId, ownerTag, targetTag, attachCode);
    if (s) Commit(s);
    return gStormSpellCount;
}

int StormSpell_StartRibbon(int type, const float* start, const float* target, float interval, float startSize,
                           float speed, int32_t alpha, float endSize, float duration, float driftY, float range,
                           float fadeTime, float fadeSpeed, int32_t spellId, int32_t ownerTag, int32_t targetTag,
                           int32_t word, int32_t attachCode, int count) {
    // Each extra record comes from a call with count 0, which skips this loop and so goes no
    // deeper. A count of 3 makes two calls plus the record below; 0 or 1 gives one record.
    for (int extra = 1; extra < count; ++extra)
        StormSpell_StartRibbon(type, start, target, interval, startSize, speed, alpha, endSize, duration, driftY, range,
                               fadeTime, fadeSpeed, spellId, ownerTag, targetTag, word, attachCode, 0);
    StormSpell* s = FillRecord(type, start, target, interval, startSize, speed, alpha, endSize, duration, driftY, range,
                               fadeTime, fadeSpeed, spellId, ownerTag, targetTag, attachCode);
    if (s) {
        s->spawnRadius = kRibbonSpawnRadius;
        // side is the head of a ribbon, so it begins at the start point and SpawnRibbon moves it
        // from there.
        for (int i = 0; i < 3; ++i) s->side[i] = start[i];
        Commit(s);
    }
    return gStormSpellCount;
}

int CountStormSpells(int32_t ownerTag) {
    int n = 0;
    for (const StormSpell& s : gStormSpells)
        if (s.inUse && s.ownerTag == ownerTag) ++n;
    return n;
}

// A tag is a base plus the row, so one left behind would match the next creature in that row.
// Sprites carry their own ownerTag and hitTag, which are not touched.
void ClearStormTargets(int row) {
    const int32_t tag = OBJTAG_MONSTER + row;
    for (StormSpell& s : gStormSpells) {
        if (!s.inUse) continue;
        if (s.ownerTag == tag) s.ownerTag = 0;
        if (s.targetTag == tag) s.targetTag = 0;
    }
}

// Runs the cheap box tests before the sphere test and keeps the nearest hit. firstRow must come
// from ListCreaturesNearPoint; the chain runs through radiusLink in the rows themselves, so it is
// good only until another list is built.
int32_t FindCreatureOnSegment(int firstRow, int32_t skipTag, const float* from, const float* to, float radiusFactor,
                              float reach, int vertical, int flags) {
    if (firstRow < 0) return 0;
    float box[6];
    for (int i = 0; i < 3; ++i) {
        box[i] = std::fmin(from[i], to[i]) - reach;
        box[3 + i] = std::fmax(from[i], to[i]) + reach;
    }
    int32_t best = 0;
    float bestDistSq = 0.0f;
    // The radius list is built by ListCreaturesNearPoint; a guard bounds a damaged chain.
    int guard = 0;
    for (int row = firstRow; row >= 0 && row < MAX_MONSTER && guard < MAX_MONSTER;
         row = Monster[row].radiusLink, ++guard) {
        const MonsterData& m = Monster[row];
        const GOBJ* o = m.obj;
        if (!m.inUse || !o || m.lifeState != 0) continue;
        if ((flags & PICK_SKIP_MARKED) && (m.flags & MONF_CONDITION_A)) continue;
        if (o->radius < 1.0f) continue;
        const float radius = radiusFactor > 0.0f ? o->radius * radiusFactor : o->radius;
        const float* p = m.position;
        if (p[0] + radius < box[0] || p[0] - radius > box[3]) continue;
        if (p[2] + radius < box[2] || p[2] - radius > box[5]) continue;
        // The body is taken to rise 2 * halfHeight from position, widened by radius at both ends:
        // from height 0, halfHeight 100 and radius 300 span -300 to 500.
        if (p[1] + 2.0f * o->halfHeight + radius < box[1] || p[1] - radius > box[4]) continue;
        if (o->tag == skipTag) continue;
        // Each creature gets a fresh end, because the distance is measured to the point as
        // SegmentHitsSphere leaves it; a shared one could carry one creature's hit into the next
        // test.
        float end[3] = {to[0], to[1], to[2]};
        if (!SegmentHitsSphere(from, end, reach, o->centre, radius, vertical)) continue;
        const float d[3] = {end[0] - from[0], end[1] - from[1], end[2] - from[2]};
        const float distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Tag 0 means no hit yet, so the first hit is taken at any distance; on a tie the earlier
        // one stays.
        if (!best || distSq < bestDistSq) {
            best = o->tag;
            bestDistSq = distSq;
        }
    }
    return best;
}

namespace {
constexpr float kDefaultAreaRadius = 1280.0f;
}

void AreaSpellEffect(const float* point, int32_t spellId, float radius, float strength, int32_t ownerTag) {
    if (spellId == -1 || !Net_HasWorldAuthority()) return;
    if (radius <= 0.0f) radius = kDefaultAreaRadius;
    int cx = 0, cz = 0;
    if (!OLIST_CellOf(point, &cx, &cz)) return;
    // Searches the point's cell and its eight neighbours whatever the radius, so the cells bound
    // the reach as well.
    OLIST_ForCells(cx - 1, cx + 1, cz - 1, cz + 1, [&](GOBJ* o) {
        if (!ObjTag_IsCreature(o->tag)) return true;
        const int row = ObjTag_ToRow(o->tag);
        if (row < 0 || !Monster[row].inUse || Monster[row].lifeState >= 3) return true;
        const MonsterData& m = Monster[row];
        // above is how far the creature's position lies over the top of the radius, below how far
        // the point lies over its head. A point 1000 up, over a creature at 0 with height 200 and
        // body radius 100, gives below 800 and g 750.
        const int above = std::max(0, static_cast<int>(m.position[1] - (point[1] + radius)));
        const int below = std::max(0, static_cast<int>(point[1] - (m.position[1] + m.height)));
        const int gap = std::max(above, below);
        const float dx = point[0] - m.position[0], dz = point[2] - m.position[2];
        float d = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - o->radius);
        const float g = static_cast<float>(std::max(0, static_cast<int>(gap - o->radius * 0.5f)));
        // The larger of the horizontal and vertical distances decides: d 500 with g 750 counts as
        // 750, still inside a radius of 1280.
        if (d <= g) d = g;
        if (d < radius) StartLastingSpell(spellId, ownerTag, o->tag, point, d, strength);
        return true;
    });
}
