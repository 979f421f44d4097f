/*
 * Counts the encounter timers down by frame time and, when a check falls due and its tests pass,
 * has a group generated around a party row. The pause after an encounter keeps the accumulated
 * time at zero, and the last roll of CheckPasses succeeds more often as that time grows. In a
 * network game only the host goes on, with a row from PickSpawnPC in place of the caller's.
 */
#include "creatures/random_encounters.h"

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "creatures/spawning.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "script/npc_talk.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"

namespace {

constexpr int32_t kHoldOff = 100000;
constexpr int kPartyMax = 8;
constexpr int kTerrainChanceBase = 15;
constexpr int kTerrainChanceStep = 4;
constexpr int kIndoorChance = 35;
constexpr int kEncounterFlags = 16;
constexpr int kLowLevel = 2;

// The tests of steps 5 to 9; true when an encounter may start.
bool CheckPasses(int row) {
    CountSpawnedMonsters();
    if (gSpawnCounts.spawned > kMaxSpawned) return false;
    const int hostile = gSpawnCounts.spawnedHostile;
    // In spoke 0 a level 1 hero is refused once two hostile spawns are counted, a level 2 hero
    // once three are.
    if (gSpokeNumber == 0 && row < kPartySize && gPCData[row].level <= kLowLevel && hostile > gPCData[row].level)
        return false;
    if (InNoEncounterBox(Monster[row].position)) return false;
    const int party = gPartyCount;
    // Hostile spawns already present thin out new ones: a party of 2 with 3 of them gets past here
    // once in (8 - 2) * 3 = 18 checks.
    if (hostile > 0 && Rand_Below(static_cast<uint32_t>((kPartyMax - party) * hostile)) != 0) return false;
    const uint32_t range =
        gSpokeHasTerrain ? static_cast<uint32_t>((kTerrainChanceBase - party) * kTerrainChanceStep) : kIndoorChance;
    // A party of 3 on terrain rolls 0..47 against whole seconds: after 10 seconds 11 of the 48
    // rolls pass, and from 47 seconds on all do.
    return static_cast<int32_t>(Rand_Below(range)) <= gEncounterClock.accumulated / 1000;
}

}  // namespace

EncounterClock gEncounterClock;
int32_t gEncountersBlocked = 0;
int32_t gEncounterHoldOff = 0;
int32_t gEncounterDelayWord = 0;

void ShortenEncounterDelay() { gEncounterDelayWord = 30000; }

void UpdateRandomEncounters(int row, int forced) {
    if (gNetState.running) {
        if (!gNetState.isHost) return;
        row = PickSpawnPC(row);
    }
    if (gRandomEncountersOff || gEncountersBlocked || !Monster_RowInTable(row) || !Monster[row].inUse) return;
    if (!gNetState.running && Monster[row].lifeState != LIFE_ACTIVE) return;
    EncounterClock& c = gEncounterClock;
    const int32_t f = gFrameMs;
    if (c.pauseLeft > f) {
        c.pauseLeft -= f;
        c.accumulated = 0;
    } else {
        c.pauseLeft = 0;
        c.accumulated += f;
    }
    if (!forced) {
        if (gNPCTalkTimer != 0) return;
        if (c.checkTimer > f) {
            c.checkTimer -= f;
            return;
        }
    }
    // Set again before the tests, so a refused check waits out the retry delay instead of running
    // again next frame.
    c.checkTimer = gEncounterTiming.retryDelay + gEncounterTimeOffset[1];
    if (!CheckPasses(row)) return;
    c.accumulated = 0;
    float point[3] = {Monster[row].position[0], Monster[row].position[1], Monster[row].position[2]};
    GenerateEncounter(row, point, 0, -1, kEncounterFlags, 0, 0);
    c.checkTimer = 0;
    c.pauseLeft = gEncounterTiming.afterEncounter + gEncounterTimeOffset[2];
}

void DelayEncounters(int) {
    if (Net_HasWorldAuthority()) gEncounterHoldOff = kHoldOff;
}
