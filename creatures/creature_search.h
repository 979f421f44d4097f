// Creature searches by radius and arc over the object grid: distances to a body, the radius
// list threaded through the creature rows, the aim candidates of a player, the creature a
// forward blow reaches and the creatures a sweeping swing passes through. Nothing here
// allocates; each call overwrites the results of the previous one.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int kAimCandidates = 128;
constexpr int kSweepTargets = 16;

struct AimCandidateList {
    GOBJ* object[kAimCandidates];
    float distance[kAimCandidates];
};
struct SweepTargetList {
    int16_t row[kSweepTargets];
    float weight[kSweepTargets];
    int32_t count;
};

extern AimCandidateList gAimCandidates;
extern SweepTargetList gSweepTargets;

// Distance between the vertical span [B.y, B.y + H] over `base` and the span [Q.y - E, Q.y + E]
// through `point`.
float DistanceToExtent(const float* base, const float* point, float height, float halfExtent);
// Distance from a point to the creature's body (its feet and height).
float DistanceToCreature(int row, const float* point);
// Distance between a standing person's reach (1536 above `point`) and the object.
float DistanceToObject(const GOBJ* object, const float* point);

// Active creatures whose body edge lies within `radius` of `centre`, linked through the rows'
// radius links (radiusLink, radiusDistance): the first row, -1 when none. The list holds the
// rows in the reverse of the order they were met.
int ListMonstersInRadius(const float* centre, float radius);
// Objects a player may aim at within `radius`, written to gAimCandidates: their count
// (at most 128; later candidates overwrite the last entry).
int ListAimCandidates(const float* centre, float radius);
// The creature a forward blow of `attacker` reaches, the seen `preferred` row first; -1 none.
int FindHitTarget(int attacker, int preferred, float reach);
// The creatures a swing from angle a to angle b (relative to the heading) passes through,
// written to gSweepTargets with their moment in the swing (0..1) times `scale`. The first 16
// found are kept.
void ListSweepTargets(int attacker, float reach, int a, int b, float scale);
