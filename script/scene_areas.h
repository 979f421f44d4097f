// Scripted areas: built-in boxes of a few spokes that take hold of the creatures inside them,
// without any script. Pull boxes draw a creature to a navigation point, slides carry a party
// member to a point with a sound, pits make it fall faster, a whirlpool spins it about,
// sinkholes drag it down and a blast pushes it away. The creature movement step asks every
// creature after it moves.
#pragma once

#include <cstdint>

constexpr int kSceneAreaLocks = 8;  // slide locks: one per party row

enum SceneAreaKind : int32_t {
    SCENEAREA_PULL = 1,
    SCENEAREA_SLIDE = 2,
    SCENEAREA_PIT = 3,
    SCENEAREA_WHIRLPOOL = 4,
    SCENEAREA_SINK = 5,
    SCENEAREA_BLAST = 6,
};

// One row of the table; the table ends at a row whose spoke is -1.
struct ScriptedArea {
    int32_t spoke;
    int32_t piece;    // BSP piece the creature must be in, -1 outdoors
    int32_t kind;     // SceneAreaKind
    float boxMin[3];  // relative to the piece's origin when the piece is loaded
    float boxMax[3];
    int32_t p0;  // pull, slide: navigation id; blast: radius
    int32_t p1;  // slide: sound
    int32_t p2;  // blast: strength
    int32_t p3;  // blast: move flags
    float p4;    // pull, slide: speed; whirlpool: radius; sink, blast: centre x
    float p5;    // whirlpool: strength; sink: centre z; blast: centre y
    float p6;    // sink: depth; blast: centre z
    float p7;    // sink: speed factor
};
static_assert(sizeof(ScriptedArea) == 68);

extern const ScriptedArea gScriptedAreas[];
extern const int kScriptedAreaRows;  // rows before the end row

// The table row of the slide carrying each party row, 0 when none (segment state).
extern int32_t gSceneAreaLocks[kSceneAreaLocks];

// Applies every row of the current spoke that holds the creature. 1 when a pull, a slide or
// the end of a slide moved it this call, else 0. Creature rows 8 and up have no slide lock:
// slides leave them alone, pulls and pits take them as unlocked. Resets the row's sink time
// unless a sinkhole holds it.
int SceneArea_CheckCreature(int row);
// Moves a creature in use by `offset` with collision. Flags: 1 drops a ground-following
// creature to the floor, 2 turns it toward its way, 4 marks it moved by a script and moves
// its body without the physics step.
void MoveCreatureBy(int row, const float* offset, int flags);
// A party row's area sound at its position (nothing for other rows or sound 0).
void PlayAreaSound(int row, int sound);
// Clears every slide lock (scene load).
void SceneAreaLocks_Reset();
