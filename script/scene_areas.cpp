/*
 * Moves creatures that stand in fixed boxes of particular spokes. SceneArea_CheckCreature takes
 * one creature row, finds its BSP piece and applies each table row whose spoke, piece and box
 * match: a pull, a slide, faster falling, a whirl, sinking or a blast. A slide outlives its box:
 * gSceneAreaLocks remembers the table row, and CarryOnSlide moves the creature on at each later
 * call until the slide ends. Timers and speeds worked out here are scaled by gFrameSec, so the
 * check counts on one call per creature and frame.
 */
#include "script/scene_areas.h"

#include <cmath>
#include <cstring>

#include "creatures/creature_lifecycle.h"
#include "creatures/creature_turning.h"
#include "creatures/monster_data.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/object_stream_messages.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "script/event_effects.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/nav_points.h"

// clang-format off
const ScriptedArea gScriptedAreas[] = {
    {44, 1, SCENEAREA_PULL, {-60928, 4096, 34816}, {-56832, 7168, 38656}, 752, 0, 0, 0, 8192, 0, 0, 0},
    {44, 1, SCENEAREA_PULL, {-60928, 2560, 34816}, {-55808, 4096, 38656}, 751, 0, 0, 0, 8192, 0, 0, 0},
    {44, 1, SCENEAREA_PULL, {-60928, 1024, 34816}, {-54784, 2560, 38656}, 750, 0, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_PULL, {29696, -15360, 46080}, {48128, -1024, 61440}, 231, 0, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {58880, -1024, 42496}, {60928, 3072, 44544}, 724, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {58880, -1024, 39424}, {60928, 3072, 41472}, 726, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {58880, -1024, 36352}, {60928, 3072, 38400}, 725, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {65024, -1024, 42496}, {67072, 3072, 44544}, 728, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {65024, -1024, 39424}, {67072, 3072, 41472}, 727, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {65024, -1024, 36352}, {67072, 3072, 38400}, 729, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {71168, -1024, 42496}, {73216, 3072, 44544}, 731, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {71168, -1024, 39424}, {73216, 3072, 41472}, 730, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_SLIDE, {71168, -1024, 36352}, {73216, 3072, 38400}, 732, 66, 0, 0, 8192, 0, 0, 0},
    {45, 1, SCENEAREA_PIT, {58880, -2048, 38410.24f}, {76288, 524.288f, 39413.76f}, 0, 0, 0, 0, 0, 0, 0, 0},
    {45, 1, SCENEAREA_PIT, {58880, -2048, 41482.24f}, {76288, 524.288f, 42485.76f}, 0, 0, 0, 0, 0, 0, 0, 0},
    {45, 1, SCENEAREA_WHIRLPOOL, {101376, -1024, 11264}, {111616, 5120, 21504}, 0, 0, 0, 0, 5120, 768, 0, 0},
    {0, -1, SCENEAREA_SINK, {1968128, -32768, 1836032}, {2013184, 32768, 1853440}, 0, 0, 0, 0, 1990656, 1835008, 8192, 1024},
    {0, -1, SCENEAREA_SINK, {1968128, -32768, 1816576}, {2013184, 32768, 1836032}, 0, 0, 0, 0, 1990656, 1812480, 8192, 1024},
    {47, 2, SCENEAREA_BLAST, {-10240, -14336, 43008}, {9216, -2304, 54272}, 10240, 0, 8192, 4, -0.384f, -2048, 54272, 0},
    {-1, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
};
// clang-format on
const int kScriptedAreaRows = static_cast<int>(sizeof gScriptedAreas / sizeof gScriptedAreas[0]) - 1;

// One slide per creature row: 0 means none, any other value is an index into gScriptedAreas. Row 0
// of that table can therefore not be a slide; it is a pull.
int32_t gSceneAreaLocks[kSceneAreaLocks];

namespace {

constexpr uint32_t kFollowsGround = 0x80;  // creature flag: kept on the floor
constexpr uint16_t kMovedByScript = 0x40;  // movement flag word
constexpr uint16_t kSinking = 0x80;
constexpr uint16_t kWhirled = 0x2000;
constexpr uint16_t kWhirlClears = 0x4000;
constexpr float kSlideNear = 1024.0f;  // a slide ends nearer than this to its point
constexpr float kSlideFar = 8192.0f;   // or farther than this
constexpr int32_t kSlideRest = 1000;   // ms a slide's end keeps the creature from acting
constexpr float kFling = 2560.0f;      // impulse of a slide's end and of the whirlpool
constexpr float kWhirlMinRadius = 512.0f;
constexpr float kLeastSpeed = 4.0f;        // whirlpool and blast move at least this much a second
constexpr float kBodyStepHeight = 256.0f;  // MoveCreatureBy's object move

float HorizontalDistance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

const BSPMap* PieceMap(int piece) { return piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr; }

// The position of navigation id `navId` of the piece, null when the piece is not loaded or lacks it.
const float* NavPosition(const BSPMap* map, int navId) {
    if (!map) return nullptr;
    const int index = GetNavPntIdx(map, navId);
    // Index 0 counts as not found, like a negative one.
    return index > 0 && index < map->numNavPoints ? map->navPoints[index].pos : nullptr;
}

// The object is re-placed where its row now stands, with the row's orientation rebuilt.
void Replace(int row) {
    MonsterData& m = Monster[row];
    UpdateMonsterMatrix(row);
    SyncMonsterObject(row);
    if (m.obj) PlaceCreatureModel(m.obj);
}

void Whirl(int row, const ScriptedArea& a, const float* lo, const float* hi) {
    MonsterData& m = Monster[row];
    const float c[3] = {(lo[0] + hi[0]) * 0.5f, m.position[1], (lo[2] + hi[2]) * 0.5f};
    const float h = HorizontalDistance(c, m.position);
    if (h >= a.p4 || !m.obj) return;
    m.liquidFlags = static_cast<uint16_t>((m.liquidFlags | kWhirled) & ~kWhirlClears);
    const float n = (a.p4 - h) / a.p4;
    // The turn quickens toward the centre. With p4 5120 and p5 768, a distance of 2560 gives n =
    // 0.5 and 0.5 * 768 * 1.5 = 576 angle units a second; the centre gives 1536 and the rim the
    // least speed.
    const float s = std::fmax(n * a.p5 * (n + 1.0f), kLeastSpeed);
    const float step = s * gFrameSec;
    const float bearing = AngleNormalize(HeadingTo(c, m.position) + step);
    // From here to ADDOLIST the object is out of the grid, so a return in between would leave it
    // unlinked.
    OLIST_Unlink(m.obj);
    const float r = std::fmax(h, kWhirlMinRadius);
    float t[3];
    PointAtHeading(c, t, bearing, r, 0.0f);
    t[1] = m.position[1];
    float away[3];
    Vec3_SubOut(m.position, t, away);
    AddCreatureImpulse(row, away, kFling);
    const float nr = (a.p4 - r) / a.p4;
    // Written after AddCreatureImpulse so that this force stands: 2176 at a distance of 2560, and
    // at most 0.9 * 4096 + 128 = 3814.4 because r is at least 512.
    m.knockBack.force = nr * 4096.0f + 128.0f;
    ADDOLIST(m.obj, m.position);
    m.angles[1] = AngleNormalize(m.angles[1] + nr * step * 1.5f);
    Replace(row);
}

void Blast(int row, const ScriptedArea& a, const BSPMap* map) {
    MonsterData& m = Monster[row];
    float c[3] = {a.p4, a.p5, a.p6};
    if (map) Vec3_Add(c, map->origin);
    const float h = HorizontalDistance(c, m.position);
    const float radius = static_cast<float>(a.p0);
    if (h >= radius) return;
    const float n = (radius - h) / radius;
    // The whirlpool's curve, here in world units a second: p0 10240 and p2 8192 give 8192 * 0.5 *
    // 1.5 = 6144 at a distance of 5120, about 98 units in a 16 ms frame.
    const float s = std::fmax(static_cast<float>(a.p2) * n * (n + 1.0f), kLeastSpeed);
    float offset[3] = {m.position[0] - c[0], 0.0f, m.position[2] - c[2]};
    Vec3_NormalizeSafe(offset);
    Vec3_Scale(offset, s * gFrameSec);
    MoveCreatureBy(row, offset, a.p3);
    Replace(row);
}

// A slide lock holds a table row: the slide carries the creature on toward its point, or ends
// with a fling toward it.
void CarryOnSlide(int row, int32_t* lock, int piece, const BSPMap* map) {
    // The lock is cleared first and put back only by the distance test, so a changed spoke or
    // piece, or a missing point, ends the slide without the fling.
    const int held = *lock;
    *lock = 0;
    if (held < 0 || held >= kScriptedAreaRows) return;
    const ScriptedArea& a = gScriptedAreas[held];
    if (a.spoke != gSpokeNumber || a.piece != piece) return;
    const float* point = NavPosition(map, a.p0);
    if (!point) return;
    MoveCreatureToward(row, point, a.p4, 1, 1);
    MonsterData& m = Monster[row];
    const float d = HorizontalDistance(m.position, point);
    if (d >= kSlideNear && d <= kSlideFar) {
        *lock = held;
        return;
    }
    // Raises a shorter timer to the rest time but never shortens a longer one.
    if (m.actionTimer < kSlideRest) m.actionTimer = kSlideRest;
    m.liquidFlags = static_cast<uint16_t>(m.liquidFlags & ~CMOVE_KNOCKBACK);
    float toward[3];
    Vec3_SubOut(point, m.position, toward);
    AddCreatureImpulse(row, toward, kFling);
}

}  // namespace

// Returns 1 when a pull or a slide had hold of the creature in this call, and 0 otherwise, even if
// a pit, whirlpool, sinkhole or blast acted on it. The piece is looked up once, but the position
// is read again for each table row, so one effect can move the creature into or out of a later
// box.
int SceneArea_CheckCreature(int row) {
    if (!Monster_RowInTable(row)) return 0;
    MonsterData& m = Monster[row];
    const float sinkTime = m.sceneArea;  // the row's time inside a sinkhole
    // Only the sink case sets this again, so the time starts over once the creature leaves the
    // hole.
    m.sceneArea = 0.0f;
    if (!m.inUse || m.lifeState >= LIFE_DEAD) return 0;
    const int piece = FindBSPAtPoint(m.position);
    const BSPMap* map = PieceMap(piece);
    // A row past the end of the lock table has no lock: it can be pulled but never slides.
    int32_t* lock = row < kSceneAreaLocks ? &gSceneAreaLocks[row] : nullptr;
    auto unlocked = [&] { return !lock || *lock == 0; };
    int result = 0;
    for (int i = 0; i < kScriptedAreaRows; ++i) {
        const ScriptedArea& a = gScriptedAreas[i];
        if (a.spoke != gSpokeNumber || a.piece != piece) continue;
        float lo[3], hi[3];
        std::memcpy(lo, a.boxMin, sizeof lo);
        std::memcpy(hi, a.boxMax, sizeof hi);
        // Boxes of a piece are relative to its origin; without a map the numbers are used as world
        // coordinates.
        if (map) {
            Vec3_Add(lo, map->origin);
            Vec3_Add(hi, map->origin);
        }
        bool inside = true;
        // The faces belong to the box, so a creature exactly on a face shared by two boxes is in
        // both.
        for (int k = 0; k < 3; ++k)
            if (m.position[k] < lo[k] || m.position[k] > hi[k]) inside = false;
        if (!inside) continue;
        switch (a.kind) {
            case SCENEAREA_PULL:
                if (unlocked() && piece != -1) {
                    if (const float* point = NavPosition(map, a.p0)) {
                        MoveCreatureToward(row, point, a.p4, 1, 1);
                        result = 1;
                    }
                }
                break;
            case SCENEAREA_SLIDE:
                if (lock && *lock == 0) {
                    *lock = i;
                    PlayAreaSound(row, a.p1);
                }
                break;
            case SCENEAREA_PIT:
                // The fall timer gains four extra seconds for each second spent in the pit.
                if (unlocked() && m.obj) m.obj->fallTimer += 4.0f * gFrameSec;
                break;
            case SCENEAREA_WHIRLPOOL:
                Whirl(row, a, lo, hi);
                break;
            case SCENEAREA_SINK: {
                // Built from the saved time, so two sink boxes that meet at z 1836032 count a
                // frame once. After 2 seconds the value is 1 and p7 1024 gives a speed argument of
                // 1024. The point stays p6 below the creature, so its depth is never reached.
                m.sceneArea = sinkTime + 0.5f * gFrameSec;
                m.liquidFlags |= kSinking;
                const float point[3] = {a.p4, m.position[1] - a.p6, a.p5};
                MoveCreatureToward(row, point, m.sceneArea * a.p7, 0, 0);
                break;
            }
            case SCENEAREA_BLAST:
                Blast(row, a, map);
                break;
            default:
                break;
        }
    }
    // Runs on the call that sets the lock as well, and needs no box: the creature may have left
    // it.
    if (lock && *lock != 0) {
        CarryOnSlide(row, lock, piece, map);
        result = 1;
    }
    return result;
}

// Flag 1 drops the new position to the floor for creatures kept on it, 2 turns the creature along
// the move, and 4 marks it as moved by script and leaves physics out of the request. A creature
// riding a mount is not moved.
void MoveCreatureBy(int row, const float* offset, int flags) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (!m.inUse || !m.obj || m.riddenMount != -1) return;
    PathAI_ClearNav(&m.path);
    float start[3];
    std::memcpy(start, m.position, sizeof start);
    Vec3_Add(m.position, offset);
    if ((flags & 1) && (m.flags & kFollowsGround)) DropPointToFloor(gWorldGrid, m.position, 0);
    if (flags & 2) TurnMonsterToward(row, HeadingTo(start, m.position));
    if (flags & 4) m.liquidFlags |= kMovedByScript;
    // The row already holds the destination here, so the request has to carry the saved start.
    MoveRequest request{};
    std::memcpy(request.start, start, sizeof request.start);
    request.object = m.obj;
    request.stepHeight = kBodyStepHeight;
    request.flags = (flags & 4) ? MOVEREQ_BOX : MOVEREQ_BOX | MOVEREQ_PHYSICS;
    MoveObject(&request);
    // The moved chain is read after MoveObject, for the stream and then for the riders; the
    // creature's own mount riders follow.
    if (Net_IsNetworkHost()) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
    MoveMovedChainRiders(gMovedChainHead);
    if (m.mountIndex != -1) MoveMountRiders(row, m.mountIndex);
    SyncMonsterObject(row);
}

void PlayAreaSound(int row, int sound) {
    // Sound 0 means the area has none.
    if (row < 0 || row >= kSceneAreaLocks || sound == 0) return;
    NetMsg_SFX(sound, 4, -1, Monster[row].position);
}

// Drops every slide where it is, with no fling.
void SceneAreaLocks_Reset() {
    for (int32_t& lock : gSceneAreaLocks) lock = 0;
}
