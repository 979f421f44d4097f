// Creation of world objects and creature rows at run time.
#include "objects/object_create.h"

#include <cstdio>

#include "creatures/monster_data.h"
#include "creatures/script_creature_services.h"
#include "creatures/spoke_creature_services.h"
#include "objects/gobj.h"
#include "objects/object_load.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/status_message.h"

// Hands out world object indices and creature rows and builds the item, prop or creature that goes
// there. Each creator first takes a place, reusing the lowest empty one below the current count
// before raising the count, and then has the matching loader fill it. Taking a place does not mark
// it as taken, so the caller must fill it before asking for another, or the same number can come
// back.
int FindFreeTerrObjIndex() {
    const int first = gFirstTerrObject > 0 ? gFirstTerrObject : 0;
    for (int i = first; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i)
        if (!gTerrObj[i]) return i;
    return -1;
}

// Starts past the party rows, so a creature is never given one of them even when it is not in use.
int FindFreeMonsterRow() {
    for (int row = kPartyRows; row < gMonsterCount && row < MAX_MONSTER; ++row)
        if (!Monster[row].inUse) return row;
    return -1;
}

int TakeTerrObjIndex(const char* fatalText) {
    int index = FindFreeTerrObjIndex();
    if (index >= 0) return index;
    index = gTerrObjCount;
    // The count is raised before the test, so growth stops one short: with the count at
    // MAX_WORLDOBJECTS - 1, raising it reaches the limit and is fatal.
    if (++gTerrObjCount >= MAX_WORLDOBJECTS) FatalError(fatalText);
    return index;
}

namespace {
int TakeMonsterRow(const char* fatalText) {
    int row = FindFreeMonsterRow();
    if (row >= 0) return row;
    row = gMonsterCount;
    if (++gMonsterCount >= MAX_MONSTER) FatalError(fatalText);
    return row;
}

int CreateProp(int record, const float* base, const float* angles, int drop, const char* fatalText) {
    const int index = TakeTerrObjIndex(fatalText);
    // A failed load is logged and shown but does not end the program.
    if (LoadPropObject(index, record, base, angles, drop) != 0) {
        char text[160];
        std::snprintf(text, sizeof text, "ZEM: LoadPropObject() FAILURE INDEX=%d BASE=%5.2f %5.2f %5.2f", index,
                      static_cast<double>(base[0]), static_cast<double>(base[1]), static_cast<double>(base[2]));
        DebugLog("%s", text);
        ShowStatusMessage(text, 0);
    }
    return index;
}
}  // namespace

int CreateItemObject(int record, const float* base, const float* angles, int flags) {
    const int index = TakeTerrObjIndex("ZORN4: CreateItemObject - MAX_WORLDOBJECTS EXCEEDED!");
    LoadItemObject(index, record, base, angles, flags);
    return index;
}

int CreatePROPObject(int record, const float* base, const float* angles, int drop) {
    return CreateProp(record, base, angles, drop, "ZORN4: CreatePROPObject - MAX_WORLDOBJECTS EXCEEDED!");
}

int CreateTreeObject(int record, const float* base, const float* angles) {
    return CreateProp(record, base, angles, 1, "ZORN4: CreateTreeObject - MAX WORLDOBJECTS EXCEEDED!");
}

int CreateMonsterObject(int number, const float* position, const float* angles, int target, int a, int b) {
    const int row = TakeMonsterRow("ZORN4: CreateMonsterObject - MAX_MONSTER EXCEEDED!");
    CreateMonster(row, number, position, angles, a, b);
    // Comes after CreateMonster because the target belongs to the row that call fills.
    SetMonsterTarget(row, target, 1);
    return row;
}

int Scenload_GetNewTerrObjIndex() {
    return TakeTerrObjIndex("Scenload_GetNewTerrObjIndex: MAX_WORLDOBJECTS EXCEEDED!");
}

int Scenload_GetNewMonsterIndex() { return TakeMonsterRow("Scenload_GetNewMonsterIndex: MAX_MONSTER EXCEEDED!"); }
