// Summoning: a group of companions placed beside their master. Least form until spawning
// lands: the call is noted and nothing appears.
#pragma once

// Places up to `most` creatures of monster number `monster` beside `master` (or at `point`)
// for `lifetime` ms; the number made.
int SummonGroup(int master, int monster, int most, float* point, int angle, int mode, int lifetime, int charmTime);
// The temporary companions (flag 0x8000000) that `master` controls; with -1, those of any
// party member.
int CountSummons(int master);
