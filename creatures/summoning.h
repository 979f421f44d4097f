// Summoning: a group of temporary companions placed beside their master, and the state that
// makes a creature somebody's companion.
#pragma once

// Summon modes: 1 and 2 keep their companions without a lifetime; 2 also engages the
// master as a friend and makes it their listener.
constexpr int kSummonModeBound = 1;
constexpr int kSummonModeFriend = 2;

// Places up to `most` creatures of monster number `monster` beside `master` (row 0..239), or,
// with master -1, beside `point` facing `angle`; `point` takes the group point. They live
// `lifetime` ms and are tested for charm every `charmTime` ms. The number made, 0 on failure
// (and always on a network joiner).
int SummonGroup(int master, int monster, int most, float* point, int angle, int mode, int lifetime, int charmTime);
// Makes row `row` a temporary companion of `master` (-1 for none) in summon mode `mode`.
void SetSummonedState(int row, int master, int mode, int lifetime, int charmTime);
// The temporary companions (flag 0x8000000) that `master` controls; with -1, those of any
// party member.
int CountSummons(int master);
