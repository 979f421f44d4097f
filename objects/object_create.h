// World objects and creature rows created after a segment's object lists: free world object
// indices and creature rows, and the builders that fill them.
#pragma once

// Take a world object index (the lowest free one from gFirstTerrObject, else the next past
// gTerrObjCount) and build the item or prop there. Running out of indices is fatal; the
// index is returned even when a prop could not be built (it then stays empty).
int CreateItemObject(int record, const float* base, const float* angles, int flags);
int CreatePROPObject(int record, const float* base, const float* angles, int drop);
int CreateTreeObject(int record, const float* base, const float* angles);
// Takes a creature row (8 and up), fills it with monster `number` and gives it its target.
int CreateMonsterObject(int number, const float* position, const float* angles, int target, int a, int b);
// An index or a row taken without building anything.
int Scenload_GetNewTerrObjIndex();
int Scenload_GetNewMonsterIndex();
// The lowest free index from gFirstTerrObject below gTerrObjCount, or -1.
int FindFreeTerrObjIndex();
// The lowest free row from 8 below gMonsterCount, or -1.
int FindFreeMonsterRow();
// Takes a world object index as the creators do; `fatalText` ends the program when none is left.
int TakeTerrObjIndex(const char* fatalText);
