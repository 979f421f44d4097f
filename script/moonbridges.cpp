/*
 * Runs timed monster arrivals from a fixed table of entries, each swinging between a rest wait and
 * an armed wait. Moonbridge_Start fills an entry from event code; the frame update counts its
 * timer down, Arm launches the bolt, and after the second wait Spawn places the monster and
 * chooses the next one. A creature in the block area holds back both steps. In wave mode WaveWaits
 * also prunes the list of spawned rows and ends the event once a completed wave is dead. The
 * spoke's switch table is shared with other code: mode 0 reads it to stop, a finished wave writes
 * it.
 */
#include "script/moonbridges.h"

#include <cstdio>

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawning.h"
#include "objects/gobj.h"
#include "script/event_effects.h"
#include "script/scene.h"
#include "script/scene_local.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/bsp.h"

MoonbridgeEvent gMoonbridgeEvents[kMoonbridgeEvents];

namespace {

constexpr int32_t kSpawnUntested = 0x80;  // spawn flag: no placement tests
constexpr int kNoSpell = -1;              // a bolt carries no spell (missile flag 1 goes with it)

// The group maximum of a monster record (dice count x sides + bonus), or `none` when the
// record cannot be loaded.
int GroupMaximum(int monster, int none) {
    if (!MonRec_CanLoad(monster)) return none;
    const MonRec* rec = LoadMonRec(monster);
    return rec->data.groupDice[0] * rec->data.groupDice[1] + rec->data.groupDice[2];
}

// The object of a bolt's world tag, -1 (with the warning) when it names none.
int BoltObject(int32_t tag) {
    int32_t entry = WorldTag_Lookup(tag);
    // The low 16 bits of the looked-up entry are the object index; an entry of 0 counts as no
    // object.
    int index = entry ? (entry & 0xFFFF) : -1;
    if (index >= 0 && index < MAX_WORLDOBJECTS && gTerrObj[index]) return index;
    char text[64];
    std::snprintf(text, sizeof text, "MOONBRIDGE: INVALID PROP ID# %d", tag);
    ShowStatusMessage(text, 0);
    return -1;
}

// Clearing the flags is enough to end an event: the update skips the entry and Moonbridge_Start
// may reuse it. The other fields stay readable, which WaveWaits relies on.
void End(MoonbridgeEvent& e) { e.flags = 0; }

// The switch of the current spoke's row, null when the event names none or the spoke has no row.
uint8_t* EventSwitch(const MoonbridgeEvent& e) {
    // Only the spoke row is tested here, because Moonbridge_Start already refuses switch numbers
    // outside the row.
    if (e.switchNum == 0 || gSpokeNumber < 0 || gSpokeNumber >= kSceneSpokes) return nullptr;
    return &gSwitchState[gSpokeNumber][e.switchNum];
}

void Spawn(MoonbridgeEvent& e) {
    const int pc = PickSpawnPC(gControlPC);
    int row;
    if (e.spawnFlags & kSpawnUntested)
        row = SpawnMonster(pc, e.point, e.angles, e.monster, 0);
    else
        row = SpawnMonsterAt(pc, e.point, e.angles, e.monster, e.clearance, e.spawnFlags, e.sound, 0);
    // Row -1 means that nothing was placed. The limit on tracked keeps the write inside
    // spawnedRows.
    if (e.waveSize > 0 && row != -1 && e.tracked < kMoonbridgeWaveMax)
        e.spawnedRows[e.tracked++] = static_cast<int16_t>(row);
    // Whatever the spawn returned, the entry goes back to resting, so the next arrival gets its
    // own bolt and delay.
    e.flags &= ~kMoonbridgeArmed;
    e.timer = e.restDelay;
    int count = 0;
    if (e.mode != 0) {
        e.monster = Moonbridge_NextMonster(e.monster, &count);
        // A failed spawn is not counted towards the wave, so another arrival makes up for it.
        if (row == -1) return;
        if (++e.spawned >= e.waveSize) e.mode |= kMoonbridgeWaveComplete;
    } else if (e.switchNum != 0) {
        // Switch mode has no countdown; the event goes on until MoonbridgeEvent_Update finds the
        // switch at 0.
        e.monster = Moonbridge_NextMonster(e.monster, &count);
    } else {
        // With 3 remaining, the third arrival brings it to 0 and a follow-up is drawn. A positive
        // count starts a new group of that size; 0 means that the same monster came back, and the
        // event ends.
        if (--e.remaining > 0) return;
        e.monster = Moonbridge_NextMonster(e.monster, &count);
        if (count > 0)
            e.remaining = count;
        else
            End(e);
    }
}

// Keeps the wave's creatures that are still in use and alive, in order; true while the event
// must wait (the wave is not over).
bool WaveWaits(MoonbridgeEvent& e) {
    int16_t living = 0;
    for (int i = 0; i < e.tracked && i < kMoonbridgeWaveMax; ++i) {
        const int row = e.spawnedRows[i];
        // Packing in place works because living never passes i, so only slots already read are
        // overwritten. Rows 4, 7, 9 with 7 dead become 4, 9, -1.
        if (Monster_RowInTable(row) && Monster[row].inUse && Monster[row].lifeState < LIFE_DEAD)
            e.spawnedRows[living++] = static_cast<int16_t>(row);
    }
    for (int i = living; i < kMoonbridgeWaveMax; ++i) e.spawnedRows[i] = -1;
    e.tracked = living;
    if (living >= e.waveSize) return true;
    // While the wave is still being filled, deaths only make room and arrivals go on. Once it is
    // complete, nothing more comes until the last tracked creature is gone.
    if (!(e.mode & kMoonbridgeWaveComplete)) return false;
    if (living == 0) {
        End(e);
        if (uint8_t* sw = EventSwitch(e)) *sw = 1;
    }
    // This is also the result for an event that has just ended, so that the caller does not arm it
    // again.
    return true;
}

void Arm(MoonbridgeEvent& e) {
    // A kind of -1 skips only the bolt; the armed delay still runs before the spawn.
    if (e.boltKind != -1) {
        const float* base = e.point;
        if (e.boltObject != 0) {
            const int index = BoltObject(e.boltObject);
            // A tag that names no object leaves the spawn point as the base, so the bolt still
            // flies.
            if (index >= 0) base = gTerrObj[index]->base;
        }
        const float top[3] = {base[0], base[1] + static_cast<float>(e.boltHeight), base[2]};
        LaunchEventMissile(e.boltKind, e.boltSound, kNoSpell, base, -1, top, 1);
    }
    e.flags |= kMoonbridgeArmed;
    e.timer = e.armedDelay;
}

}  // namespace

int32_t Moonbridge_Start(int32_t offset, int32_t* params) {
    // Each operand takes two bytes, so 19 of them span 38: offset 100 gives 138. The refusals
    // return this too, so the event code carries on behind the operands.
    const int32_t behind = offset + 2 * kMoonbridgeOperands;
    if (!params || !EventCode_InRange(offset, 2 * kMoonbridgeOperands)) {
        DebugLog("MOONBRIDGE: operands at %d lie outside the event code", offset);
        return behind;
    }
    int32_t P[kMoonbridgeOperands];
    for (int k = 0; k < kMoonbridgeOperands; ++k) {
        // The word is an index into params, not the value itself. Sign extension turns 0xFFFF into
        // -1, which the range test rejects.
        const int word = static_cast<int16_t>(EventCode_U16(offset + 2 * k));
        if (word < 0 || word >= kEventParams) {
            DebugLog("MOONBRIDGE: operand word %d selects no parameter", word);
            return behind;
        }
        P[k] = params[word];
    }
    if (P[16] < 0 || P[16] >= kSpokeSwitches) {
        DebugLog("MOONBRIDGE: switch %d out of range, event not started", P[16]);
        return behind;
    }
    int slot = 0;
    while (slot < kMoonbridgeEvents && (gMoonbridgeEvents[slot].flags & kMoonbridgeActive)) ++slot;
    if (slot == kMoonbridgeEvents) {
        ShowStatusMessage("MOONBRIDGE MAX EVENTS EXCEEDED!", 0);
        slot = 0;
    }
    MoonbridgeEvent& e = gMoonbridgeEvents[slot];
    // Zeroing leaves the timer at 0 and the entry unarmed, so the first bolt needs no rest wait.
    e = MoonbridgeEvent{};
    e.blockArea = P[0];
    e.monster = P[1];
    e.remaining = GroupMaximum(P[1], 1);
    for (int i = 0; i < 3; ++i) e.point[i] = static_cast<float>(P[2 + i]);
    // With -1 the point is used as given; otherwise it is relative to the origin of that BSP
    // piece.
    if (P[5] != -1) {
        const BSPMap* map = P[5] >= 0 && P[5] < MAX_BSP_PIECES ? BSPMapTable[P[5]].map : nullptr;
        if (!map) FatalError("ZORN4: MOONBRIDGE SPAWNMONSTER BSP IS NULL");
        for (int i = 0; i < 3; ++i) e.point[i] += map->origin[i];
    }
    e.angles[1] = static_cast<float>(P[6]);
    e.clearance = static_cast<float>(P[7]);
    e.spawnFlags = P[8];
    e.sound = P[9];
    e.boltKind = P[10];
    e.boltSound = P[11];
    e.boltObject = P[12];
    e.boltHeight = P[13];
    e.armedDelay = P[14];
    e.restDelay = P[15];
    e.switchNum = P[16];
    // The limit matches the size of spawnedRows: -1 or 40 becomes 25, while 0 stays 0 and keeps
    // waves off.
    e.waveSize = static_cast<int16_t>(P[17] < 0 || P[17] > kMoonbridgeWaveMax ? kMoonbridgeWaveMax : P[17]);
    e.mode = static_cast<int16_t>(P[18]);
    for (int16_t& row : e.spawnedRows) row = -1;
    e.flags = kMoonbridgeActive;
    if (e.boltObject != 0) {
        const int index = BoltObject(e.boltObject);
        // A base height of 50 with a bolt height of 120 puts the spawn point at 170. Clearing
        // boltObject then makes Arm launch from this raised point instead of the prop's base.
        if (index >= 0 && gTerrObjRecNo[index] == kMoonbridgePropRecord) {
            e.point[1] = gTerrObj[index]->base[1] + static_cast<float>(e.boltHeight);
            e.boltObject = 0;
        }
    }
    return behind;
}

void MoonbridgeEvent_Update(MoonbridgeEvent& e) {
    // This comes before the timers, so turning the switch off also cancels an arrival whose bolt
    // has already flown.
    if (e.mode == 0) {
        const uint8_t* sw = EventSwitch(e);
        if (sw && *sw == 0) {
            End(e);
            return;
        }
    }
    if (e.flags & kMoonbridgeArmed) {
        // The wait ends in the frame that would use it up: 50 ms at 16 ms a frame goes 34, 18, 2,
        // and the fourth frame acts. If the area is occupied, the timer is left alone and the test
        // repeats each frame.
        if (e.timer > gFrameMs) {
            e.timer -= gFrameMs;
            return;
        }
        if (!BoundArea_IsEmpty(e.blockArea)) return;
        Spawn(e);
        return;
    }
    if (e.timer > gFrameMs) {
        e.timer -= gFrameMs;
        return;
    }
    e.timer = 0;
    if (e.waveSize > 0 && WaveWaits(e)) return;
    // The area is tested here and again before the spawn, since a creature may walk in during the
    // armed delay.
    if (!BoundArea_IsEmpty(e.blockArea)) return;
    Arm(e);
}

void Moonbridges_Update() {
    for (MoonbridgeEvent& e : gMoonbridgeEvents)
        if (e.flags & kMoonbridgeActive) MoonbridgeEvent_Update(e);
}

void Moonbridges_Reset() {
    for (MoonbridgeEvent& e : gMoonbridgeEvents) e.flags &= ~kMoonbridgeActive;
}

int BoundArea_IsEmpty(int area) {
    // Areas are numbered from 1, so gNumBoundAreas itself is a valid number and 0 can stand for no
    // area.
    if (!gBoundArea || area < 1 || area > gNumBoundAreas) return 1;
    const BoundArea& a = gBoundArea[area];
    const int count = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
    for (int row = 0; row < count; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse || (m.flags & MONF_AMBIENT) || m.lifeState != LIFE_ACTIVE) continue;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            const float lo = a.boxMin[i], hi = a.boxMax[i];
            if (m.position[i] < lo || m.position[i] > hi) inside = false;
        }
        if (inside) return 0;
    }
    return 1;
}

int Moonbridge_NextMonster(int monster, int* count) {
    *count = 0;
    if (!MonRec_CanLoad(monster)) return monster;
    const MonRec* rec = LoadMonRec(monster);
    const int first = rec->data.companionA, second = rec->data.companionB;
    // Without a first companion the second is not considered. The monster returned here leaves
    // count at 0, which Spawn takes as the end of a counted event.
    if (first == 0) return monster;
    if (static_cast<int>(Rand_Below(100)) >= rec->data.companionChance) return monster;
    int next = first;
    if (second != 0 && Rand_Below(2) != 0) next = second;
    *count = GroupMaximum(next, 1);
    return next;
}
