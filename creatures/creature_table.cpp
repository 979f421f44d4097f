// The creature table and the small operations on a row.
#include <algorithm>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "characters/party_roster.h"
#include "shell/frame_clock.h"
#include "creatures/spawning.h"
#include "net/creature_messages.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "shell/random.h"

// Holds the creature rows and answers simple questions about them: level, target, readiness to
// move or act, recovery time, orientation and fade. Party rows come first in the table, and
// several functions take them from gPCData or treat them by other numbers. A separate pair of
// parallel arrays lists alerts, each a row with its own radius; AddMonsterAlert fills it, and
// WakeMonstersInRadius uses entries up as a creature comes within reach. A fade is started by
// SetMonsterTint and then carried on by a call to UpdateMonsterTint per frame. Several functions
// index the table unchecked, so their callers must pass a valid row.
MonsterData Monster[MAX_MONSTER];
int32_t gMonsterCount = kPartyRows;

int32_t gMonsterAlertRow[kMaxMonsterAlerts];
float gMonsterAlertRadius[kMaxMonsterAlerts];
int32_t gMonsterAlertCount;
float gDifficultyScale = 1.0f;

int GetMonsterLevel(int row) {
    if (row < 0 || row >= MAX_MONSTER) return 0;
    if (row < kPartyRows) return gPCData[row].level;
    const MonRec* rec = Monster[row].rec;
    return rec ? rec->data.level : 0;
}

// A target that is out of the table, unused or inactive clears the target and the engaged mark,
// and leaves targetDistance as it was.
void SetMonsterTarget(int row, int target, int engaged) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (!Monster_RowInTable(target) || !Monster[target].inUse || (Monster[target].flags & MONF_INACTIVE)) {
        m.targetRow = -1;
        m.engaged = 0;
        return;
    }
    m.targetRow = target;
    m.engaged = engaged;
    const GOBJ* a = m.obj;
    const GOBJ* b = Monster[target].obj;
    // The distance runs between body centres and loses its fraction. With either body absent the
    // old distance stays, though the target is already set.
    if (a && b) {
        float d[3];
        Vec3_SubOut(b->centre, a->centre, d);
        m.targetDistance = static_cast<int32_t>(Vec3_Length(d));
    }
}

bool CanMonsterMove(int row) {
    const MonsterData& m = Monster[row];
    return (m.bodyState == BODY_NORMAL || m.bodyState == BODY_MOVING || m.bodyState == BODY_RESTING) &&
           m.bodyTimer == 0;
}

bool CanMonsterAct(int row) {
    const MonsterData& m = Monster[row];
    if ((m.bodyState == BODY_NORMAL || m.bodyState == BODY_MOVING) && m.actionTimer == 0) return true;
    // A resting creature with a free action state may act whatever its actionTimer says.
    return m.bodyState == BODY_RESTING && m.actionState == ACTION_FREE;
}

void ClearMonsterAlerts() { gMonsterAlertCount = 0; }

void AddMonsterAlert(int row, float radius) {
    // The count stops at kMaxMonsterAlerts - 1, so loops over it never reach the last slot.
    if (gMonsterAlertCount >= kMaxMonsterAlerts - 1) {
        // The entry past the usable ones is written but never counted.
        gMonsterAlertRow[kMaxMonsterAlerts - 1] = row;
        gMonsterAlertRadius[kMaxMonsterAlerts - 1] = radius;
        return;
    }
    gMonsterAlertRow[gMonsterAlertCount] = row;
    gMonsterAlertRadius[gMonsterAlertCount] = radius;
    ++gMonsterAlertCount;
}

// Packs the kept entries toward the front in one pass, preserving their order and dropping every
// entry of the row, duplicates included.
void RemoveMonsterAlerts(int row) {
    int kept = 0;
    for (int i = 0; i < gMonsterAlertCount; ++i) {
        if (gMonsterAlertRow[i] == row) continue;
        gMonsterAlertRow[kept] = gMonsterAlertRow[i];
        gMonsterAlertRadius[kept] = gMonsterAlertRadius[i];
        ++kept;
    }
    gMonsterAlertCount = kept;
}

// A delay of 2000 gives 2000 to 2499 for a party row and 2000 to 2999 for others, before
// extraDelay. The extra is used up by this call, so calling it merely to look at the value changes
// the next result.
int GetActionRecovery(int row) {
    MonsterData& m = Monster[row];
    int delay = m.actionDelay;
    int spread = row < kPartyRows ? delay / 4 : delay / 2;
    // Very short delays divide to a spread of 0, which must not reach Rand_Below.
    int result = delay + (spread > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(spread))) : 0);
    if (m.extraDelay > 0) result += m.extraDelay;
    m.extraDelay = 0;
    return std::max(result, 500);
}

void UpdateMonsterMatrix(int row) {
    MonsterData& m = Monster[row];
    Mat3_Identity(m.matrix);
    Mat3_RotateY(m.matrix, m.angles[1]);
    Mat3_RotateZ(m.matrix, m.angles[2]);
    Mat3_RotateX(m.matrix, m.angles[0]);
}

void SetMonsterTint(int row, int8_t direction, uint8_t level, uint8_t limit, int unused) {
    MonsterData& m = Monster[row];
    m.tintDirection = direction;
    m.tintLevel = level;
    m.tintLimit = limit;
    m.tintClock = 0;
    m.tintStart = 1;
    if (m.inUse && m.obj && m.obj->model) m.obj->model->fadeA = level;
    NetMsg_MONFADE(row);
}

void UpdateMonsterTint(int row) {
    MonsterData& m = Monster[row];
    if (m.tintDirection == 0 || !m.inUse || !m.obj) return;
    // The first update after SetMonsterTint only drops the start mark, so the time of that frame
    // does not count toward the fade.
    if (m.tintStart) {
        m.tintStart = 0;
        return;
    }
    m.tintClock = static_cast<int16_t>(m.tintClock + gFrameMs);
    int level = m.tintLevel;
    if (m.tintDirection > 0) {
        // Milliseconds per level: 15.625 is 64 levels a second, 7.8125 twice that. With 40 on the
        // clock at 15.625, n is 2, 31 is taken off and 9 carries over to later frames.
        double step = ((m.flags & MONF_FLEEING) && m.npcNumber == 0) ? 7.8125 : 15.625;
        int n = static_cast<int>(m.tintClock / step);
        if (n >= 1) {
            m.tintClock = static_cast<int16_t>(m.tintClock - static_cast<int>(n * step));
            level += n;
            if (level >= 255) {
                level = 255;
                m.tintDirection = 0;
            }
        }
        level = std::min(level, static_cast<int>(m.tintLimit));
        // Fading in only raises the model's value, and fading out below only lowers it, so a model
        // already further along is not pulled back.
        if (m.obj->model && m.obj->model->fadeA < level) m.obj->model->fadeA = static_cast<int16_t>(level);
    } else {
        // 0.128 is 1 / 7.8125, so a fade-out runs at 128 levels a second.
        int n = static_cast<int>(m.tintClock * 0.128);
        if (n >= 1) {
            m.tintClock = static_cast<int16_t>(m.tintClock - static_cast<int>(n * 7.8125));
            level -= n;
            if (level <= 0) {
                level = 0;
                m.tintDirection = 0;
            }
        }
        level = std::max(level, static_cast<int>(m.tintLimit));
        if (m.obj->model && m.obj->model->fadeA > level) m.obj->model->fadeA = static_cast<int16_t>(level);
    }
    m.tintLevel = static_cast<uint8_t>(level);
}

namespace {
// Shifts the later entries down one place, which puts the next entry at index i; a caller looping
// over the list must look at i again.
void RemoveAlertAt(int i) {
    for (int k = i + 1; k < gMonsterAlertCount; ++k) {
        gMonsterAlertRow[k - 1] = gMonsterAlertRow[k];
        gMonsterAlertRadius[k - 1] = gMonsterAlertRadius[k];
    }
    --gMonsterAlertCount;
}
}  // namespace

// The radius belongs to the waiting alert, not to the row that comes near, and the distance
// ignores height. An alert in reach is removed even when its creature is not dormant and so
// nothing is woken.
void WakeMonstersInRadius(int row) {
    if (row < 0 || row >= MAX_MONSTER) return;
    const float* p = Monster[row].position;
    // The index advances only past an entry that stays, because a removal brings the following one
    // into its place.
    for (int i = 0; i < gMonsterAlertCount;) {
        const int other = gMonsterAlertRow[i];
        if (other < 0 || other >= MAX_MONSTER) {
            RemoveAlertAt(i);
            continue;
        }
        const float dx = Monster[other].position[0] - p[0];
        const float dz = Monster[other].position[2] - p[2];
        if (dx * dx + dz * dz > gMonsterAlertRadius[i] * gMonsterAlertRadius[i]) {
            ++i;
            continue;
        }
        MonsterData& m = Monster[other];
        // The body is stunned for 1000 ms on waking, while the action timer may run longer for
        // particular monster numbers, so such a creature can move well before it acts.
        if (m.inUse && m.lifeState == LIFE_ACTIVE && m.bodyState == BODY_DORMANT) {
            m.bodyState = BODY_STUNNED;
            m.actionState = ACTION_FREE;
            m.moveState = 0;
            m.actionSubState = 0;
            m.bodyTimer = 1000;
            m.actionTimer = m.monsterNumber == 752 ? 10000 : m.monsterNumber == 746 ? 4000 : 1000;
            SetMonsterTarget(other, PickSpawnPC(row), 1);
        }
        RemoveAlertAt(i);
    }
}
