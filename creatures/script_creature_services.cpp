#include "creatures/script_creature_services.h"

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "shell/random.h"
#include "shell/service_calls.h"

int16_t gMonsterAIState[240];
int16_t gMonsterPrevAIState[240];
int32_t gRandomEncounters = 1;

int PickSpawnPC(int fallback) {
    int rows[kMaxPartyRows];
    int n = 0;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        int row = gPartyList[i];
        if (Monster_RowInTable(row) && Monster[row].inUse && Monster[row].lifeState == LIFE_ACTIVE) rows[n++] = row;
    }
    return n ? rows[Rand_Below(static_cast<uint32_t>(n))] : fallback;
}

void GenerateEncounter(int pc, const float* p, int sizeMode, int monster, int a, int b, int c) {
    ServiceCall_Note("GenerateEncounter(%d, %g, %g, %g, %d, %d, %d, %d, %d)", pc, p[0], p[1], p[2], sizeMode, monster,
                     a, b, c);
}

int SpawnMonster(int pc, const float* p, const float* a, int monster, int extra) {
    ServiceCall_Note("SpawnMonster(%d, %g, %g, %g, %g, %d, %d)", pc, p[0], p[1], p[2], a[1], monster, extra);
    return -1;
}

int SpawnMonsterAt(int pc, const float* p, const float* a, int monster, float clearance, int flags, int sound,
                   int extra) {
    ServiceCall_Note("SpawnMonsterAt(%d, %g, %g, %g, %g, %d, %g, %d, %d, %d)", pc, p[0], p[1], p[2], a[1], monster,
                     clearance, flags, sound, extra);
    return -1;
}

void SetSpawnZoneState(int zone, int state) { ServiceCall_Note("SetSpawnZoneState(%d, %d)", zone, state); }

void PickUpItemObject(int row, int index, int flag) {
    ServiceCall_Note("PickUpItemObject(%d, %d, %d)", row, index, flag);
}
void BashObject(int row, int32_t tag) { ServiceCall_Note("BashObject(%d, 0x%x)", row, tag); }
